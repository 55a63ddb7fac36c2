#include "line_files.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "base/errors.h"
#include "files/append.h"
#include "files/file_errors.h"
#include "files/file_locks.h"
#include "files/file_names.h"
#include "files/file_reading.h"
#include "files/replacement.h"
#include "readers/capture/capture_reader.h"
#include "text/line_splitting.h"

namespace kelvndr {

namespace {

using E = ErrorNumber;

// A file open for reading: its lines come from one snapshot of it, taken
// the first time its data is looked at.
struct LineReading {
  template <typename... Args>
  explicit LineReading(Args&&... args) : file(std::in_place, std::forward<Args>(args)...) {}

  std::optional<FileReading> file;  // until the snapshot is taken
  std::optional<FileSnapshot> snapshot;
  std::string_view data;            // the snapshot's data
  std::optional<LineCursor> lines;  // at the next line of the data
  std::string lineWithoutNuls;
};

// Reads every byte of the file, once, and lets go of the file: the lines
// come from this one state of it.
void takeSnapshotOnce(LineReading& r) {
  if (r.snapshot) return;
  r.snapshot = r.file->takeSnapshot();
  r.file.reset();
  const CaptureData capture = captureDataOf(r.snapshot->bytes->view());
  r.data = capture.data;
  r.lines.emplace(r.data, capture.lineEnds, capture.holdsNul);
}

using OpenFile = std::variant<LineReading, Replacement, Append>;

// The open file as the kind the call needs; `refusal` where it is another.
template <typename Kind>
Kind& fileAs(OpenFile& file, E refusal = E::badFileMode) {
  auto* kind = std::get_if<Kind>(&file);
  if (kind == nullptr) raiseError(refusal);
  return *kind;
}

// A reading, its snapshot taken.
LineReading& snapshotReading(OpenFile& file, E refusal = E::badFileMode) {
  LineReading& r = fileAs<LineReading>(file, refusal);
  takeSnapshotOnce(r);
  return r;
}

}  // namespace

// One open file number. The alternatives are in the order of Opening.
struct LineFiles::Entry {
  template <typename Kind, typename... Args>
  Entry(Text entryPath, std::in_place_type_t<Kind> kind, Args&&... args)
      : path(std::move(entryPath)), file(kind, std::forward<Args>(args)...) {}

  Opening opening() const { return static_cast<Opening>(file.index()); }
  // Open until it is closed, or until a failed write or commit has rolled
  // it back.
  bool isOpen() const {
    if (file.index() == 0) return true;  // a reading, until it is closed
    if (const auto* r = std::get_if<Replacement>(&file)) return r->underWay();
    return std::get_if<Append>(&file)->underWay();
  }
  void write(std::string_view bytes) {
    if (auto* r = std::get_if<Replacement>(&file)) {
      r->write(bytes);
    } else if (auto* a = std::get_if<Append>(&file)) {
      a->write(bytes);
    }
  }

