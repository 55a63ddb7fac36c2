// A replacement: the new content of a file, put in the old one's place only
// when committed, so that the file is never seen half-written, by a crash
// or by another run.
//
// The new content goes, in the first way the host allows:
//   - unnamed: to a file without a name in the same directory (O_TMPFILE; a
//     symbolic link: in its target's). At the commit it is synced, given a
//     hidden name and renamed over the old one. A kill before that leaves
//     no name at all; the hidden name lives only until the rename.
//   - named: where the file system has no unnamed files, to a new file
//     under the hidden name from the start.
//   - in place: for a rewrite of what was read, where a new file could not
//     keep all the old one has: the directory refuses a new file (EACCES,
//     EPERM), as in a mail spool the user may not write to; the new file
//     cannot be given the old file's owner and group, its access ACL or an
//     extended attribute; the old file has more than one hard link, whose
//     names are all to show the new bytes. The new bytes are kept in memory
//     until the commit, which first makes the journal of the old bytes and
//     the new (rewrite_journal.h: on disk, synced, before the first old
//     byte is overwritten; 75 with nothing changed where none can be made);
//     then the old file, held open for writing, is written from its start,
//     synced, cut to the new length and synced, and the journal removed,
//     all before the lock is let go. A failure writes the old bytes back
//     from the snapshot, syncs them, then removes the journal; where they
//     cannot be put back, the journal stays and says where the old text is
//     (JournalNotices::keptThere). A run killed meanwhile leaves the
//     journal, which the next run settles. Owner, mode, ACL, attributes,
//     inode and hard links stay. A rewrite that needs this way but whose
//     old bytes were not all read is refused (75) with nothing changed.
// A hidden name is ".NAME.kelvndr-" and six characters that no other live
// run makes.
//
// Calling sequence
//   1. When the file is there, open and lock it exclusively
//      (file_locks.h); for a rewrite of what was read, open it for reading
//      and writing (lockedForRewrite).
//   2. Make the Replacement. A rewrite first checks that the file is still
//      exactly the state the snapshot was taken of: the same file, of the
//      same size, holding the same bytes, every one compared (70
//      otherwise, with nothing made). Then it makes the new file (or, in
//      place, arms the put-back), and gives a new file what the old file
//      carries: its owner and group (for a file not read, where it may),
//      its permission bits and access ACL (libacl), and its extended
//      attributes (libattr); a file not there before gets the permission
//      bits of an ordinary new file. On a file system without owners or
//      permissions (FAT), where giving them is refused (ENOSYS, EOPNOTSUPP,
//      EPERM) and the new file already has the old one's, nothing is lost.
//   3. write() the bytes, as often as needed; they go out in blocks.
//      Bytes of a rewrite's snapshot can be given to writeFromSnapshot()
//      instead: they go out from where they stand, and those that follow
//      the last ones given so join them, so that a long run of lines given
//      one by one is never copied. Either way the file gets the same blocks
//      at the same calls: a block goes out when a byte after it comes.
//   4. commit(): the last bytes go out and the file is synced; a new file
//      is named and renamed over the old name, and the directory synced.
//      The old file's lock goes with the old file.
//   At any point before the commit, rollback() undoes what was done: a new
//   file goes, a file written in place gets its old bytes back. rollback()
//   is harmless when nothing is under way (after a commit, after a
//   rollback), and the destructor runs it. The clean-up registry
//   (cleanup_registry.h) holds the replacement while a name exists that a
//   rollback would remove, or bytes are written in place, so the error trap
//   and a fatal signal undo it too.
//
// Errors
//   Every verb raises on failure, after it has rolled back (the old file is
//   as it was and nothing is left in the directory): the number of an
//   opening for writing when the new file cannot be made or given the old
//   file's permission bits, the number of a transfer (61 a full disk, 57 a
//   device fault, ...) when writing, cutting, syncing, naming or renaming
//   fails. A failure to sync the directory after the rename changes nothing
//   and is not raised.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/vocabulary.h"
#include "files/cleanup_registry.h"
#include "files/file_access.h"
#include "files/file_locks.h"
#include "files/file_snapshot.h"
#include "files/output_block.h"
#include "files/rewrite_journal.h"
#include "platform/descriptor.h"

