#include "services/line_files.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "base/errors.h"
#include "platform/host_files.h"
#include "platform/terminal.h"
#include "services/text.h"

namespace kelvndr {

namespace {

using E = ErrorNumber;

constexpr int maxFileNumber = 255;
constexpr std::size_t bufferSize = 512;
constexpr std::size_t maxLineLength = 32766;
constexpr unsigned char carriageReturn = 13;
constexpr unsigned char lineFeed = 10;
constexpr unsigned char endOfFileByte = 26;
// How far before the end of a file appending looks for an end-of-file byte.
constexpr std::size_t appendLookBack = 128;
constexpr std::size_t maxPath = 4096;
constexpr int maxLinkHops = 40;
// A temporary file's name holds at most this much of the name it replaces,
// so that it stays within the host's limit on a name.
constexpr std::size_t maxNameInTemporary = 200;
constexpr char temporarySuffix[] = ".kelvndr-XXXXXX";

enum class Mode { closed, reading, writing, appending };
enum Column { reading = 0, writing = 1, appending = 2 };

// Opening and creating: the host's errno, and the error number for each
// mode. Anything not listed is the last row of the refusals: no handle left
// and the like.
struct OpenRefusal {
  int hostError;
  ErrorNumber number[3];
};

constexpr OpenRefusal openRefusals[] = {
    {ENOENT, {E::fileNotFound, E::pathNotFound, E::pathNotFound}},        // for writing the file is created: the directory is missing
    {ENOTDIR, {E::pathNotFound, E::pathNotFound, E::pathNotFound}},       // a component of the path is a file
    {ELOOP, {E::pathNotFound, E::pathNotFound, E::pathNotFound}},         // symbolic links that lead nowhere
    {EACCES, {E::pathFileAccessError, E::pathFileAccessError, E::pathFileAccessError}},        // a read-only file, no permission
    {EPERM, {E::pathFileAccessError, E::pathFileAccessError, E::pathFileAccessError}},         // an immutable file
    {EISDIR, {E::pathFileAccessError, E::pathFileAccessError, E::pathFileAccessError}},        //
    {EROFS, {E::permissionDenied, E::permissionDenied, E::permissionDenied}},         // a write-protected disk
    {ETXTBSY, {E::permissionDenied, E::permissionDenied, E::permissionDenied}},       // a program being run: a sharing conflict
    {EAGAIN, {E::permissionDenied, E::permissionDenied, E::permissionDenied}},        // a lease or a mandatory lock held by another program
    {EBUSY, {E::permissionDenied, E::permissionDenied, E::permissionDenied}},         //
    {ENOSPC, {E::fileNotFound, E::tooManyFiles, E::tooManyFiles}},        // no room for another entry
    {EDQUOT, {E::fileNotFound, E::tooManyFiles, E::tooManyFiles}},        //
    {ENAMETOOLONG, {E::badFileName, E::badFileName, E::badFileName}},  //
    {ENXIO, {E::deviceUnavailable, E::deviceUnavailable, E::deviceUnavailable}},         // a FIFO without a reader, a device that is not there
    {ENODEV, {E::deviceUnavailable, E::deviceUnavailable, E::deviceUnavailable}},        //
    {EIO, {E::deviceIoError, E::deviceIoError, E::deviceIoError}},           //
};
constexpr ErrorNumber otherOpenRefusal[3] = {E::fileNotFound, E::tooManyFiles, E::pathFileAccessError};

// Reading, writing, syncing and renaming into place.
struct TransferFailure {
  int hostError;
  ErrorNumber number;
};

constexpr TransferFailure transferFailures[] = {
    {ENOSPC, E::diskFull}, {EDQUOT, E::diskFull}, {EFBIG, E::diskFull}, {EIO, E::deviceIoError}, {EROFS, E::permissionDenied}, {EAGAIN, E::permissionDenied}, {ETXTBSY, E::permissionDenied},
};
constexpr ErrorNumber otherTransferFailure = E::pathFileAccessError;

ErrorNumber openRefusalNumber(int hostError, Column column) {
  for (const OpenRefusal& r : openRefusals) {
    if (r.hostError == hostError) return r.number[column];
  }
  return otherOpenRefusal[column];
}

ErrorNumber transferFailureNumber(int hostError) {
  for (const TransferFailure& f : transferFailures) {
    if (f.hostError == hostError) return f.number;
  }
  return otherTransferFailure;
}

// Device names name nothing this program reaches.
constexpr const char* deviceNames[] = {"KYBD:", "SCRN:", "CONS:", "COM1:", "COM2:",
                                       "LPT1:", "LPT2:", "LPT3:", "PIPE:"};

constexpr char forbiddenInName[] = "*?\"+,:;<=>[]|";

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool sameIgnoringCase(const Text& a, const Text& b) { return upperCase(a) == upperCase(b); }

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A path component may hold one dot, and begin with one only as . or ..
bool componentDotsAllowed(const Text& name, std::size_t from, std::size_t to) {
  const std::size_t length = to - from;
  const Text part = name.substr(from, length);
  if (part == "." || part == "..") return true;
  if (length > 0 && part[0] == '.') return false;
  std::size_t dots = 0;
  for (char c : part) dots += (c == '.');
  return dots <= 1;
}

// The name without its trailing blanks, once it has passed the checks.
Text checkedName(const Text& given) {
  const Text name = trimTrailingBlanks(given);
  if (name.empty()) raiseError(E::badFileNameOrNumber);
  for (const char* device : deviceNames) {
    const std::size_t n = std::strlen(device);
    if (name.size() >= n && sameIgnoringCase(name.substr(0, n), device)) raiseError(E::deviceUnavailable);
  }
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c == ':' && i == 1 && isLetter(name[0])) continue;
    if (c < 32 || std::strchr(forbiddenInName, c) != nullptr) raiseError(E::badFileName);
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || isSeparator(name[i])) {
      if (!componentDotsAllowed(name, start, i)) raiseError(E::badFileName);
      start = i + 1;
    }
  }
  // A drive letter: this host has no disk units.
  if (name.size() >= 2 && name[1] == ':') raiseError(E::deviceUnavailable);
  return name;
}

