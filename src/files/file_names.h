// File names: the checks a name must pass, and finding the file it names.
//
// Trailing blanks are not part of a name; `\` and `/` both separate
// components. Each component is looked up first exactly as it was typed,
// then as the upper-cased command line has it, and only then among the
// directory's entries with ASCII letters compared without regard to case;
// of several such entries the one whose name sorts first byte by byte
// (strcmp) wins. Drive letters and device names give 68. A name that ends in
// a separator names a directory.
#pragma once

#include "base/vocabulary.h"
#include "files/file_errors.h"
#include "platform/host_files.h"

namespace kelvndr {

// The name without its trailing blanks, once it has passed the checks:
// 52 for an empty name, 64 for a control byte, a wildcard, a + or a colon
// second after no letter, 68 for a drive letter or a device name.
Text checkedName(const Text& given);

struct ResolvedName {
  Text path;  // the host's path: as stored where the entries exist
  bool exists = false;
  bool isLink = false;  // the entry is a symbolic link
};

// Finds the entry that `name` (checked, upper-cased) names, trying the
// spelling `typed` (the same name as the user typed it) first. A last
// component that is not there takes the typed spelling. A missing directory
// on the way gives 76; so does a name ending in a separator that leads to a
// plain file, or to nothing when the file would be created.
ResolvedName resolveName(host::FileSystem& fs, const Text& name, const Text& typed,
                         Opening opening);

// The path that the symbolic link at `path` (or a chain of them) finally
// names; the caller has found it to be a link. The target need not exist.
Text followLinks(host::FileSystem& fs, Text path, Opening opening);

// The directory part of a path ("" for none) and its last component.
Text directoryOf(const Text& path);
Text lastComponentOf(const Text& path);
Text joinPath(const Text& directory, const Text& entry);

// The longest path the host takes.
inline constexpr std::size_t maxPath = 4096;

}  // namespace kelvndr