namespace kelvndr {

// The file that `path` names (the path of a snapshot), open for reading and
// writing and locked for its rewrite; 70 when it has gone since it was read.
LockedFile lockedForRewrite(const FileAccess& access, const Text& path);

class Replacement final : private ChangeUnderWay {
 public:
  enum class Way { unnamed, named, inPlace };

  // A new file for `target` (a host path, links followed), whose old file,
  // when there is one, `old` holds locked. An owner it may not give is left
  // as it is.
  Replacement(const FileAccess& access, Text target, std::optional<LockedFile> old);
  // The rewrite of the file `snapshot` was taken of, which `old` holds
  // locked, open for reading and writing; 70 when it is no longer as read.
  Replacement(const FileAccess& access, FileSnapshot snapshot, LockedFile old);
  ~Replacement() { rollback(); }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  void write(std::string_view bytes) {
    if (!fromSnapshot_.empty()) settleFromSnapshot();
    if (!block_.takeWhole(bytes)) writeAcrossBlocks(bytes);
  }
  // 54 for bytes that do not stand in the snapshot's bytes, or a
  // replacement that is no rewrite.
  void writeFromSnapshot(std::string_view bytes) {
    if (!joinsRun(bytes)) writeFromSnapshotApart(bytes);
  }
  // writeFromSnapshot where it sends nothing, as for most lines: the bytes
  // follow the ones given before them, with no block due yet. False, taking
  // nothing, otherwise.
  bool joinsRun(std::string_view bytes) {
    const char* const runEnd = fromSnapshot_.data() + fromSnapshot_.size();
    if (fromSnapshot_.empty() || bytes.data() != runEnd ||
        bytes.size() > static_cast<std::size_t>(joinLimit_ - runEnd))
      return false;
    fromSnapshot_ = {fromSnapshot_.data(), fromSnapshot_.size() + bytes.size()};
    return true;
  }
  void commit();
  void rollback() noexcept override;

  // Whether this is the rewrite of a snapshot, and whether `part` lies
  // wholly within the bytes it read.
  bool rewritesSnapshot() const { return bytesRead_ != nullptr; }
  bool standsInBytesRead(std::string_view part) const;

  // Until the commit or the rollback.
  bool underWay() const { return underWay_; }
  Way way() const { return way_; }

 private:
  void makeReplacement();
  int makeNewFile();
  int giveWhatTheOldFileCarries();
  bool alreadyAsTheOld(int error);
  int takeHiddenName();
  void startInPlace();
  void commitInPlace();
  void dropNewFile() noexcept;
  void writeAcrossBlocks(std::string_view bytes);
  void sendBlock();
  void sendAtBlockPosition(const char* bytes, std::size_t count);
  void writeFromSnapshotApart(std::string_view bytes);
  void settleFromSnapshot();
  void sendFullBlocks();
  [[noreturn]] void failTransfer(int error);
  void letGo() noexcept;
  int writtenFd() const { return way_ == Way::inPlace ? old_->fd.get() : file_.get(); }

  FileAccess access_;
  Text target_;
  std::optional<LockedFile> old_;
  // A rewrite's bytes read, the snapshot's: the lines written from them
  // stand there until the rewrite is done, and a rewrite in place puts them
  // back on a failure. Only when they are every byte of the old file
  // (readWhole_) may the rewrite be made in place.
  std::shared_ptr<const FileBytes> bytesRead_;
  bool readWhole_ = false;
  Way way_ = Way::unnamed;
  Text directory_;         // where the new file is made
  Text temporary_;         // the hidden name
  host::Descriptor file_;  // the new file
  OutputBlock block_{0};
  // The snapshot's bytes given to writeFromSnapshot still to go out, after
  // the block's; with the block's, never more than a block.
  std::string_view fromSnapshot_;
  // How far that run may grow, while it is not empty, before a block is
  // due: within the block and the snapshot's bytes.
  const char* joinLimit_ = nullptr;
  // In place: the new bytes, kept until the commit, which first writes the
  // journal of the old ones and the new.
  std::string newInPlace_;
  RewriteJournal journal_;
  CleanupEntry cleanup_{*this};
  bool underWay_ = true;
};

}  // namespace kelvndr
