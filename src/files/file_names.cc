#include "files/file_names.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "base/text.h"

namespace kelvndr {

namespace {

using E = ErrorNumber;

constexpr int maxLinkHops = 40;

// Device names name nothing this program reaches.
constexpr std::string_view deviceNames[] = {
    "KYBD:", "SCRN:", "CONS:", "COM1:", "COM2:", "LPT1:", "LPT2:", "LPT3:", "PIPE:"};

// A pattern the shell left unexpanded. Every other printable byte is a
// name's own, as Linux has it; a colon only not second, where it would make
// a drive letter.
constexpr char forbiddenInName[] = "*?";

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// Whether the entry exists, looked up as spelt; its kind when it does.
bool entryExists(host::FileSystem& fs, const Text& path, Opening opening, host::EntryKind& kind) {
  host::FileStatus status;
  const int error = fs.entryStatus(path.c_str(), status);
  // Only ENOENT means "not there"; another failure is raised, so that an entry that could not be
  // looked at is never taken for a free name.
  if (error == ENOENT) return false;
  if (error != 0) raiseOpenRefusal(error, opening);
  kind = status.kind;
  return true;
}

struct FoundEntry {
  Text name;  // empty when there is none
  host::EntryKind kind = host::EntryKind::other;
};

// The entry for one component in `directory`: as typed, as upper-cased,
// then whatever its case.
FoundEntry findComponent(host::FileSystem& fs, const Text& directory, const Text& typed,
                         const Text& upper, Opening opening) {
  FoundEntry entry;
  if (entryExists(fs, joinPath(directory, typed), opening, entry.kind)) {
    entry.name = typed;
    return entry;
  }
  if (upper != typed && entryExists(fs, joinPath(directory, upper), opening, entry.kind)) {
    entry.name = upper;
    return entry;
  }
  Text found;
  const int error = fs.findEntryIgnoringCase(directory, upper, found);
  if (error == ENOENT) return entry;
  if (error != 0) raiseOpenRefusal(error, opening);
  // The entry may have gone since the directory was searched; the name then stays empty, as if
  // nothing had been found.
  if (!entryExists(fs, joinPath(directory, found), opening, entry.kind)) return entry;
  entry.name = found;
  return entry;
}

}  // namespace

bool existsExactly(host::FileSystem& fs, const Text& typed) {
  return exactEntryKind(fs, typed).has_value();
}

std::optional<host::EntryKind> exactEntryKind(host::FileSystem& fs, const Text& typed) {
  host::FileStatus status;
  const bool hostCanName =
      !typed.empty() && typed.size() < maxPath && typed.find('\0') == Text::npos;
  if (!hostCanName || fs.entryStatus(typed.c_str(), status) != 0) return std::nullopt;
  return status.kind;
}

Text checkedName(const Text& given) {
  const Text name = trimTrailingBlanks(given);
  if (name.empty()) raiseError(E::badFileNameOrNumber);
  const Text upper = upperCase(name);
  for (const std::string_view device : deviceNames) {
    if (upper.starts_with(device)) raiseError(E::deviceUnavailable);
  }
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c == ':' && i == 1 && !isAsciiLetter(name[0])) raiseError(E::badFileName);
    if (c < 32 || std::strchr(forbiddenInName, c) != nullptr) raiseError(E::badFileName);
  }
  // A drive letter: this host has no disk units.
  if (name.size() >= 2 && name[1] == ':') raiseError(E::deviceUnavailable);
  return name;
}

Text joinPath(const Text& directory, const Text& entry) {
  // An empty directory stands for a relative path; a slash added here would turn "A" into "/A".
  if (directory.empty()) return entry;
  if (directory.back() == '/') return directory + entry;
  Text path = directory;
  path += '/';
  path += entry;
  return path;
}

