// A rewrite in place killed at any of its steps: the journal it left puts
// the file back at the next run, every name of it alike, and the folder
// holds its names alone again. A journal of a file written since stays,
// and is named (75); a rewrite with no place for a journal is refused (75)
// with nothing changed. Real processes on real files, the run ended by a
// real SIGKILL at a chosen call (support/stopping_main.cc).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fault_support.h"

namespace kelvndr::testing {
namespace {

const std::string journalName = ".MSG.TXT.kelvndr-journal";
const std::string undoneLine =
    "kelvndr: MSG.TXT: an interrupted rewrite was undone; the file is as it was before it\n";

// A message of three blocks and a little, whose quoted form is longer.
std::string longMessage() {
  return message(4000, 70);
}

// The home and state folder of the runs, which the run's user owns.
class StateHome {
 public:
  explicit StateHome(uid_t user) {
    chmod(top_.path().c_str(), 0755);
    mkdir(home().c_str(), 0700);
    chown(home().c_str(), user, user);
  }
  std::string home() const { return top_.file("home"); }
  std::string journals() const { return home() + "/state/kelvndr"; }
  std::vector<std::string> env() const {
    return {"HOME=" + home(), "XDG_STATE_HOME=" + home() + "/state"};
  }

 private:
  TempDir top_;
};

// The program that ends itself at a call, copied where `user` may run it.
std::string endingProgramIn(const std::string& dir) {
  const std::string copy = dir + "/kelvndr-ending";
  writeFile(copy, readFile(KELVNDR_ENDING_BINARY));
  chmod(copy.c_str(), 0755);
  return copy;
}

enum class Place { twoLinks, spoolFolder };

struct KillPoint {
  const char* name;
  const char* endAt;  // KELVNDR_END_AT
  int status;         // of the run ended there
  bool journalLeft;   // after it
  bool quotedAfter;   // the file whole as the quotation after the next run, else as it was
  bool undoneSaid;    // the next run says it undid the rewrite
};

// The journal's writes are the first three: its head, the old bytes, the
// hashes; the file's blocks follow.
const KillPoint killPoints[] = {
    {"BeforeTheJournalsFolderIsSynced", "syncDirectory 1 KILL", 137, true, false, true},
    {"BeforeTheFirstBlock", "writeAt 4 KILL", 137, true, false, true},
    {"AfterTheFirstBlock", "writeAt 5 KILL", 137, true, false, true},
    {"AfterTheSecondBlock", "writeAt 6 KILL", 137, true, false, true},
    {"BeforeTheCut", "cutTo 1 KILL", 137, true, true, false},
    {"BeforeTheJournalGoes", "removeFile 1 KILL", 137, true, true, false},
    // A caught signal puts the old bytes back itself and removes the
    // journal.
    {"TermDuringTheWriting", "writeAt 5 TERM", 143, false, false, false},
};

struct KillCase {
  std::string name;
  Place place;
  KillPoint point;
};
void PrintTo(const KillCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<KillCase> killCases() {
  std::vector<KillCase> cases;
  for (const KillPoint& p : killPoints) {
    cases.push_back({std::string("TwoLinks") + p.name, Place::twoLinks, p});
    cases.push_back({std::string("SpoolFolder") + p.name, Place::spoolFolder, p});
  }
  return cases;
}

class KilledInPlace : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledInPlace, TheNextRunFindsTheFileAsItWasOrWhole) {
  const KillCase& c = GetParam();
  const bool asNobody = c.place == Place::spoolFolder;
  if (asNobody && !isRoot()) GTEST_SKIP() << "needs root to run the program as another user";
  const uid_t user = asNobody ? nobody : geteuid();
  TempDir top;
  chmod(top.path().c_str(), 0755);
  const std::string folder = top.file("msgs");
  // A spool folder the user may not write in; else the user's own.
  mkdir(folder.c_str(), 0755);
  const std::string path = folder + "/MSG.TXT";
  const std::string old = longMessage();
  writeFile(path, old);
  chown(path.c_str(), user, user);
  std::vector<std::string> names = {"MSG.TXT"};
  if (c.place == Place::twoLinks) {
    ASSERT_EQ(link(path.c_str(), (folder + "/LINK.TXT").c_str()), 0);
    names = {"LINK.TXT", "MSG.TXT"};
  }
  const StateHome state(user);
  const std::string program = endingProgramIn(top.path());
  std::vector<std::string> env = state.env();
  env.push_back(std::string("KELVNDR_END_AT=") + c.point.endAt);
  const int userId = asNobody ? static_cast<int>(nobody) : -1;