Text joinPath(const Text& directory, const Text& entry) {
  if (directory.empty()) return entry;
  if (directory.back() == '/') return directory + entry;
  Text path = directory;
  path += '/';
  path += entry;
  return path;
}

Text directoryOf(const Text& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == Text::npos) return Text();
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

Text lastComponentOf(const Text& path) {
  const std::size_t slash = path.rfind('/');
  return slash == Text::npos ? path : path.substr(slash + 1);
}

struct ResolvedName {
  Text path;  // the host's path, as stored where the entries exist
  bool exists = false;
};

// Finds the entry for each component of the name whatever its case (see
// host::findEntry for which one of several wins). A last component that is
// not there takes the case of `spelling`.
ResolvedName resolveName(const Text& name, const Text& spelling, Column column) {
  ResolvedName resolved;
  Text directory = isSeparator(name[0]) ? "/" : "";
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !isSeparator(name[end])) ++end;
    const bool last = end == name.size();
    const Text component = name.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == "." || component == "..") {
      if (!component.empty()) directory = joinPath(directory, component);
      if (last) {
        resolved.path = directory.empty() ? "." : directory;
        resolved.exists = true;
      }
      continue;
    }
    Text found;
    const int error = host::findEntry(directory, component, found);
    if (error == ENOENT) {
      if (!last) raiseError(E::pathNotFound);
      resolved.path = joinPath(directory, spelling.substr(end - component.size(), component.size()));
      resolved.exists = false;
    } else if (error != 0) {
      raiseError(openRefusalNumber(error, column));
    } else if (last) {
      resolved.path = joinPath(directory, found);
      resolved.exists = true;
    } else {
      directory = joinPath(directory, found);
    }
  }
  if (resolved.path.size() >= maxPath) raiseError(E::badFileName);
  return resolved;
}

