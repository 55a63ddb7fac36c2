// A rewrite journal: the old bytes of a file rewritten in place, on disk
// before the first of them is overwritten, so that a run killed while it
// writes (SIGKILL, a power cut) leaves what the next run puts back, as a
// database keeps a rollback journal.
//
// Where it is
//   Beside the file, as ".NAME.kelvndr-journal", with the file's owner,
//   group and permission bits (read, write and run; 0600 where the owner
//   cannot be given), where the file's folder takes a new file; else in
//   the state folder that FileAccess names ($XDG_STATE_HOME/kelvndr, by
//   default ~/.local/state/kelvndr), as "INODE-NAME.kelvndr-journal", mode
//   0600. The state folder is made (0700) where it is missing, and must be
//   the effective user's own, of mode 0700. The name beside the file is one
//   the folder holds only while a rewrite in place runs.
//
// Calling sequence (Replacement, in place)
//   1. make() the journal, with the file (locked exclusively, open for
//      reading and writing), its old bytes and its new: it is created,
//      written, synced, and its folder synced. Nothing of the file is
//      changed yet.
//   2. Write the file, cut it to its new length, sync it.
//   3. remove(): the journal goes and its folder is synced, before the
//      file's lock is let go. A rollback that put the old bytes back and
//      synced them removes it too; one that could not leaves it, for the
//      next run.
//
// Recovery: every run, before it reads the file it is given, asks
// journalMayBeThere (one look in each place), and where it is, lets go of
// the file and calls recoverInterruptedRewrite (journal_recovery.cc).
//
// Errors
//   make() gives the errno (ENOENT: no state folder, ENOSPC, EROFS, EIO,
//   ...; EPERM for a state folder that is not the user's own with mode
//   0700), with nothing left; the rewrite is then refused with 75. remove()
//   raises nothing: a journal left of a rewrite that is whole is removed by
//   the next run.
//
// The format, version 1: integers are unsigned, little-endian.
//   offset 0   16 bytes  "kelvndr journal\n"
//          16   4        the version, 1
//          20   4        the block size B of the hashes, 4096
//          24   8        the file system's id (statfs's f_fsid)
//          32   8        the inode
//          40   8        the birth time's seconds (0 without one)
//          48   4        its nanoseconds
//          52   4        1 where the file has a birth time, else 0
//          56   8        L0, the old length
//          64   8        L1, the new length
//          72   8        P, the path's length
//          80   P        the path, as the run named the file
//          80+P K        the old bytes [0, K), K = min(L0, L1); the bytes
//                        past L1 are not overwritten before the file is
//                        synced whole, so they need no copy
//          ...  8 each   the hash of each block of B old bytes, the last
//                        one short (ceil(L0 / B) of them)
//          ...  8 each   the same of the new bytes (ceil(L1 / B))
//          end-8 8       the journal's own hash: that of three numbers of
//                        8 bytes, the hashes of the bytes before the old
//                        bytes, of the old bytes and of the block hashes
#pragma once

#include <cstdint>
#include <string_view>

#include "base/vocabulary.h"
#include "files/file_access.h"
#include "files/file_locks.h"

namespace kelvndr {

inline constexpr std::uint32_t journalVersion = 1;
inline constexpr std::size_t journalBlockSize = 4096;

// FNV-1a's step taken over 8-byte words, the bytes past the last whole
// word one at a time, the length last. No library the program links has a
// 64-bit hash. Each step is a bijection of the state, so bytes that differ
// within one word always give another hash, and other differences collide
// about once in 2^64; it guards against a torn write and a file written
// since, not against someone choosing bytes (who may write the file anyway).
std::uint64_t journalHash(std::string_view bytes);

// The journal's two places for the file at `path` of inode `inode`: beside
// it, and in the state folder (empty where there is none).
Text journalBeside(const Text& path);
Text journalInStateFolder(const FileAccess& access, const Text& path, host::InodeNumber inode);

class RewriteJournal {
 public:
  RewriteJournal() = default;
  // A journal not removed stays on disk.
  ~RewriteJournal() = default;
  RewriteJournal(const RewriteJournal&) = delete;
  RewriteJournal& operator=(const RewriteJournal&) = delete;

  // Makes the journal of the file at `path`, held in `file`: 0, or the
  // errno of the step that failed, with nothing left.
  int make(const FileAccess& access, const Text& path, const LockedFile& file,
           std::string_view oldBytes, std::string_view newBytes);
  bool made() const { return fd_.isOpen(); }
  // The journal removed and its folder synced; failures are left to the
  // next run.
  void remove() noexcept;
  // The journal left on disk, for the next run.
  void keep() noexcept { fd_.close(); }
  // Stay as they are from make() until remove() or keep() (the clean-up on
  // a fatal signal reads them).
  const Text& path() const { return path_; }
  const Text& folder() const { return folder_; }

 private:
  int create(const LockedFile& file);
  int makeStateFolder();
  int write(const host::FileIdentity& identity, std::string_view oldBytes,
            std::string_view newBytes);
  host::FileSystem& fileSystem() const { return access_->journalFileSystem(); }

  const FileAccess* access_ = nullptr;
  Text target_;
  Text path_;
  Text folder_;
  host::Descriptor fd_;
};

// What a journal's bytes tell of the file of identity `identity` that now
// holds `file`: the judgement recovery acts on, apart from the file
// system. For a file to be put back, the old bytes (within `journal`) and
// the old length.
struct JournalJudgement {
  enum Kind { broken, unknownVersion, anotherFile, asBefore, whole, writtenSince };
  Kind kind;
  std::string_view oldBytes{};
  std::uint64_t oldLength = 0;
};
JournalJudgement judgeJournal(std::string_view journal, const host::FileIdentity& identity,
                              std::string_view file);

// Whether a journal may be there for the file at `path`: one look beside
// it, one in the state folder.
bool journalMayBeThere(const FileAccess& access, const Text& path, const host::FileStatus& status);

// The file at `path`, which this run holds no descriptor of, locked
// exclusively on a read-write descriptor and each journal looked at again:
//   - one that another user could have written (owned by neither this
//     user nor the file's owner, or writable by others who may not write
//     the file, or of more than one link) is left alone;
//   - one that fails its own hash is removed;
//   - one of another file (file system id, inode or birth time) is left;
//   - where every block below the file's size is its old or its new one
//     and the size lies between L0 and L1, the old bytes are put back, the
//     file cut to L0 and synced, the journal removed, and notices.undone
//     called; where the file is exactly the new bytes, the journal is
//     removed;
//   - else both stay: notices.left, and 75.
// A file this run may not open for writing is left as it is. Failures
// putting the bytes back raise the number of a transfer.
void recoverInterruptedRewrite(const FileAccess& access, const Text& path);

}  // namespace kelvndr