  const ProgramRun killed = runKelvndr({.args = {"MSG.TXT"},
                                        .input = "\r",
                                        .directory = folder,
                                        .extraEnv = env,
                                        .userId = userId,
                                        .program = program});
  ASSERT_EQ(killed.exitStatus, c.point.status) << killed.output << killed.errors;
  // Beside the file where its folder takes one, else in the state folder.
  const bool journalThere =
      asNobody ? entriesOf(state.journals()).size() == 1 : fileExists(folder + "/" + journalName);
  EXPECT_EQ(journalThere, c.point.journalLeft);

  const ProgramRun next = runKelvndr({.args = {"MSG.TXT"},
                                      .input = "\x1b",
                                      .directory = folder,
                                      .extraEnv = state.env(),
                                      .userId = userId,
                                      .program = programCopyIn(top.path())});
  const std::string expected = c.point.quotedAfter ? quotedForm(old) : old;
  EXPECT_EQ(readFile(path), expected);
  if (c.place == Place::twoLinks) {
    EXPECT_EQ(readFile(folder + "/LINK.TXT"), expected);
  }
  EXPECT_EQ(entriesOf(folder), names);
  EXPECT_EQ(entriesOf(state.journals()), std::vector<std::string>{});
  if (!c.point.quotedAfter) {
    EXPECT_EQ(next.exitStatus, 0) << next.output << next.errors;
  }
  EXPECT_EQ(next.errors, c.point.undoneSaid ? undoneLine : "");
}

INSTANTIATE_TEST_SUITE_P(Points, KilledInPlace, ::testing::ValuesIn(killCases()), CaseName());

// Killed with its journal on disk, then the file written by another
// program: the journal is not the file's old text any more, nor its new.
TEST(KilledInPlace, AJournalOfAFileWrittenSinceIsLeftAndNamed) {
  TempDir dir;
  const std::string path = dir.file("MSG.TXT");
  writeFile(path, longMessage());
  ASSERT_EQ(link(path.c_str(), dir.file("LINK.TXT").c_str()), 0);
  const StateHome state(geteuid());
  std::vector<std::string> env = state.env();
  env.push_back("KELVNDR_END_AT=writeAt 5 KILL");
  const ProgramRun killed = runKelvndr({.args = {"MSG.TXT"},
                                        .input = "\r",
                                        .directory = dir.path(),
                                        .extraEnv = env,
                                        .program = KELVNDR_ENDING_BINARY});
  ASSERT_EQ(killed.exitStatus, 137);
  const std::string journal = readFile(dir.file(journalName));
  const std::string written = messageFile({"Another program's text"});
  writeFile(path, written);

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"MSG.TXT"}, std::vector<std::string>{"MSG.TXT", "+ME"}}) {
    const ProgramRun run =
        runKelvndr({.args = args, .input = "\r", .directory = dir.path(), .extraEnv = state.env()});
    EXPECT_EQ(run.exitStatus, 75) << run.output;
    EXPECT_EQ(run.errors, "kelvndr: MSG.TXT: an interrupted rewrite left the old text in " +
                              journalName + "; remove it to go on (error 75)\n");
    EXPECT_EQ(readFile(path), written);
    EXPECT_EQ(readFile(dir.file(journalName)), journal);
  }
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{journalName, "LINK.TXT", "MSG.TXT"}));
}

// The folder takes no new file from the user, and the state folder cannot
// be made: the file of two links is not rewritten at all.
TEST(KilledInPlace, WithNoPlaceForAJournalTheRewriteIsRefused) {
  if (!isRoot()) GTEST_SKIP() << "needs root to run the program as another user";
  TempDir top;
  chmod(top.path().c_str(), 0755);
  const std::string folder = top.file("msgs");
  mkdir(folder.c_str(), 0755);
  const std::string readOnly = top.file("readonly");
  mkdir(readOnly.c_str(), 0755);
  const std::string path = folder + "/MSG.TXT";
  const std::string old = longMessage();
  writeFile(path, old);
  chown(path.c_str(), nobody, nobody);
  ASSERT_EQ(link(path.c_str(), (folder + "/LINK.TXT").c_str()), 0);
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);

  const ProgramRun run =
      runKelvndr({.args = {"MSG.TXT"},
                  .input = "\r",
                  .directory = folder,
                  .extraEnv = {"HOME=" + readOnly, "XDG_STATE_HOME=" + readOnly + "/state"},
                  .userId = static_cast<int>(nobody),
                  .program = programCopyIn(top.path())});
  EXPECT_EQ(run.exitStatus, 75) << run.output;
  EXPECT_EQ(run.errors, "kelvndr: MSG.TXT: Permission denied (error 75)\n");
  EXPECT_EQ(readFile(path), old);
  EXPECT_EQ(readFile(folder + "/LINK.TXT"), old);
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(entriesOf(folder), (std::vector<std::string>{"LINK.TXT", "MSG.TXT"}));
  EXPECT_EQ(entriesOf(readOnly), std::vector<std::string>{});
}

}  // namespace
}  // namespace kelvndr::testing