// The path that a symbolic link (or a chain of them) finally names; the
// path itself when it is no link. The target need not exist.
Text followLinks(Text path, Column column) {
  for (int hop = 0; hop < maxLinkHops; ++hop) {
    host::FileStatus status;
    const int error = host::entryStatus(path.c_str(), status);
    if (error == ENOENT) return path;
    if (error != 0) raiseError(openRefusalNumber(error, column));
    if (status.kind != host::EntryKind::symbolicLink) return path;
    Text target;
    const int linkError = host::linkTarget(path.c_str(), target);
    if (linkError != 0) raiseError(openRefusalNumber(linkError, column));
    path = (!target.empty() && target[0] == '/') ? target : joinPath(directoryOf(path), target);
    if (path.size() >= maxPath) raiseError(E::badFileName);
  }
  raiseError(openRefusalNumber(ELOOP, column));
}

// One open file. The records live in static storage so that the clean-up on
// a fatal signal can act on them without allocating.
struct OpenFile {
  Mode mode;
  int fd;
  dev_t device;  // of the file read, appended to, or replaced
  ino_t inode;
  bool identified;
  unsigned char buffer[bufferSize];
  std::size_t start;  // reading: the unread bytes are buffer[start, end)
  std::size_t end;    // writing: the buffered bytes are buffer[0, end)
  bool dataEnded;
  // Writing: the new file, and the file it replaces when it is closed.
  char temporary[maxPath];
  char target[maxPath];
  // Appending: where the next block goes, and what puts the file back.
  off_t position;
  off_t oldSize;
  off_t writePosition;
  unsigned char saved[appendLookBack];  // the old bytes from writePosition to oldSize
  std::size_t savedCount;
  bool created;  // appending made the file: putting it back removes it
  char path[maxPath];
  // Set while undoing would be needed: a temporary file exists, or an
  // append is under way.
  volatile std::sig_atomic_t undoPending;
};

OpenFile files[maxFileNumber + 1];
bool cleanupRegistered = false;

// Puts a file back as it was before the run: drops a temporary file, undoes
// an append. Uses only async-signal-safe calls on the records.
void undoInProgress(OpenFile& f) {
  if (!f.undoPending) return;
  if (f.mode == Mode::writing) {
    host::removeFileNow(f.temporary);
  } else if (f.mode == Mode::appending) {
    if (f.created) {
      host::removeFileNow(f.path);
    } else {
      host::writeAtNow(f.fd, f.saved, f.savedCount, f.writePosition);
      host::truncateNow(f.fd, f.oldSize);
    }
  }
  f.undoPending = 0;
}

void undoAllInProgress() {
  for (OpenFile& f : files) {
    if (f.mode != Mode::closed) undoInProgress(f);
  }
}

void registerCleanup() {
  if (cleanupRegistered) return;
  setSignalCleanup(undoAllInProgress);
  cleanupRegistered = true;
}

void release(OpenFile& f) {
  host::closeHandle(f.fd);
  f.mode = Mode::closed;
  f.fd = -1;
  f.identified = false;
  f.undoPending = 0;
}

// Closes the file without finishing it and frees its number.
void abandon(OpenFile& f) {
  undoInProgress(f);
  if (f.mode == Mode::appending && !f.created) host::syncFile(f.fd);
  release(f);
}

// A transfer failed: the file is closed at once and left as it was.
[[noreturn]] void failTransfer(OpenFile& f, int hostError) {
  abandon(f);
  raiseError(transferFailureNumber(hostError));
}

void checkNumberFree(int fileNumber) {
  if (fileNumber < 1 || fileNumber > maxFileNumber) raiseError(E::badFileNameOrNumber);
  if (files[fileNumber].mode != Mode::closed) raiseError(E::fileAlreadyOpen);
}

OpenFile& openRecord(int fileNumber) {
  if (fileNumber < 1 || fileNumber > maxFileNumber) raiseError(E::badFileNameOrNumber);
  OpenFile& f = files[fileNumber];
  if (f.mode == Mode::closed) raiseError(E::badFileNameOrNumber);
  return f;
}

