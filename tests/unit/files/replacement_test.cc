// The ways a rewrite of what was read is made, through the file system
// double: an unnamed file where the host has them, a named one where it has
// not, and the file itself where the folder takes no new file or the new
// file could not have the old owner. A failure at any step leaves the
// folder as it was and the file whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "failing_file_system.h"
#include "file_access_for_tests.h"
#include "files/file_names.h"
#include "line_files.h"
#include "raises.h"
#include "test_files.h"

namespace kelvndr {
namespace {

using testing::Call;
using testing::entriesOf;
using testing::errorRaisedBy;
using testing::FailingFileSystem;
using testing::readFile;
using testing::writeFile;
using Lines = std::vector<std::string>;

ino_t inodeOf(const char* path) {
  struct stat st {};
  return stat(path, &st) == 0 ? st.st_ino : 0;
}

class ReplacementWays : public ::testing::Test {
 protected:
  // Reads MSG.TXT as quote mode does, then rewrites it with `bytes`
  // through `fs`; gives the error number raised.
  static int rewriteThrough(FailingFileSystem& fs, const std::string& bytes) {
    LineFiles reading(testing::hostAccess());
    reading.openForReading("MSG.TXT", 1);
    FileSnapshot snapshot = reading.closeReading(1);
    LineFiles writing(testing::accessThrough(fs));
    const int number = errorRaisedBy([&] {
      writing.openForRewriting(std::move(snapshot), 2);
      writing.writeText(2, bytes);
      writing.commit(2);
    });
    writing.abandonAllFiles();
    return number;
  }

  void expectUntouched(const std::string& old, ino_t inode) {
    EXPECT_EQ(readFile("MSG.TXT"), old);
    EXPECT_EQ(inodeOf("MSG.TXT"), inode);
    EXPECT_EQ(dir.entries(), Lines{"MSG.TXT"});
  }

