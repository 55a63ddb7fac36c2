// An append: bytes added at a file's write position, kept only when
// committed; a file that cannot be finished is put back as it was.
//
// The write position of a file of s bytes: 0 when it is empty, otherwise
// the first byte 26 among its last 128 bytes, or s when there is none. The
// bytes written overwrite what lies there; the file is never shortened. An
// existing LF file gets LF line ends; a new, empty or CR LF file gets CR LF.
//
// Calling sequence
//   1. Make the Append on a host path (links followed). It opens the file
//      under an exclusive lock, or creates it when it is not there (runs
//      that create the same file at once take turns: one makes it, the
//      others open what it made), finds the line ends and the write
//      position, and keeps the old bytes from there to the end. Where a
//      rewrite journal of the file is found (rewrite_journal.h), the
//      interrupted rewrite is settled first.
//   2. write() the bytes, as often as needed; they go out in blocks.
//   3. commit(): the last bytes go out and the file is synced.
//   At any point before the commit, rollback() puts the old bytes back, cuts
//   the file to its old size and syncs it; a file the append created (and
//   that no other run has appended to since) is removed. rollback() is
//   harmless when nothing is under way, and the destructor runs it. The
//   clean-up registry (cleanup_registry.h) holds the append from step 1 to
//   the end of step 3, so the error trap and a fatal signal put it back too.
//
// Errors
//   Opening raises the number of an opening for appending (a file not had
//   in 8 tries: 75; the lock not had in time: 70; the journal of an
//   interrupted rewrite left, for a file written since: 75), or of a
//   transfer when
//   the file cannot be read. write() and commit() raise the number of a
//   transfer (61 a full disk, 57 a device fault, ...) after rolling back.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/vocabulary.h"
#include "files/cleanup_registry.h"
#include "files/file_access.h"
#include "files/file_locks.h"
#include "files/file_names.h"
#include "files/output_block.h"
#include "text/byte_order_marks.h"
#include "text/line_splitting.h"
#include "text/utf8_text.h"

namespace kelvndr {

// How far before the end of a file appending looks for an end-of-file byte.
inline constexpr std::size_t appendLookBack = 128;

class Append final : private ChangeUnderWay {
 public:
  // Opens `path` at its write position; `check` is given the status of a
  // file that is there before it is locked.
  Append(const FileAccess& access, Text path, const FileCheck& check);
  // The file that `name` names (file_names.h), there or not.
  Append(const FileAccess& access, const GivenName& name);
  ~Append() { rollback(); }
  Append(const Append&) = delete;
  Append& operator=(const Append&) = delete;

  void write(std::string_view bytes) {
    if (!block_.takeWhole(bytes)) writeAcrossBlocks(bytes);
  }
  void commit();
  void rollback() noexcept override;

  bool underWay() const { return underWay_; }
  // The line ends of the file appended to, the encoding of the data it
  // held (text/utf8_text.h; ASCII with LF line ends is UTF-8), the byte
  // order mark it began with, and which file it is.
  LineEnds lineEnds() const { return lineEnds_; }
  Encoding encoding() const { return encoding_; }
  ByteOrderMark byteOrderMark() const { return byteOrderMark_; }
  const host::FileStatus& status() const { return file_.status; }

 private:
  void openAtAnyAttempt(const FileCheck& check);
  bool openOrCreate(const FileCheck& check);
  void findWritePosition();
  void writeAcrossBlocks(std::string_view bytes);
  void sendBlock();
  [[noreturn]] void failTransfer(int error);

  FileAccess access_;
  Text path_;
  LockedFile file_;
  bool created_ = false;  // the append made the file: putting it back removes it
  LineEnds lineEnds_ = LineEnds::crLf;
  Encoding encoding_ = Encoding::cp437;
  ByteOrderMark byteOrderMark_ = ByteOrderMark::none;
  // What puts the file back: the old bytes from the write position to the
  // old end.
  host::FileOffset oldSize_ = 0;
  host::FileOffset writePosition_ = 0;
  unsigned char saved_[appendLookBack] = {};
  std::size_t savedCount_ = 0;
  OutputBlock block_{0};
  CleanupEntry cleanup_{*this};
  bool underWay_ = false;
};

}  // namespace kelvndr