// The same file must not be written under two numbers.
void checkNotOpenElsewhere(const host::FileStatus* status, const Text& target) {
  for (const OpenFile& f : files) {
    if (f.mode == Mode::closed) continue;
    if (status != nullptr && f.identified && f.device == status->device && f.inode == status->inode) {
      raiseError(E::fileAlreadyOpen);
    }
    if (f.mode == Mode::writing && target == f.target) raiseError(E::fileAlreadyOpen);
  }
}

void startRecord(OpenFile& f, Mode mode, int fd) {
  f.mode = mode;
  f.fd = fd;
  f.start = 0;
  f.end = 0;
  f.dataEnded = false;
  f.identified = false;
  f.created = false;
  f.position = 0;
  f.undoPending = 0;
}

void identify(OpenFile& f, const host::FileStatus& status) {
  f.device = status.device;
  f.inode = status.inode;
  f.identified = true;
}

void copyPath(char* into, const Text& path) {
  std::memcpy(into, path.c_str(), path.size() + 1);
}

// Opens an existing entry; refuses anything but a regular file. Gives the
// host's errno when it cannot be opened at all (ENOENT for a link to nothing).
int openRegular(const Text& path, host::Access access, Column column, host::FileStatus& status,
                int& fd) {
  const int error = host::openExisting(path.c_str(), access, fd);
  if (error != 0) return error;
  const int statusError = host::statusOf(fd, status);
  if (statusError != 0) {
    host::closeHandle(fd);
    raiseError(openRefusalNumber(statusError, column));
  }
  if (status.kind != host::EntryKind::regular) {
    host::closeHandle(fd);
    raiseError(status.kind == host::EntryKind::directory ? E::pathFileAccessError : E::deviceUnavailable);
  }
  return 0;
}

// --- reading ---------------------------------------------------------------

constexpr auto endsARun = [] {
  struct Table {
    bool special[256];
  } t{};
  t.special[0] = true;
  t.special[lineFeed] = true;
  t.special[carriageReturn] = true;
  t.special[endOfFileByte] = true;
  return t;
}();

// True when no byte of data is left; takes no byte. Reads the next block
// when the buffer is used up.
bool dataHasEnded(OpenFile& f) {
  if (f.dataEnded) return true;
  if (f.start == f.end) {
    std::size_t got = 0;
    const int error = host::readSome(f.fd, f.buffer, bufferSize, got);
    if (error != 0) raiseError(transferFailureNumber(error));
    f.start = 0;
    f.end = got;
    if (got == 0) {
      f.dataEnded = true;
      return true;
    }
  }
  if (f.buffer[f.start] == endOfFileByte) {
    f.dataEnded = true;
    return true;
  }
  return false;
}

void appendToLine(Text& line, const unsigned char* bytes, std::size_t count) {
  if (count > maxLineLength - line.size()) raiseError(E::illegalFunctionCall);
  line.append(reinterpret_cast<const char*>(bytes), count);
}

// --- writing ---------------------------------------------------------------

void sendBuffer(OpenFile& f) {
  if (f.end == 0) return;
  int error;
  if (f.mode == Mode::appending) {
    error = host::writeAt(f.fd, f.buffer, f.end, f.position);
    if (error == 0) f.position += static_cast<off_t>(f.end);
  } else {
    error = host::writeAll(f.fd, f.buffer, f.end);
  }
  if (error != 0) failTransfer(f, error);
  f.end = 0;
}

void putBytes(int fileNumber, const char* bytes, std::size_t count) {
  OpenFile& f = openRecord(fileNumber);
  if (f.mode == Mode::reading) raiseError(E::badFileMode);
  while (count > 0) {
    if (f.end == bufferSize) sendBuffer(f);
    const std::size_t n = std::min(count, bufferSize - f.end);
    std::memcpy(f.buffer + f.end, bytes, n);
    f.end += n;
    bytes += n;
    count -= n;
  }
}

