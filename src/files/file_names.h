// File names: the checks a name must pass, and finding the file it names.
//
// A name that the user typed exactly as an existing entry is called, byte
// for byte, is that entry, whatever it holds: no check applies and nothing
// is looked up. Every other name goes through the rules below.
//
// Trailing blanks are not part of a name; `\` and `/` both separate
// components. Each component is looked up first exactly as it was typed,
// then as the upper-cased command line has it, and only then among the
// directory's entries with ASCII letters compared without regard to case;
// of several such entries the one whose name sorts first byte by byte
// (strcmp) wins. Drive letters and device names give 68. A name that ends in
// a separator names a directory.
#pragma once

#include <optional>

#include "base/vocabulary.h"
#include "files/file_errors.h"
#include "platform/host_files.h"

namespace kelvndr {

// A name as the command line gives it to the file layer.
struct GivenName {
  Text name;   // as the command tail has it: upper-cased, for the rules
  Text typed;  // as typed: looked up first, and a file made takes it
  // `typed` names an existing entry exactly (existsExactly): it is the
  // host's path itself, and `name` is not used.
  bool exact = false;
  // For an exact name, the kind of entry that the look which found it
  // there saw, when the caller kept it (exactEntryKind): targetOf takes it
  // then and does not look again.
  std::optional<host::EntryKind> exactKind = std::nullopt;
};

// Whether `typed` names an entry as it stands, byte for byte (a symbolic
// link counts, whatever it leads to). A failure to look counts as no.
bool existsExactly(host::FileSystem& fs, const Text& typed);
// The same look, giving the kind of the entry it finds; none when it finds
// none.
std::optional<host::EntryKind> exactEntryKind(host::FileSystem& fs, const Text& typed);

// The name without its trailing blanks, once it has passed the checks:
// 52 for an empty name, 64 for a control byte, a wildcard or a colon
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

// What `name` names, for `opening`: the host's path with symbolic links
// followed, and whether there is an entry under it. An exact name is looked
// at again (it may have gone since the command line was read); any other
// goes through checkedName and resolveName.
ResolvedName targetOf(host::FileSystem& fs, const GivenName& name, Opening opening);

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