  testing::ScratchDir dir;
};

const std::string oldBytes = "old message\r\n";
const std::string newBytes = "the new message\r\n";

TEST_F(ReplacementWays, AnUnnamedFileIsNamedOnlyToBeRenamedOverTheOld) {
  writeFile("MSG.TXT", oldBytes);
  const ino_t before = inodeOf("MSG.TXT");
  FailingFileSystem fs;
  fs.withUnnamedFiles();
  EXPECT_EQ(rewriteThrough(fs, newBytes), 0);
  EXPECT_EQ(readFile("MSG.TXT"), newBytes);
  EXPECT_NE(inodeOf("MSG.TXT"), before);
  EXPECT_EQ(dir.entries(), Lines{"MSG.TXT"});
  EXPECT_FALSE(fs.made(Call::createNew));
  const std::vector<Call> steps =
      fs.callsAmong({Call::createUnnamed, Call::writeAt, Call::syncFile, Call::giveName,
                     Call::renameOver, Call::syncDirectory});
  EXPECT_EQ(steps, (std::vector<Call>{Call::createUnnamed, Call::writeAt, Call::syncFile,
                                      Call::giveName, Call::renameOver, Call::syncDirectory}));
}

TEST_F(ReplacementWays, WhereUnnamedFilesAreRefusedANamedFileFollows) {
  for (const int error : {EOPNOTSUPP, EISDIR, EINVAL}) {
    SCOPED_TRACE(std::strerror(error));
    writeFile("MSG.TXT", oldBytes);
    FailingFileSystem fs(Call::createUnnamed, 1, error);
    fs.withUnnamedFiles();
    EXPECT_EQ(rewriteThrough(fs, newBytes), 0);
    EXPECT_EQ(readFile("MSG.TXT"), newBytes);
    EXPECT_EQ(dir.entries(), Lines{"MSG.TXT"});
    EXPECT_TRUE(fs.made(Call::createNew));
    EXPECT_FALSE(fs.made(Call::giveName));
  }
}

// Another file under the hidden name: the next name is tried, up to a
// bound, for a named new file and for an unnamed one given its name alike.
TEST_F(ReplacementWays, AHiddenNameTakenIsPassedOverForAnother) {
  for (const bool unnamedFiles : {false, true}) {
    SCOPED_TRACE(unnamedFiles ? "unnamed file" : "named file");
    const Call naming = unnamedFiles ? Call::giveName : Call::createNew;
    writeFile("MSG.TXT", oldBytes);
    FailingFileSystem fs(naming, 1, EEXIST);
    fs.alsoFail(naming, 2, EEXIST);
    if (unnamedFiles) fs.withUnnamedFiles();
    EXPECT_EQ(rewriteThrough(fs, newBytes), 0);
    EXPECT_EQ(readFile("MSG.TXT"), newBytes);
    EXPECT_EQ(dir.entries(), Lines{"MSG.TXT"});
    EXPECT_EQ(fs.callsAmong({naming}).size(), 3U);
  }
}

TEST_F(ReplacementWays, EveryHiddenNameTakenLeavesTheFolderAsItWas) {
  // A named file is refused when it is made (67), an unnamed one when it is
  // named at the commit, as any failure there (75).
  for (const auto& [naming, number] :
       {std::pair{Call::createNew, 67}, std::pair{Call::giveName, 75}}) {
    SCOPED_TRACE(naming == Call::giveName ? "unnamed file" : "named file");
    writeFile("MSG.TXT", oldBytes);
    const ino_t inode = inodeOf("MSG.TXT");
    FailingFileSystem fs;
    for (int nth = 1; nth <= 101; ++nth) fs.alsoFail(naming, nth, EEXIST);
    if (naming == Call::giveName) fs.withUnnamedFiles();
    EXPECT_EQ(rewriteThrough(fs, newBytes), number);
    expectUntouched(oldBytes, inode);
    EXPECT_EQ(fs.callsAmong({naming}).size(), 100U);
    // Each name taken is another file's: the rollback removes none of them.
    EXPECT_FALSE(fs.made(Call::removeFile));
  }
}

// A hidden name of exactly the host's longest path could never be made:
// refused as a bad name (64) before anything is made, the folder as it
// was. Folders nested so that the message's path is 4080 bytes and its
// hidden name, ".MSG.TXT.kelvndr-" and six characters, 4096.
TEST_F(ReplacementWays, AHiddenNameOfTheLongestPathIsABadNameAndNothingIsMade) {
  std::vector<std::string> folders;
  std::string folder;
  while (folder.size() < maxPath - 24) {
    if (!folder.empty()) folder += '/';
    folder += std::string(std::min<std::size_t>(200, maxPath - 24 - folder.size()), 'd');
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    folders.push_back(folder);
  }
  const std::string path = folder + "/MSG.TXT";
  ASSERT_EQ(path.size(), maxPath - 16);
  writeFile(path, oldBytes);
  LineFiles reading(testing::hostAccess());
  reading.openForReading(path, 1);
  FileSnapshot snapshot = reading.closeReading(1);
  FailingFileSystem fs;
  fs.withUnnamedFiles();
  LineFiles writing(testing::accessThrough(fs));
  EXPECT_EQ(errorRaisedBy([&] {
              writing.openForRewriting(std::move(snapshot), 2);
              writing.writeText(2, newBytes);
              writing.commit(2);
            }),
            64);
  writing.abandonAllFiles();
  EXPECT_FALSE(fs.made(Call::createUnnamed));
  EXPECT_FALSE(fs.made(Call::createNew));
  EXPECT_EQ(readFile(path), oldBytes);
  EXPECT_EQ(entriesOf(folder), Lines{"MSG.TXT"});
  // Too deep for the scratch folder's own removal, which names each entry
  // from the top.
  ASSERT_EQ(unlink(path.c_str()), 0);
  for (auto f = folders.rbegin(); f != folders.rend(); ++f) ASSERT_EQ(rmdir(f->c_str()), 0);
}

struct FailedStep {
  const char* what;
  Call call;
  int nth;
  int error;
  int number;
};

TEST_F(ReplacementWays, AFailingStepLeavesTheFolderAsItWasAndTheFileWhole) {
  const FailedStep steps[] = {
      {"the unnamed file not made", Call::createUnnamed, 1, ENOSPC, 67},
      {"its bits not given", Call::copyOwnerAndPermissions, 1, EIO, 57},
      {"its ACL not given, a device fault", Call::copyAccessList, 1, EIO, 57},
      {"its attributes not given, a device fault", Call::copyAttributes, 1, EIO, 57},
      {"a write", Call::writeAt, 1, ENOSPC, 61},
      {"the sync", Call::syncFile, 1, EIO, 57},
      {"the link", Call::giveName, 1, EIO, 57},
      {"the link, the disk full", Call::giveName, 1, ENOSPC, 61},
      {"the rename after the link", Call::renameOver, 1, EIO, 57},
  };
  for (const FailedStep& step : steps) {
    SCOPED_TRACE(step.what);
    writeFile("MSG.TXT", oldBytes);
    const ino_t inode = inodeOf("MSG.TXT");
    FailingFileSystem fs(step.call, step.nth, step.error);
    fs.withUnnamedFiles();
    EXPECT_EQ(rewriteThrough(fs, newBytes), step.number);
    expectUntouched(oldBytes, inode);
  }
}

struct InPlaceCause {
  const char* what;
  bool unnamedFiles;
  Call call;
  int error;
  bool unlikeNewFile = false;  // the old file not as a new one made here would be
};

// As root, another owner; else another mode: either way a new file this
// process makes is not like the old one, as when its owner is refused.
void makeUnlikeNewFile(const char* path) {
  if (geteuid() == 0) {
    ASSERT_EQ(chown(path, 1234, 1234), 0);
  } else {
    ASSERT_EQ(chmod(path, 0600), 0);
  }
}

// The folder takes no new file, or the new file cannot be the old owner's.
const InPlaceCause inPlaceCauses[] = {
    {"no unnamed file for this user", true, Call::createUnnamed, EACCES},
    {"no unnamed file, not permitted", true, Call::createUnnamed, EPERM},
    {"no named file for this user", false, Call::createNew, EACCES},
    {"no named file, not permitted", false, Call::createNew, EPERM},
    {"not the old owner", true, Call::copyOwnerAndPermissions, EPERM, true},
    // What the old file carries that the new one cannot be given.
    {"no room for the ACL", true, Call::copyAccessList, ENOSPC},
    {"an ACL this file system cannot hold", true, Call::copyAccessList, EINVAL},
    {"an attribute refused", true, Call::copyAttributes, EPERM},
    {"no room for the attributes", true, Call::copyAttributes, ENOSPC},
    {"an attribute refused to a named file", false, Call::copyAttributes, EOPNOTSUPP},
};

TEST_F(ReplacementWays, WhereANewFileCannotServeTheFileIsRewrittenInPlace) {
  const std::string longer = std::string(300000, 'n') + "\r\n";
  for (const InPlaceCause& cause : inPlaceCauses) {
    for (const std::string& bytes : {longer, newBytes}) {
      SCOPED_TRACE(std::string(cause.what) + (bytes.size() > 1000 ? ", growing" : ", shrinking"));
      writeFile("MSG.TXT", std::string(2000, 'o'));
      if (cause.unlikeNewFile) makeUnlikeNewFile("MSG.TXT");
      const ino_t inode = inodeOf("MSG.TXT");
      FailingFileSystem fs(cause.call, 1, cause.error);
      if (cause.unnamedFiles) fs.withUnnamedFiles();
      EXPECT_EQ(rewriteThrough(fs, bytes), 0);
      EXPECT_EQ(readFile("MSG.TXT"), bytes);
      EXPECT_EQ(inodeOf("MSG.TXT"), inode);
      EXPECT_EQ(dir.entries(), Lines{"MSG.TXT"});
      EXPECT_FALSE(fs.made(Call::renameOver));
    }
  }
}

TEST_F(ReplacementWays, InPlaceAFailingWriteCutOrSyncPutsTheOldBytesBack) {
  // Three writes: two full blocks, then the rest at the commit.
  const std::string shorter = std::string(270000, 'n');
  const std::string longer = std::string(400000, 'n');
  std::string old;
  for (int i = 0; old.size() < 300000; ++i) old += "old line " + std::to_string(i) + "\r\n";
  const FailedStep steps[] = {
      {"the first write", Call::writeAt, 1, ENOSPC, 61},
      {"the second write", Call::writeAt, 2, ENOSPC, 61},
      {"the last write", Call::writeAt, 3, EIO, 57},
      {"the cut", Call::cutTo, 1, EIO, 57},
      {"the sync", Call::syncFile, 1, EIO, 57},
  };
  for (const FailedStep& step : steps) {
    for (const std::string* bytes : {&shorter, &longer}) {
      SCOPED_TRACE(std::string(step.what) + (bytes == &longer ? ", growing" : ", shrinking"));
      writeFile("MSG.TXT", old);
      const ino_t inode = inodeOf("MSG.TXT");
      FailingFileSystem fs(Call::createNew, 1, EACCES);
      fs.alsoFail(step.call, step.nth, step.error);
      EXPECT_EQ(rewriteThrough(fs, *bytes), step.number);
      expectUntouched(old, inode);
      // The put-back was synced.
      EXPECT_EQ(fs.calls().back(), Call::syncFile);
    }
  }
}

TEST_F(ReplacementWays, AFileNotReadWholeIsNeverRewrittenInPlace) {
  // Past the most that is read, the old bytes are not all in memory.
  writeFile("MSG.TXT", "first\r\n\x1a");
  ASSERT_EQ(truncate("MSG.TXT", 200L << 20), 0);
  const ino_t inode = inodeOf("MSG.TXT");
  FailingFileSystem fs(Call::createNew, 1, EACCES);
  EXPECT_EQ(rewriteThrough(fs, newBytes), 75);
  EXPECT_EQ(inodeOf("MSG.TXT"), inode);
  struct stat st {};
  ASSERT_EQ(stat("MSG.TXT", &st), 0);
  EXPECT_EQ(st.st_size, 200L << 20);
  EXPECT_EQ(dir.entries(), Lines{"MSG.TXT"});

  // Nor is one of two links, which a new file would part from the other:
  // refused (75), nothing made.
  ASSERT_EQ(link("MSG.TXT", "OTHER.TXT"), 0);
  FailingFileSystem linked;
  linked.withUnnamedFiles();
  EXPECT_EQ(rewriteThrough(linked, newBytes), 75);
  EXPECT_FALSE(linked.made(Call::createUnnamed));
  EXPECT_EQ(inodeOf("MSG.TXT"), inode);
  ASSERT_EQ(stat("MSG.TXT", &st), 0);
  EXPECT_EQ(st.st_size, 200L << 20);
  EXPECT_EQ(dir.entries(), (Lines{"MSG.TXT", "OTHER.TXT"}));
}

// Every name of a file with two shows the new bytes: the file itself is
// rewritten, though a new file could be made and given all it carries.
TEST_F(ReplacementWays, AFileWithTwoLinksIsRewrittenInPlace) {
  writeFile("MSG.TXT", oldBytes);
  ASSERT_EQ(link("MSG.TXT", "OTHER.TXT"), 0);
  const ino_t inode = inodeOf("MSG.TXT");
  FailingFileSystem fs;
  fs.withUnnamedFiles();
  EXPECT_EQ(rewriteThrough(fs, newBytes), 0);
  EXPECT_EQ(readFile("MSG.TXT"), newBytes);
  EXPECT_EQ(readFile("OTHER.TXT"), newBytes);
  EXPECT_EQ(inodeOf("MSG.TXT"), inode);
  EXPECT_EQ(dir.entries(), (Lines{"MSG.TXT", "OTHER.TXT"}));
  EXPECT_FALSE(fs.made(Call::createUnnamed));
  EXPECT_FALSE(fs.made(Call::renameOver));
}

// A file of one name whose owner, ACL and attributes the new file can be
// given: the unnamed file, given them all before its first byte.
TEST_F(ReplacementWays, AFileANewFileCanServeTakesTheUnnamedWayGivenAllItCarries) {
  writeFile("MSG.TXT", oldBytes);
  const ino_t inode = inodeOf("MSG.TXT");
  FailingFileSystem fs;
  fs.withUnnamedFiles();
  EXPECT_EQ(rewriteThrough(fs, newBytes), 0);
  EXPECT_EQ(readFile("MSG.TXT"), newBytes);
  EXPECT_NE(inodeOf("MSG.TXT"), inode);
  EXPECT_EQ(dir.entries(), Lines{"MSG.TXT"});
  const std::vector<Call> steps =
      fs.callsAmong({Call::createUnnamed, Call::copyOwnerAndPermissions, Call::copyAccessList,
                     Call::copyAttributes, Call::writeAt, Call::renameOver});
  EXPECT_EQ(steps, (std::vector<Call>{Call::createUnnamed, Call::copyOwnerAndPermissions,
                                      Call::copyAccessList, Call::copyAttributes, Call::writeAt,
                                      Call::renameOver}));
}

// A file system without owners or permissions (FAT) refuses to give them,
// and every file there has the same: where the new file already has the
// old owner, group and mode, the rewrite goes on with it. Where the mode
// differs, the refusal would lose it: the file is rewritten in place.
TEST_F(ReplacementWays, OwnersAndPermissionsRefusedAreNoLossWhereTheNewFileHasThem) {
  const mode_t mask = umask(0);
  umask(mask);
  const mode_t newFileMode = 0666 & ~mask;
  struct Row {
    const char* what;
    Call call;
    int error;
    mode_t oldMode;
    bool renamedOver;
  };
  const Row rows[] = {
      {"fchown without owners, the mode the same", Call::copyOwnerAndPermissions, ENOSYS,
       newFileMode, true},
      {"no ACLs, no permissions, the mode the same", Call::copyAccessList, EOPNOTSUPP, newFileMode,
       true},
      {"the permissions not permitted, the mode the same", Call::copyAccessList, EPERM, newFileMode,
       true},
      {"fchown without owners, another mode", Call::copyOwnerAndPermissions, ENOSYS,
       newFileMode & ~0044, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    writeFile("MSG.TXT", oldBytes);
    ASSERT_EQ(chmod("MSG.TXT", row.oldMode), 0);
    const ino_t inode = inodeOf("MSG.TXT");
    FailingFileSystem fs(row.call, 1, row.error);
    fs.withUnnamedFiles();
    EXPECT_EQ(rewriteThrough(fs, newBytes), 0);
    EXPECT_EQ(readFile("MSG.TXT"), newBytes);
    EXPECT_EQ(fs.made(Call::renameOver), row.renamedOver);
    EXPECT_EQ(inodeOf("MSG.TXT") != inode, row.renamedOver);
    EXPECT_EQ(dir.entries(), Lines{"MSG.TXT"});
  }
}

// The setuid, setgid and sticky bits go to the new file with the rest of
// the mode.
TEST_F(ReplacementWays, TheSpecialBitsOfTheModeGoToTheNewFile) {
  for (const mode_t mode : {04644, 02644, 01644, 06755}) {
    SCOPED_TRACE(mode);
    writeFile("MSG.TXT", oldBytes);
    ASSERT_EQ(chmod("MSG.TXT", mode), 0);
    const ino_t inode = inodeOf("MSG.TXT");
    FailingFileSystem fs;
    fs.withUnnamedFiles();
    EXPECT_EQ(rewriteThrough(fs, newBytes), 0);
    EXPECT_EQ(readFile("MSG.TXT"), newBytes);
    EXPECT_NE(inodeOf("MSG.TXT"), inode);
    struct stat st {};
    ASSERT_EQ(stat("MSG.TXT", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
}

TEST_F(ReplacementWays, AWriteOfANewFileLeavesAnOwnerItMayNotGive) {
  // Not a rewrite of what was read: no old bytes to put back, so the new
  // file is renamed into place as before.
  writeFile("MSG.TXT", oldBytes);
  const ino_t inode = inodeOf("MSG.TXT");
  FailingFileSystem fs(Call::copyOwnerAndPermissions, 1, EPERM);
  LineFiles writing(testing::accessThrough(fs));
  writing.openForWriting("MSG.TXT", 2);
  writing.writeText(2, newBytes);
  writing.commit(2);
  EXPECT_EQ(readFile("MSG.TXT"), newBytes);
  EXPECT_NE(inodeOf("MSG.TXT"), inode);
  EXPECT_EQ(dir.entries(), Lines{"MSG.TXT"});
}

}  // namespace
}  // namespace kelvndr