  Text path;  // the host's path of the file read, replaced or appended to
  std::optional<host::FileStatus> identity;  // of the file, where there is one
  LineEnds lineEnds = LineEnds::crLf;        // of the lines written
  OpenFile file;
};

static_assert(static_cast<int>(Opening::reading) == 0 && static_cast<int>(Opening::writing) == 1 &&
              static_cast<int>(Opening::appending) == 2);

LineFiles::LineFiles(const FileAccess& access) : access_(access) {}

LineFiles::~LineFiles() {
  abandonAllFiles();
}

std::unique_ptr<LineFiles::Entry>& LineFiles::freeSlot(int fileNumber) {
  if (fileNumber < 1 || fileNumber > maxFileNumber) raiseError(E::badFileNameOrNumber);
  std::unique_ptr<Entry>& slot = entries_[static_cast<std::size_t>(fileNumber)];
  if (slot && slot->isOpen()) raiseError(E::fileAlreadyOpen);
  slot.reset();
  highestOpened_ = std::max(highestOpened_, fileNumber);
  return slot;
}

LineFiles::Entry& LineFiles::openEntry(int fileNumber) {
  if (fileNumber < 1 || fileNumber > maxFileNumber) raiseError(E::badFileNameOrNumber);
  std::unique_ptr<Entry>& slot = entries_[static_cast<std::size_t>(fileNumber)];
  if (!slot || !slot->isOpen()) raiseError(E::badFileNameOrNumber);
  return *slot;
}

LineFiles::Entry& LineFiles::writableEntry(int fileNumber) {
  Entry& e = openEntry(fileNumber);
  if (e.opening() == Opening::reading) raiseError(E::badFileMode);
  return e;
}

// The same file must not be changed under two numbers: no other number may
// be writing to the name, nor have the file itself open.
void LineFiles::checkNameNotBeingWritten(const Text& path) {
  for (const auto& e : openedSlots()) {
    if (e && e->isOpen() && e->opening() == Opening::writing && e->path == path) {
      raiseError(E::fileAlreadyOpen);
    }
  }
}

void LineFiles::checkFileNotOpen(const host::FileStatus& status) {
  for (const auto& e : openedSlots()) {
    if (e && e->isOpen() && e->identity && host::sameFile(*e->identity, status)) {
      raiseError(E::fileAlreadyOpen);
    }
  }
}

FileCheck LineFiles::notOpenElsewhere() {
  return [this](const host::FileStatus& status) { checkFileNotOpen(status); };
}

void LineFiles::openForReading(const Text& name, int fileNumber) {
  openForReading(name, fileNumber, name);
}

void LineFiles::openForReading(const Text& name, int fileNumber, const Text& typed) {
  openForReading(GivenName{name, typed}, fileNumber);
}

void LineFiles::openForReading(const GivenName& name, int fileNumber) {
  std::unique_ptr<Entry>& slot = freeSlot(fileNumber);
  const ResolvedName target = targetOf(access_.fileSystem, name, Opening::reading);
  if (!target.exists) raiseError(E::fileNotFound, ENOENT);
  auto entry =
      std::make_unique<Entry>(target.path, std::in_place_type<LineReading>, access_, target.path);
  entry->identity = std::get<LineReading>(entry->file).file->status();
  slot = std::move(entry);
}

void LineFiles::openForWriting(const Text& name, int fileNumber) {
  std::unique_ptr<Entry>& slot = freeSlot(fileNumber);
  const ResolvedName target = targetOf(access_.fileSystem, GivenName{name, name}, Opening::writing);
  checkNameNotBeingWritten(target.path);
  // A link to nothing, like a name with nothing under it: created as a new
  // file.
  std::optional<LockedFile> old;
  if (target.exists) {
    old = openLockedIfThere(access_, target.path, host::Access::writeOnly,
                            host::LockKind::exclusive, Opening::writing, notOpenElsewhere());
  }
  std::optional<host::FileStatus> identity;
  if (old) identity = old->status;
  slot = std::make_unique<Entry>(target.path, std::in_place_type<Replacement>, access_, target.path,
                                 std::move(old));
  slot->identity = identity;
}

void LineFiles::openForRewriting(FileSnapshot snapshot, int fileNumber) {
  std::unique_ptr<Entry>& slot = freeSlot(fileNumber);
  checkNameNotBeingWritten(snapshot.path);
  std::optional<LockedFile> old =
      openLockedIfThere(access_, snapshot.path, host::Access::readWrite, host::LockKind::exclusive,
                        Opening::writing, notOpenElsewhere());
  // Gone since it was read: not what was read (the replacement finds a
  // change).
  if (!old) raiseChangedMeanwhile();
  const host::FileStatus identity = old->status;
  const LineEnds lineEnds = captureDataOf(snapshot.bytes->view()).lineEnds;
  Text path = snapshot.path;
  slot = std::make_unique<Entry>(std::move(path), std::in_place_type<Replacement>, access_,
                                 std::move(snapshot), std::move(*old));
  slot->identity = identity;
  slot->lineEnds = lineEnds;
}

void LineFiles::openForAppending(const Text& name, int fileNumber) {
  openForAppending(name, fileNumber, name);
}

void LineFiles::openForAppending(const Text& name, int fileNumber, const Text& typed) {
  openForAppending(GivenName{name, typed}, fileNumber);
}

void LineFiles::openForAppending(const GivenName& name, int fileNumber) {
  std::unique_ptr<Entry>& slot = freeSlot(fileNumber);
  const ResolvedName target = targetOf(access_.fileSystem, name, Opening::appending);
  checkNameNotBeingWritten(target.path);
  auto entry = std::make_unique<Entry>(target.path, std::in_place_type<Append>, access_,
                                       target.path, notOpenElsewhere());
  const Append& append = std::get<Append>(entry->file);
  entry->identity = append.status();
  entry->lineEnds = append.lineEnds();
  slot = std::move(entry);
}

bool LineFiles::existsExactly(const Text& typed) {
  return kelvndr::existsExactly(access_.fileSystem, typed);
}

Encoding LineFiles::encodingOfAppended(int fileNumber) {
  return fileAs<Append>(openEntry(fileNumber).file).encoding();
}

ByteOrderMark LineFiles::byteOrderMarkOfAppended(int fileNumber) {
  return fileAs<Append>(openEntry(fileNumber).file).byteOrderMark();
}

bool LineFiles::atEnd(int fileNumber) {
  return snapshotReading(openEntry(fileNumber).file).lines->atEnd();
}

std::string_view LineFiles::readLineView(int fileNumber) {
  LineReading& r = snapshotReading(openEntry(fileNumber).file, E::inputPastEndOfFile);
  if (r.lines->atEnd()) raiseError(E::inputPastEndOfFile);
  const LineSpan line = r.lines->next();
  if (lengthWithoutNuls(r.data, line) > longestLine)
    raiseError(E::illegalFunctionCall, Circumstance::lineTooLong);
  if (!line.hasNul) return r.data.substr(line.begin, line.end - line.begin);
  r.lineWithoutNuls.clear();
  appendWithoutNuls(r.data, line, r.lineWithoutNuls);
  return r.lineWithoutNuls;
}

Text LineFiles::readLine(int fileNumber) {
  return Text(readLineView(fileNumber));
}

const FileSnapshot& LineFiles::snapshotOf(int fileNumber) {
  return *snapshotReading(openEntry(fileNumber).file).snapshot;
}

FileSnapshot LineFiles::closeReading(int fileNumber) {
  FileSnapshot snapshot = std::move(*snapshotReading(openEntry(fileNumber).file).snapshot);
  entries_[static_cast<std::size_t>(fileNumber)].reset();
  return snapshot;
}

void LineFiles::writeText(int fileNumber, std::string_view t) {
  writableEntry(fileNumber).write(t);
}

void LineFiles::writeLine(int fileNumber, std::string_view t) {
  Entry& e = writableEntry(fileNumber);
  e.write(t);
  e.write(lineEndBytes(e.lineEnds));
}

// Only a rewrite keeps the bytes read.
Replacement& LineFiles::rewriteOf(int fileNumber) {
  Replacement& r = fileAs<Replacement>(writableEntry(fileNumber).file);
  if (!r.rewritesSnapshot()) raiseError(E::badFileMode);
  return r;
}

void LineFiles::writeFromSnapshot(int fileNumber, std::string_view bytes) {
  Replacement& r = rewriteOf(fileNumber);
  if (!r.standsInBytesRead(bytes)) raiseError(E::badFileMode);
  r.writeFromSnapshot(bytes);
}

void LineFiles::commit(int fileNumber) {
  Entry& e = writableEntry(fileNumber);
  if (auto* r = std::get_if<Replacement>(&e.file)) r->commit();
  if (auto* a = std::get_if<Append>(&e.file)) a->commit();
  entries_[static_cast<std::size_t>(fileNumber)].reset();
}

void LineFiles::closeFile(int fileNumber) {
  if (fileNumber < 1 || fileNumber > maxFileNumber) return;
  std::unique_ptr<Entry>& slot = entries_[static_cast<std::size_t>(fileNumber)];
  if (slot && slot->isOpen() && slot->opening() != Opening::reading) {
    commit(fileNumber);
    return;
  }
  slot.reset();
}

void LineFiles::closeAllFiles() {
  for (int n = 1; n <= highestOpened_; ++n) closeFile(n);
}

void LineFiles::abandonAllFiles() {
  // A replacement or an append rolls back as it goes.
  for (auto& slot : openedSlots()) slot.reset();
}

}  // namespace kelvndr