// Writes out what is buffered and syncs the file; a rewrite's new file is
// then renamed over the old one. Until that is done, a failure or a fatal
// signal puts everything back as it was.
void finishWriting(OpenFile& f) {
  sendBuffer(f);
  const bool rewrite = f.mode == Mode::writing;
  blockFatalSignals();
  int error = host::syncFile(f.fd);
  if (error == 0 && rewrite) error = host::renameOver(f.temporary, f.target);
  if (error != 0) {
    abandon(f);
    unblockFatalSignals();
    raiseError(transferFailureNumber(error));
  }
  f.undoPending = 0;
  unblockFatalSignals();
  if (rewrite) {
    host::syncDirectory(directoryOf(f.target).empty() ? "." : directoryOf(f.target).c_str());
  }
  release(f);
}

}  // namespace

void openForReading(const Text& name, int fileNumber) {
  checkNumberFree(fileNumber);
  const Text checked = checkedName(name);
  const ResolvedName resolved = resolveName(checked, checked, reading);
  if (!resolved.exists) raiseError(E::fileNotFound);
  host::FileStatus status;
  int fd = -1;
  const int error = openRegular(resolved.path, host::Access::readOnly, reading, status, fd);
  if (error != 0) raiseError(openRefusalNumber(error, reading));
  OpenFile& f = files[fileNumber];
  startRecord(f, Mode::reading, fd);
  identify(f, status);
}

void openForWriting(const Text& name, int fileNumber) {
  checkNumberFree(fileNumber);
  const Text checked = checkedName(name);
  const ResolvedName resolved = resolveName(checked, checked, writing);
  const Text target = resolved.exists ? followLinks(resolved.path, writing) : resolved.path;

  // The old file must be one this program may write, before anything else.
  host::FileStatus old;
  bool replacing = false;
  if (resolved.exists) {
    int oldFd = -1;
    const int error = openRegular(target, host::Access::writeOnly, writing, old, oldFd);
    if (error == 0) {
      host::closeHandle(oldFd);
      replacing = true;
    } else if (error != ENOENT) {  // a link to nothing: created as a new file
      raiseError(openRefusalNumber(error, writing));
    }
  }
  checkNotOpenElsewhere(replacing ? &old : nullptr, target);

  Text leaf = lastComponentOf(target).substr(0, maxNameInTemporary);
  Text temporary = joinPath(directoryOf(target), "." + leaf);
  temporary += temporarySuffix;
  if (temporary.size() >= maxPath) raiseError(E::badFileName);

  registerCleanup();
  OpenFile& f = files[fileNumber];
  copyPath(f.temporary, temporary);
  copyPath(f.target, target);
  blockFatalSignals();
  int fd = -1;
  const int error = host::createUnique(f.temporary, fd);
  if (error != 0) {
    unblockFatalSignals();
    raiseError(openRefusalNumber(error, writing));
  }
  startRecord(f, Mode::writing, fd);
  f.undoPending = 1;
  unblockFatalSignals();
  if (replacing) identify(f, old);

  const int permissionError =
      replacing ? host::copyOwnerAndPermissions(fd, old) : host::giveOrdinaryPermissions(fd);
  if (permissionError != 0) {
    abandon(f);
    raiseError(openRefusalNumber(permissionError, writing));
  }
}

void openForAppending(const Text& name, int fileNumber) { openForAppending(name, fileNumber, name); }

