// Programs that lock by fcntl or lockf (delivery agents, Python, Samba)
// take turns with kelvndr as two of its runs do: it waits for their lock,
// saying so, and goes on once it is let go; while it reads or rewrites a
// file their non-blocking lock on it is refused. Real processes started
// together, on real files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "expected_texts.h"
#include "held_process.h"
#include "message_runs.h"
#include "pty_session.h"
#include "run_program.h"

namespace kelvndr::testing {
namespace {

const std::string program = KELVNDR_BINARY;

// Python's lockf on the file, exclusive, held until release(): a process
// of its own, as another program is.
class PythonLock : public HeldProcess {
 public:
  explicit PythonLock(const std::string& path) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(ready[1], 1);
      close(ready[0]);
      execlp("python3", "python3", "-c",
             "import fcntl, os, sys, time\n"
             "f = open(sys.argv[1], 'r+')\n"
             "fcntl.lockf(f, fcntl.LOCK_EX)\n"
             "os.write(1, b'locked\\n')\n"
             "time.sleep(600)\n",
             path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    // The whole line in one write, read whole: a pipe closed before its
    // last byte would end the holder (and its lock) with EPIPE.
    char said[8] = {};
    EXPECT_EQ(read(ready[0], said, 7), 7);
    EXPECT_EQ(std::string(said), "locked\n");
    close(ready[0]);
  }
};

// Whether another process's non-blocking classic lock on the whole file is
// refused: by fcntl(F_SETLK) in C, or by Python's lockf.
enum class Probe { fcntlSetLk, pythonLockf };

bool otherLockRefused(const std::string& path, Probe probe) {
  const pid_t child = fork();
  if (child == 0) {
    if (probe == Probe::pythonLockf) {
      execlp("python3", "python3", "-c",
             "import fcntl, sys\n"
             "f = open(sys.argv[1], 'r+')\n"
             "try:\n"
             "    fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)\n"
             "except OSError:\n"
             "    sys.exit(3)\n",
             path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    const int fd = open(path.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fd < 0) _exit(127);
    _exit(fcntl(fd, F_SETLK, &lock) == 0 ? 0 : 3);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 127) << "the probe did not run";
  return WIFEXITED(status) && WEXITSTATUS(status) == 3;
}

std::vector<std::string> privateHome(const TempDir& home) {
  return {"HOME=" + home.path(), "XDG_STATE_HOME=" + home.path() + "/state"};
}

TEST(RecordLocks, AStampWaitsWithItsWordForAnFcntlLockAndGoesOn) {
  TempDir dir;
  const TempDir home;
  writeFile(dir.file("REPLY.MSG"), "text\r\n");
  PythonLock other(dir.file("REPLY.MSG"));
  PtySession session(
      program,
      {.args = {"REPLY.MSG", "+ME"}, .directory = dir.path(), .extraEnv = privateHome(home)});
  ASSERT_TRUE(session.waitForOutput("Waiting For REPLY.MSG (Another Program Has It)\r\n"))
      << session.output();
  EXPECT_EQ(readFile(dir.file("REPLY.MSG")), "text\r\n");
  other.release();
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_NE(readFile(dir.file("REPLY.MSG")).find(" Written by ME on "), std::string::npos);
}

TEST(RecordLocks, AQuoteWaitsWithItsWordForAnFcntlLockAndGoesOn) {
  TempDir dir;
  const TempDir home;
  writeFile(dir.file("MSG.TXT"), crLfMessage());
  PythonLock other(dir.file("MSG.TXT"));
  PtySession session(program,
                     {.args = {"MSG.TXT"}, .directory = dir.path(), .extraEnv = privateHome(home)});
  ASSERT_TRUE(session.waitForOutput("Waiting For MSG.TXT (Another Program Has It)\r\n"))
      << session.output();
  other.release();
  ASSERT_TRUE(session.waitForOutput(question)) << session.output();
  session.type("\r");
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(readFile(dir.file("MSG.TXT")), quotedForm(crLfMessage()));
}

// The run stops itself while it holds the lock (support/stopping_main.cc):
// while it reads the file, and while it writes the new one.
TEST(RecordLocks, WhileKelvndrReadsOrRewritesAnotherProgramsFcntlLockIsRefused) {
  struct Moment {
    const char* what;
    const char* endAt;
  };
  for (const Moment moment :
       {Moment{"reading", "readAt 1 STOP"}, Moment{"rewriting", "writeAt 1 STOP"}}) {
    for (const Probe probe : {Probe::fcntlSetLk, Probe::pythonLockf}) {
      SCOPED_TRACE(std::string(moment.what) +
                   (probe == Probe::pythonLockf ? ", lockf" : ", F_SETLK"));
      TempDir dir;
      const TempDir home;
      writeFile(dir.file("MSG.TXT"), crLfMessage());
      std::vector<std::string> env = privateHome(home);
      env.push_back(std::string("KELVNDR_END_AT=") + moment.endAt);
      PtySession session(KELVNDR_ENDING_BINARY,
                         {.args = {"MSG.TXT"}, .directory = dir.path(), .extraEnv = env});
      const bool rewriting = std::string(moment.what) == "rewriting";
      if (rewriting) {
        ASSERT_TRUE(session.waitForOutput(question)) << session.output();
        session.type("\r");
      }
      ASSERT_TRUE(session.waitUntilStopped(true));
      EXPECT_TRUE(otherLockRefused(dir.file("MSG.TXT"), probe));
      session.sendSignal(SIGCONT);
      if (!rewriting) {
        ASSERT_TRUE(session.waitForOutput(question)) << session.output();
        session.type("\r");
      }
      EXPECT_EQ(session.waitForExit(), 0);
      EXPECT_EQ(readFile(dir.file("MSG.TXT")), quotedForm(crLfMessage()));
      EXPECT_FALSE(otherLockRefused(dir.file("MSG.TXT"), probe));
    }
  }
}

}  // namespace
}  // namespace kelvndr::testing
