// A replacement: the new content of a file, written to a new file in the
// same directory and put in the old one's place only when committed, so
// that the file is never seen half-written, by a crash or by another run.
//
// Calling sequence
//   1. When the file is there, open and lock it exclusively
//      (file_locks.h); for a rewrite of what was read, check that it is
//      stillAsRead (70 otherwise, with nothing made).
//   2. Make the Replacement. It creates the new file under a hidden name
//      that no other live run makes (".NAME.kelvndr-" and six characters)
//      and gives it the old file's permission bits and, where it may, its
//      owner and group; a file not there before gets those of an ordinary
//      new file.
//   3. write() the bytes, as often as needed; they go out in blocks.
//      Bytes that stay in memory, unchanged, until the commit or the
//      rollback can be given to writeStanding() instead: they go out from
//      where they stand, and those that follow the last ones given so join
//      them, so that a long run of them is never copied. Either way the
//      new file gets the same blocks at the same calls.
//   4. commit(): the last bytes go out, the new file is synced, renamed
//      over the old name, and the directory is synced. The old file's lock
//      goes with the old file. A hard link to the old file keeps the old
//      content.
//   At any point before the commit, rollback() removes the new file; the
//   old one stays as it was. rollback() is harmless when nothing is under
//   way (after a commit, after a rollback), and the destructor runs it.
//   The clean-up registry (cleanup_registry.h) holds the replacement while
//   the new file exists, so the error trap and a fatal signal remove it too.
//
// Errors
//   Every verb raises on failure, after it has rolled back (the old file is
//   as it was and nothing is left in the directory): the number of an
//   opening for writing when the new file cannot be made or given the old
//   file's permission bits, the number of a transfer (61 a full disk, 57 a
//   device fault, ...) when writing, syncing or renaming fails. A failure to
//   sync the directory after the rename changes nothing and is not raised.
#pragma once

#include <optional>
#include <string_view>

#include "base/vocabulary.h"
#include "files/cleanup_registry.h"
#include "files/file_access.h"
#include "files/file_locks.h"
#include "files/file_snapshot.h"
#include "files/output_block.h"
#include "platform/descriptor.h"

namespace kelvndr {

// Whether the locked file is still exactly the state `snapshot` was taken
// of: the same file, of the same size, holding the same bytes.
bool stillAsRead(const FileAccess& access, const LockedFile& file, const FileSnapshot& snapshot);

class Replacement final : private ChangeUnderWay {
 public:
  // Makes the new file that will replace `target` (a host path, links
  // followed), whose old file, when there is one, `old` holds locked.
  Replacement(const FileAccess& access, Text target, std::optional<LockedFile> old);
  ~Replacement() { rollback(); }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  void write(std::string_view bytes) {
    if (!standing_.empty()) settleStanding();
    while (!block_.take(bytes)) sendBlock();
  }
  void writeStanding(std::string_view bytes) {
    // Most lines follow the ones before them, with no block due yet.
    const std::size_t joined = standing_.size() + bytes.size();
    if (!standing_.empty() && standing_.data() + standing_.size() == bytes.data() &&
        block_.pendingCount() + joined <= fileBlockSize) {
      standing_ = {standing_.data(), joined};
      return;
    }
    writeStandingApart(bytes);
  }
  void commit();
  void rollback() noexcept override;

  // Until the commit or the rollback.
  bool underWay() const { return underWay_; }

 private:
  void createTemporary();
  void sendBlock();
  void writeStandingApart(std::string_view bytes);
  void settleStanding();
  void sendFullBlocks();
  [[noreturn]] void failTransfer(int error);
  void letGo() noexcept;

  FileAccess access_;
  Text target_;
  std::optional<LockedFile> old_;
  Text temporary_;
  host::Descriptor file_;  // the new file
  OutputBlock block_{0};
  // Standing bytes given to writeStanding that are still to go out, after
  // the block's; with the block's, never more than a block.
  std::string_view standing_;
  CleanupEntry cleanup_{*this};
  bool underWay_ = true;
};

}  // namespace kelvndr