void openForAppending(const Text& name, int fileNumber, const Text& spelling) {
  checkNumberFree(fileNumber);
  const Text checked = checkedName(name);
  const Text typed = trimTrailingBlanks(spelling);
  const ResolvedName resolved =
      resolveName(checked, sameIgnoringCase(typed, checked) ? typed : checked, appending);
  const Text target = resolved.exists ? followLinks(resolved.path, appending) : resolved.path;

  registerCleanup();
  OpenFile& f = files[fileNumber];
  host::FileStatus status;
  int fd = -1;
  if (resolved.exists) {
    const int error = openRegular(target, host::Access::readWrite, appending, status, fd);
    if (error == ENOENT) {
      fd = -1;  // a link to nothing: created as a new file
    } else if (error != 0) {
      raiseError(openRefusalNumber(error, appending));
    }
  }

  if (fd >= 0) {
    checkNotOpenElsewhere(&status, target);
    // The write position: the first end-of-file byte among the last 128
    // bytes, or the end. What lies from there to the end is kept to put
    // the file back.
    const off_t size = status.size;
    const std::size_t window =
        size < static_cast<off_t>(appendLookBack) ? static_cast<std::size_t>(size) : appendLookBack;
    unsigned char tail[appendLookBack];
    std::size_t got = 0;
    const int error = host::readAt(fd, tail, window, size - static_cast<off_t>(window), got);
    if (error != 0 || got != window) {
      host::closeHandle(fd);
      raiseError(error != 0 ? transferFailureNumber(error) : E::deviceIoError);
    }
    const void* eof = std::memchr(tail, endOfFileByte, window);
    const std::size_t from = eof ? static_cast<std::size_t>(static_cast<const unsigned char*>(eof) - tail) : window;
    startRecord(f, Mode::appending, fd);
    identify(f, status);
    f.oldSize = size;
    f.writePosition = size - static_cast<off_t>(window - from);
    f.position = f.writePosition;
    f.savedCount = window - from;
    std::memcpy(f.saved, tail + from, f.savedCount);
    f.undoPending = 1;
    return;
  }

  checkNotOpenElsewhere(nullptr, target);
  copyPath(f.path, target);
  blockFatalSignals();
  const int error = host::createNew(f.path, fd);
  if (error != 0) {
    unblockFatalSignals();
    raiseError(openRefusalNumber(error == EEXIST ? EACCES : error, appending));
  }
  startRecord(f, Mode::appending, fd);
  f.created = true;
  f.oldSize = 0;
  f.writePosition = 0;
  f.savedCount = 0;
  f.undoPending = 1;
  unblockFatalSignals();
  if (host::statusOf(fd, status) == 0) identify(f, status);
}

bool atEnd(int fileNumber) {
  OpenFile& f = openRecord(fileNumber);
  if (f.mode != Mode::reading) raiseError(E::badFileMode);
  return dataHasEnded(f);
}

Text readLine(int fileNumber) {
  OpenFile& f = openRecord(fileNumber);
  if (f.mode != Mode::reading || dataHasEnded(f)) raiseError(E::inputPastEndOfFile);
  Text line;
  while (!dataHasEnded(f)) {
    const unsigned char* run = f.buffer + f.start;
    const unsigned char* const stop = f.buffer + f.end;
    const unsigned char* p = run;
    while (p < stop && !endsARun.special[*p]) ++p;
    appendToLine(line, run, static_cast<std::size_t>(p - run));
    f.start = static_cast<std::size_t>(p - f.buffer);
    if (p == stop) continue;
    switch (*p) {
      case 0:  // dropped
        ++f.start;
        break;
      case endOfFileByte:
        f.dataEnded = true;
        return line;
      case lineFeed:
        appendToLine(line, p, 1);
        ++f.start;
        break;
      default:  // carriage return
        ++f.start;
        if (!line.empty() && static_cast<unsigned char>(line.back()) == lineFeed) {
          appendToLine(line, p, 1);
          break;
        }
        if (!dataHasEnded(f) && f.buffer[f.start] == lineFeed) ++f.start;
        return line;
    }
  }
  return line;
}

void writeText(int fileNumber, const Text& t) { putBytes(fileNumber, t.data(), t.size()); }

void writeLine(int fileNumber, const Text& t) {
  putBytes(fileNumber, t.data(), t.size());
  putBytes(fileNumber, "\r\n", 2);
}

void closeFile(int fileNumber) {
  if (fileNumber < 1 || fileNumber > maxFileNumber) return;
  OpenFile& f = files[fileNumber];
  switch (f.mode) {
    case Mode::closed:
      return;
    case Mode::reading:
      release(f);
      return;
    case Mode::writing:
    case Mode::appending:
      finishWriting(f);
      return;
  }
}

void closeAllFiles() {
  for (int n = 1; n <= maxFileNumber; ++n) closeFile(n);
}

void abandonAllFiles() {
  for (OpenFile& f : files) {
    if (f.mode != Mode::closed) abandon(f);
  }
}

}  // namespace kelvndr
