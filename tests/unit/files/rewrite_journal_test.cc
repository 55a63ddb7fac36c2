// The journal of a rewrite in place, through the file system doubles (one
// for the file, one for the journal): a failure at any step leaves, once
// the next run has looked, the file exactly as it was or whole as the new
// bytes, with what each case says; and the next run's judgement of a
// journal it finds.
#include "files/rewrite_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "failing_file_system.h"
#include "file_access_for_tests.h"
#include "files/append.h"
#include "files/file_reading.h"
#include "line_files.h"
#include "test_files.h"

namespace kelvndr {
namespace {

using testing::Call;
using testing::FailingFileSystem;
using testing::readFile;
using testing::writeFile;
using Lines = std::vector<std::string>;

const std::string journalName = ".MSG.TXT.kelvndr-journal";

// What the file layer said, in order.
std::vector<std::string> said;
void sayUndone() noexcept {
  said.push_back("undone");
}
void sayLeft(const char* journal) noexcept {
  said.push_back(std::string("left ") + journal);
}
void sayKept(const char* journal, int cause) noexcept {
  said.push_back(std::string("kept ") + journal + " " + std::strerror(cause));
}

FileAccess withNotices(FileAccess access) {
  access.journals.notices = {sayUndone, sayLeft, sayKept};
  return access;
}

struct Raised {
  int number = 0;
  int cause = 0;
};

template <typename F>
Raised raisedBy(F&& f) {
  try {
    f();
  } catch (const ProgramError& e) {
    return {numberOf(e.number), e.cause};
  }
  return {};
}

std::string oldText() {
  std::string old;
  for (int i = 0; old.size() < 300000; ++i) old += "old line " + std::to_string(i) + "\r\n";
  return old;
}

class RewriteJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    said.clear();
    writeFile("MSG.TXT", old);
    // Every name is to show the new bytes: the file is rewritten in place.
    ASSERT_EQ(link("MSG.TXT", "LINK.TXT"), 0);
  }

  // The folder as SetUp makes it, for each row of a table.
  void SetUpAgain() {
    for (const std::string& name : dir.entries()) testing::removeTree(name);
    SetUp();
  }

  // Reads MSG.TXT, then rewrites it with `bytes`, the file through `files`
  // and its journal through `journals`.
  static Raised rewriteThrough(FailingFileSystem& files, FailingFileSystem& journals,
                               const std::string& bytes) {
    LineFiles reading(testing::hostAccess());
    reading.openForReading("MSG.TXT", 1);
    FileSnapshot snapshot = reading.closeReading(1);
    LineFiles writing(withNotices(testing::accessThrough(files, &journals)));
    const Raised raised = raisedBy([&] {
      writing.openForRewriting(std::move(snapshot), 2);
      writing.writeText(2, bytes);
      writing.commit(2);
    });
    writing.abandonAllFiles();
    return raised;
  }

  // The next run's look at the file, as its reading does.
  static void nextRun() {
    (void)FileReading(withNotices(testing::hostAccess()), "MSG.TXT").takeSnapshot();
  }

  void expectFile(const std::string& bytes) {
    EXPECT_EQ(readFile("MSG.TXT"), bytes);
    EXPECT_EQ(readFile("LINK.TXT"), bytes);
    EXPECT_EQ(dir.entries(), (Lines{"LINK.TXT", "MSG.TXT"}));
  }

  const std::string old = oldText();
  testing::ScratchDir dir;
};

const std::string longer = std::string(400000, 'n');
const std::string shorter = std::string(270000, 'n');

struct FailedStep {
  const char* what;
  bool ofTheJournal;  // a call of the journal's, else of the file's
  Call call;
  int nth;
  int error;
  int number;  // raised; 0 for none
};