Text directoryOf(const Text& path) {
  // Only `/` counts here, because in a host path a backslash can belong to an entry's name.
  const std::size_t slash = path.rfind('/');
  if (slash == Text::npos) return Text();
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

Text lastComponentOf(const Text& path) {
  const std::size_t slash = path.rfind('/');
  return slash == Text::npos ? path : path.substr(slash + 1);
}

ResolvedName resolveName(host::FileSystem& fs, const Text& name, const Text& typedName,
                         Opening opening) {
  // The typed spelling counts only when it is the same name.
  const Text typedTrimmed = trimTrailingBlanks(typedName);
  // Both spellings are cut at the same offsets below, so they must agree byte for byte but for
  // case.
  const Text typed = upperCase(typedTrimmed) == name ? typedTrimmed : name;
  std::size_t length = name.size();
  while (length > 1 && isSeparator(name[length - 1])) --length;
  const bool namesDirectory = length < name.size() || (length == 1 && isSeparator(name[0]));

  ResolvedName resolved;
  Text directory = isSeparator(name[0]) ? "/" : "";
  std::size_t start = 0;
  // The bound is inclusive so that the root alone works: for "\" the first round ends at 0, before
  // the separator, and the second, with start 1, is the last and sets the path "/".
  while (start <= length) {
    std::size_t end = start;
    while (end < length && !isSeparator(name[end])) ++end;
    const bool last = end == length;
    const Text upper = name.substr(start, end - start);
    const Text spelt = typed.substr(start, end - start);
    // Set before the `continue` below; after the last component it is length + 1, which ends the
    // loop.
    start = end + 1;
    if (upper.empty() || upper == "." || upper == "..") {
      if (!upper.empty()) directory = joinPath(directory, upper);
      if (last) {
        resolved.path = directory.empty() ? "." : directory;
        resolved.exists = true;
      }
      continue;
    }
    const FoundEntry found = findComponent(fs, directory, spelt, upper, opening);
    if (found.name.empty()) {
      if (!last) raiseError(E::pathNotFound, ENOENT);
      resolved.path = joinPath(directory, spelt);
      resolved.exists = false;
    } else if (last) {
      resolved.path = joinPath(directory, found.name);
      resolved.exists = true;
      resolved.isLink = found.kind == host::EntryKind::symbolicLink;
    } else {
      directory = joinPath(directory, found.name);
    }
  }
  // The terminating NUL needs a byte too, so 4095 bytes is the most that passes.
  if (resolved.path.size() >= maxPath) raiseError(E::badFileName, ENAMETOOLONG);
  if (namesDirectory) {
    // Only a directory is there: a file or nothing at all is not.
    host::FileStatus status;
    const int error = resolved.exists ? fs.pathStatus(resolved.path.c_str(), status) : ENOENT;
    const bool isDirectory = error == 0 && status.kind == host::EntryKind::directory;
    // Reading "X\" with no X there passes with `exists` false, and the caller reports the missing
    // file; writing or appending gives 76.
    if (!isDirectory && (resolved.exists || opening != Opening::reading))
      raiseError(E::pathNotFound, resolved.exists ? ENOTDIR : ENOENT);
  }
  return resolved;
}

ResolvedName targetOf(host::FileSystem& fs, const GivenName& name, Opening opening) {
  ResolvedName resolved;
  if (name.exact && name.exactKind) {
    // Found as typed by the look that chose the mode, a moment ago; had it
    // gone since, its opening finds it gone.
    resolved.path = name.typed;
    resolved.exists = true;
    resolved.isLink = *name.exactKind == host::EntryKind::symbolicLink;
  } else if (name.exact) {
    // Looked at again: it may have gone since the command line was read.
    resolved.path = name.typed;
    host::FileStatus status;
    const int error = fs.entryStatus(resolved.path.c_str(), status);
    if (error != 0 && error != ENOENT) raiseOpenRefusal(error, opening);
    resolved.exists = error == 0;
    resolved.isLink = resolved.exists && status.kind == host::EntryKind::symbolicLink;
  } else {
    resolved = resolveName(fs, checkedName(name.name), name.typed, opening);
  }
  if (resolved.isLink) resolved.path = followLinks(fs, resolved.path, opening);
  return resolved;
}

Text followLinks(host::FileSystem& fs, Text path, Opening opening) {
  for (int hop = 1;; ++hop) {
    Text target;
    const int linkError = fs.linkTarget(path.c_str(), target);
    if (linkError != 0) raiseOpenRefusal(linkError, opening);
    // A relative target counts from the link's own directory: "D/L" leading to "T" gives "D/T".
    path = (!target.empty() && target[0] == '/') ? target : joinPath(directoryOf(path), target);
    if (path.size() >= maxPath) raiseError(E::badFileName, ENAMETOOLONG);
    // Without a bound, two links that name each other would keep this loop going for ever.
    if (hop == maxLinkHops) raiseOpenRefusal(ELOOP, opening);
    host::FileStatus status;
    const int error = fs.entryStatus(path.c_str(), status);
    if (error == ENOENT) return path;
    if (error != 0) raiseOpenRefusal(error, opening);
    if (status.kind != host::EntryKind::symbolicLink) return path;
  }
}

}  // namespace kelvndr
