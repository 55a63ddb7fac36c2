// An append's states:
//
//           constructor
//   (none) ----------> OPEN: locked, write position found, the old bytes
//        |             from there saved; the entry armed to put them back
//        | a failure:  (or, for a file it made, to remove it)
//        | raised, nothing changed
//        v
//      (done)
//
//   OPEN --write--> OPEN (full blocks written from the write position on)
//   OPEN --commit--> last bytes, sync ----------------------------> DONE
//   OPEN --rollback, or a failing verb--> old bytes back, cut to the old
//                                         size, synced; or removed --> DONE
//   DONE --rollback--> DONE (nothing held, nothing done)
#include "files/append.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "files/file_errors.h"
#include "files/rewrite_journal.h"

namespace kelvndr {

namespace {

using E = ErrorNumber;

// Creating races with other runs that append to the same new file: one of
// them makes it, the others open what it made.
constexpr int openAttempts = 8;

[[noreturn]] void failRead(int error) {
  if (error != 0) raiseTransferFailure(error);
  raiseError(E::deviceIoError, EIO);  // the file ended before its size
}

struct DataFacts {
  LineEnds lineEnds = LineEnds::crLf;
  Encoding encoding = Encoding::cp437;
  ByteOrderMark byteOrderMark = ByteOrderMark::none;
};

// The line ends and the encoding of the file's data (its bytes before the
// first byte 26), read block by block, and the mark its first bytes make.
DataFacts factsOfData(host::FileSystem& fs, int fd, host::FileOffset size) {
  DataFacts facts;
  if (size == 0) return facts;
  std::string block(std::min(static_cast<std::size_t>(size), fileBlockSize), '\0');
  DataSurvey survey;
  EncodingCheck encoding;
  for (host::FileOffset at = 0; at < size;) {
    std::size_t got = 0;
    const int error = fs.readAt(fd, block.data(), block.size(), at, got);
    if (error != 0 || got == 0) failRead(error);
    if (at == 0) facts.byteOrderMark = byteOrderMarkOf(std::string_view(block.data(), got));
    const std::string_view data = dataOf(std::string_view(block.data(), got));
    survey.feed(data);
    encoding.add(data);
    if (data.size() < got) break;  // the data ends here
    at += static_cast<host::FileOffset>(got);
  }
  facts.lineEnds = survey.lineEnds();
  facts.encoding =
      survey.sawByteAbove127() ? encoding.encoding() : encodingOfAsciiData(facts.lineEnds);
  return facts;
}

}  // namespace

Append::Append(const FileAccess& access, const GivenName& name)
    : Append(access, targetOf(access.fileSystem, name, Opening::appending).path, nullptr) {}

Append::Append(const FileAccess& access, Text path, const FileCheck& check)
    : access_(access), path_(std::move(path)) {
  openAtAnyAttempt(check);
  // An interrupted rewrite is settled before the file is looked at, on a
  // descriptor of its own: this one is let go first.
  if (!created_ && journalMayBeThere(access_, path_, file_.status)) {
    file_ = LockedFile{};
    recoverInterruptedRewrite(access_, path_);
    openAtAnyAttempt(check);
  }
  // Another run may have appended to a file this one made, before this one
  // had the lock: only a file still empty is removed by putting it back.
  created_ = created_ && file_.status.size == 0;
  const DataFacts facts = factsOfData(access_.fileSystem, file_.fd.get(), file_.status.size);
  lineEnds_ = facts.lineEnds;
  encoding_ = facts.encoding;
  byteOrderMark_ = facts.byteOrderMark;
  findWritePosition();
  block_ = OutputBlock(writePosition_);
  if (created_) {
    cleanup_.armToRemove(path_.c_str());
  } else {
    cleanup_.armToPutBack(file_.fd.get(), saved_, savedCount_, writePosition_, oldSize_);
  }
  underWay_ = true;
}

void Append::openAtAnyAttempt(const FileCheck& check) {
  for (int attempt = 0;; ++attempt) {
    if (openOrCreate(check)) return;
    if (attempt + 1 == openAttempts) raiseOpenRefusal(EACCES, Opening::appending);
  }
}

// Opens the file there, or creates it; true once it is locked.
bool Append::openOrCreate(const FileCheck& check) {
  std::optional<LockedFile> there =
      openLockedIfThere(access_, path_, host::Access::readWrite, host::LockKind::exclusive,
                        Opening::appending, check);
  if (there) {
    file_ = std::move(*there);
    return true;
  }
  // Not there (a link to nothing included): created as a new file.
  host::Descriptor made;
  const int error = access_.fileSystem.createNew(path_.c_str(), made);
  if (error == EEXIST) return false;  // another run made it first
  if (error != 0) raiseOpenRefusal(error, Opening::appending);
  created_ = true;
  file_ = lockCreated(access_, std::move(made));
  return true;
}

// The write position, and the old bytes from there to the end kept to put
// the file back.
void Append::findWritePosition() {
  const host::FileOffset size = file_.status.size;
  const std::size_t window = size < static_cast<host::FileOffset>(appendLookBack)
                                 ? static_cast<std::size_t>(size)
                                 : appendLookBack;
  char tail[appendLookBack];
  std::size_t got = 0;
  const int error = access_.fileSystem.readAt(file_.fd.get(), tail, window,
                                              size - static_cast<host::FileOffset>(window), got);
  if (error != 0 || got != window) failRead(error);
  const std::size_t from = dataOf({tail, window}).size();
  oldSize_ = size;
  writePosition_ = size - static_cast<host::FileOffset>(window - from);
  savedCount_ = window - from;
  std::memcpy(saved_, tail + from, savedCount_);
}

void Append::writeAcrossBlocks(std::string_view bytes) {
  while (!block_.take(bytes)) sendBlock();
}

void Append::sendBlock() {
  if (block_.pendingCount() == 0) return;
  const int error = access_.fileSystem.writeAt(file_.fd.get(), block_.pending(),
                                               block_.pendingCount(), block_.position());
  if (error != 0) failTransfer(error);
  block_.sent();
}

void Append::failTransfer(int error) {
  rollback();
  raiseTransferFailure(error);
}

void Append::commit() {
  sendBlock();
  if (const int error = access_.fileSystem.syncFile(file_.fd.get()); error != 0) {
    failTransfer(error);
  }
  cleanup_.disarm();
  file_.fd.close();
  underWay_ = false;
}

void Append::rollback() noexcept {
  // What cannot be undone now is nothing more this run can do about.
  cleanup_.undo(access_.fileSystem);
  file_.fd.close();
  underWay_ = false;
}

}  // namespace kelvndr