// The journal's calls: created, written in three parts, synced, its folder
// synced; at the end removed. The file's: its blocks, a sync, the cut, a
// sync.
const FailedStep failedSteps[] = {
    {"the journal's creation", true, Call::createNew, 1, ENOSPC, 75},
    {"the journal's creation, read-only", true, Call::createNew, 1, EROFS, 75},
    {"the journal's head", true, Call::writeAt, 1, ENOSPC, 75},
    {"the journal's old bytes", true, Call::writeAt, 2, EIO, 75},
    {"the journal's hashes", true, Call::writeAt, 3, EDQUOT, 75},
    {"the journal's sync", true, Call::syncFile, 1, EIO, 75},
    {"the sync of the journal's folder", true, Call::syncDirectory, 1, EIO, 75},
    {"the file's identity", true, Call::identityOf, 1, EIO, 75},
    {"the first block", false, Call::writeAt, 1, ENOSPC, 61},
    {"the second block", false, Call::writeAt, 2, EIO, 57},
    {"the last block", false, Call::writeAt, 3, EIO, 57},
    {"the sync before the cut", false, Call::syncFile, 1, EIO, 57},
    {"the cut", false, Call::cutTo, 1, EIO, 57},
    {"the sync after the cut", false, Call::syncFile, 2, EIO, 57},
};

TEST_F(RewriteJournalTest, AFailureAtAnyStepLeavesTheFileAsItWasAndNoJournal) {
  for (const FailedStep& step : failedSteps) {
    for (const std::string* bytes : {&shorter, &longer}) {
      SCOPED_TRACE(std::string(step.what) + (bytes == &longer ? ", growing" : ", shrinking"));
      SetUpAgain();
      FailingFileSystem files;
      FailingFileSystem journals;
      (step.ofTheJournal ? journals : files).alsoFail(step.call, step.nth, step.error);
      const Raised raised = rewriteThrough(files, journals, *bytes);
      EXPECT_EQ(raised.number, step.number);
      EXPECT_EQ(raised.cause, step.error);
      expectFile(old);
      nextRun();
      expectFile(old);
      EXPECT_EQ(said, Lines{});
    }
  }
}

// The journal is on disk, synced with its folder, before the first block
// goes over the old bytes, and removed only after the last sync.
TEST_F(RewriteJournalTest, TheJournalIsOnDiskBeforeTheFirstBlockAndGoesAfterTheLastSync) {
  std::vector<std::string> steps;
  FailingFileSystem files;
  FailingFileSystem journals;
  files.beforeCall = [&](Call c) {
    if (c == Call::writeAt || c == Call::cutTo || c == Call::syncFile) {
      steps.push_back(testing::fileExists(journalName) ? "file, journal there"
                                                       : "file, no journal");
    }
  };
  journals.beforeCall = [&](Call c) {
    if (c == Call::syncDirectory) steps.push_back("journal's folder synced");
    if (c == Call::removeFile) steps.push_back("journal removed");
  };
  EXPECT_EQ(rewriteThrough(files, journals, longer).number, 0);
  expectFile(longer);
  EXPECT_EQ(steps, (Lines{"journal's folder synced", "file, journal there", "file, journal there",
                          "file, journal there", "file, journal there", "file, journal there",
                          "file, journal there", "file, journal there", "journal removed",
                          "journal's folder synced"}));
}

TEST_F(RewriteJournalTest, AJournalNotRemovedAfterAWholeRewriteGoesAtTheNextRun) {
  FailingFileSystem files;
  FailingFileSystem journals(Call::removeFile, 1, EIO);
  EXPECT_EQ(rewriteThrough(files, journals, longer).number, 0);
  EXPECT_EQ(dir.entries(), (Lines{journalName, "LINK.TXT", "MSG.TXT"}));
  nextRun();
  expectFile(longer);
  EXPECT_EQ(said, Lines{});
}

// The disk keeps failing: the old bytes cannot be put back, and the journal
// that holds them stays, named; the next run puts them back.
TEST_F(RewriteJournalTest, OldBytesThatCannotBePutBackStayInTheJournalForTheNextRun) {
  for (const std::string* bytes : {&shorter, &longer}) {
    SCOPED_TRACE(bytes == &longer ? "growing" : "shrinking");
    SetUpAgain();
    FailingFileSystem files(Call::writeAt, 2, EIO);
    files.alsoFail(Call::writeAt, 3, EIO);  // the put-back's
    FailingFileSystem journals;
    EXPECT_EQ(rewriteThrough(files, journals, *bytes).number, 57);
    EXPECT_NE(readFile("MSG.TXT"), old);
    EXPECT_EQ(said, Lines{"kept " + journalName + " Input/output error"});
    nextRun();
    expectFile(old);
    EXPECT_EQ(said, (Lines{"kept " + journalName + " Input/output error", "undone"}));
  }
}

// Where the folder takes no new file the journal goes to the state folder,
// made for it, the user's alone.
TEST_F(RewriteJournalTest, WhereTheFolderRefusesAJournalItGoesToTheStateFolder) {
  const testing::TempDir home;
  const std::string state = home.path() + "/state/kelvndr";
  FailingFileSystem files;
  FailingFileSystem journals(Call::createNew, 1, EACCES);
  std::vector<std::string> inState;
  files.beforeCall = [&](Call c) {
    if (c == Call::cutTo) inState = testing::entriesOf(state);
  };
  LineFiles reading(testing::hostAccess());
  reading.openForReading("MSG.TXT", 1);
  FileSnapshot snapshot = reading.closeReading(1);
  struct stat st {};
  ASSERT_EQ(stat("MSG.TXT", &st), 0);
  LineFiles writing(testing::accessThrough(files, &journals, state));
  writing.openForRewriting(std::move(snapshot), 2);
  writing.writeText(2, longer);
  writing.commit(2);
  expectFile(longer);
  EXPECT_EQ(inState, Lines{std::to_string(st.st_ino) + "-MSG.TXT.kelvndr-journal"});
  EXPECT_EQ(testing::entriesOf(state), Lines{});
  struct stat folder {};
  ASSERT_EQ(stat(state.c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 07777, 0700u);
}

TEST_F(RewriteJournalTest, AStateFolderOfAnotherModeIsRefused) {
  const testing::TempDir home;
  const std::string state = home.path() + "/state";
  ASSERT_EQ(mkdir(state.c_str(), 0755), 0);
  FailingFileSystem files;
  FailingFileSystem journals(Call::createNew, 1, EACCES);
  LineFiles reading(testing::hostAccess());
  reading.openForReading("MSG.TXT", 1);
  FileSnapshot snapshot = reading.closeReading(1);
  LineFiles writing(testing::accessThrough(files, &journals, state));
  const Raised raised = raisedBy([&] {
    writing.openForRewriting(std::move(snapshot), 2);
    writing.writeText(2, longer);
    writing.commit(2);
  });
  EXPECT_EQ(raised.number, 75);
  EXPECT_EQ(raised.cause, EPERM);
  expectFile(old);
  EXPECT_EQ(testing::entriesOf(state), Lines{});
}

// --- the next run's judgement of a journal it finds ---------------------------

// A journal of MSG.TXT as it stands, for new bytes `bytes`, as a run killed
// before its first block leaves it.
void leaveJournal(const std::string& bytes) {
  const FileAccess access = testing::hostAccess();
  std::optional<LockedFile> file = openLockedIfThere(access, "MSG.TXT", host::Access::readWrite,
                                                     host::LockKind::exclusive, Opening::writing);
  ASSERT_TRUE(file);
  RewriteJournal journal;
  ASSERT_EQ(journal.make(access, "MSG.TXT", *file, readFile("MSG.TXT"), bytes), 0);
  journal.keep();
}

// The journal's own hash made again, after a field was changed.
void rehash(std::string& journal) {
  const std::size_t pathLength = journal[72];
  const std::size_t headEnd = 80 + pathLength;
  const std::size_t kept = std::min<std::size_t>(oldText().size(), longer.size());
  std::string parts;
  for (const std::string_view part :
       {std::string_view(journal).substr(0, headEnd),
        std::string_view(journal).substr(headEnd, kept),
        std::string_view(journal).substr(headEnd + kept, journal.size() - 8 - headEnd - kept)}) {
    const std::uint64_t h = journalHash(part);
    for (int i = 0; i < 8; ++i) parts += static_cast<char>((h >> (8 * i)) & 0xff);
  }
  const std::uint64_t h = journalHash(parts);
  for (int i = 0; i < 8; ++i)
    journal[journal.size() - 8 + i] = static_cast<char>((h >> (8 * i)) & 0xff);
}

TEST_F(RewriteJournalTest, AJournalThatFailsItsOwnHashIsRemoved) {
  leaveJournal(longer);
  std::string journal = readFile(journalName);
  journal[100] ^= 1;
  writeFile(journalName, journal);
  writeFile("MSG.TXT", longer.substr(0, 131072) + old.substr(131072));
  nextRun();
  expectFile(longer.substr(0, 131072) + old.substr(131072));
  EXPECT_EQ(said, Lines{});
}

TEST_F(RewriteJournalTest, AJournalOfAnotherFileIsLeftAlone) {
  struct Field {
    const char* what;
    std::size_t at;
  };
  for (const Field field :
       {Field{"another file system", 24}, Field{"another inode", 32}, Field{"another birth", 40}}) {
    SCOPED_TRACE(field.what);
    SetUpAgain();
    leaveJournal(longer);
    std::string journal = readFile(journalName);
    journal[field.at] ^= 1;
    rehash(journal);
    writeFile(journalName, journal);
    const std::string spliced = longer.substr(0, 131072) + old.substr(131072);
    writeFile("MSG.TXT", spliced);
    nextRun();
    EXPECT_EQ(readFile("MSG.TXT"), spliced);
    EXPECT_EQ(readFile(journalName), journal);
    EXPECT_EQ(said, Lines{});
  }
}

// Anyone may make a name in a shared folder: a journal that someone else
// could have written is no run's, and puts nothing into the file.
TEST_F(RewriteJournalTest, AJournalSomeoneElseCouldHaveWrittenIsLeftAlone) {
  struct Planted {
    const char* what;
    bool otherOwner;
    mode_t mode;
  };
  for (const Planted planted :
       {Planted{"writable by others", false, 0666}, Planted{"another owner's", true, 0644}}) {
    SCOPED_TRACE(planted.what);
    if (planted.otherOwner && geteuid() != 0) continue;  // only root gives a file away
    SetUpAgain();
    ASSERT_EQ(chmod("MSG.TXT", 0644), 0);
    leaveJournal(longer);
    if (planted.otherOwner) {
      ASSERT_EQ(chown(journalName.c_str(), 1234, 1234), 0);
    }
    ASSERT_EQ(chmod(journalName.c_str(), planted.mode), 0);
    const std::string spliced = longer.substr(0, 131072) + old.substr(131072);
    writeFile("MSG.TXT", spliced);
    nextRun();
    EXPECT_EQ(readFile("MSG.TXT"), spliced);
    EXPECT_EQ(dir.entries(), (Lines{journalName, "LINK.TXT", "MSG.TXT"}));
    EXPECT_EQ(said, Lines{});
  }
}

TEST_F(RewriteJournalTest, AFileHalfRewrittenIsPutBackAndAStampSeesItAsItWas) {
  leaveJournal(longer);
  writeFile("MSG.TXT", longer.substr(0, 2 * 131072) + old.substr(2 * 131072));
  Append append(withNotices(testing::hostAccess()), "MSG.TXT", nullptr);
  append.rollback();
  expectFile(old);
  EXPECT_EQ(said, Lines{"undone"});
}

TEST_F(RewriteJournalTest, AFileWrittenSinceLeavesBothAndGives75) {
  leaveJournal(longer);
  writeFile("MSG.TXT", "written since\r\n");
  const Raised raised = raisedBy([] { nextRun(); });
  EXPECT_EQ(raised.number, 75);
  EXPECT_EQ(readFile("MSG.TXT"), "written since\r\n");
  EXPECT_EQ(dir.entries(), (Lines{journalName, "LINK.TXT", "MSG.TXT"}));
  EXPECT_EQ(said, Lines{"left " + journalName});
}

}  // namespace
}  // namespace kelvndr
