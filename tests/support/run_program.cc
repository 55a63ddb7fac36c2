#include "run_program.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace kelvndr::testing {

namespace {

// Whether the run's environment is given `name`.
bool sets(const RunOptions& options, const std::string& name) {
  return std::any_of(options.extraEnv.begin(), options.extraEnv.end(),
                     [&](const std::string& s) { return s.starts_with(name + "="); });
}

}  // namespace

// A home of the run's own, which its user owns: the program's state (the
// journals of rewrites in place that a folder does not take) never goes to
// the tester's, and is removed with it.
class RunHome {
 public:
  explicit RunHome(const RunOptions& options) {
    if (sets(options, "HOME") && sets(options, "XDG_STATE_HOME")) return;
    chmod(top_.path().c_str(), 0755);
    path_ = top_.file("home");
    mkdir(path_.c_str(), 0700);
    if (options.userId >= 0) {
      chown(path_.c_str(), static_cast<uid_t>(options.userId), static_cast<gid_t>(options.userId));
    }
  }
  // In the child: HOME and XDG_STATE_HOME there, where the test gives none.
  void enter(const RunOptions& options) const {
    if (path_.empty()) return;
    if (!sets(options, "HOME")) setenv("HOME", path_.c_str(), 1);
    if (!sets(options, "XDG_STATE_HOME")) {
      setenv("XDG_STATE_HOME", (path_ + "/.local/state").c_str(), 1);
    }
  }

 private:
  TempDir top_;
  std::string path_;
};

namespace {

// In the child: runs the program with standard input and output in place.
[[noreturn]] void execProgram(const RunOptions& options, const RunHome& home) {
  home.enter(options);
  // As from a shell: no signal ignored or blocked that the test (or whatever
  // started the tests, nohup say) had ignored or blocked.
  for (const int s : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGXFSZ}) signal(s, SIG_DFL);
  for (const int s : options.ignoredSignals) signal(s, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
  if (options.userId >= 0) {
    const auto id = static_cast<uid_t>(options.userId);
    if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0) _exit(126);
  }
  if (options.fileSizeLimit >= 0) {
    const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                       static_cast<rlim_t>(options.fileSizeLimit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
  }
  for (const std::string& setting : options.extraEnv) putenv(strdup(setting.c_str()));
  std::vector<char*> argv;
  const std::string program = options.program.empty() ? programPath() : options.program;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : options.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  for (const int fd : options.closedDescriptors) close(fd);
  execv(program.c_str(), argv.data());
  _exit(127);
}

int exitStatusOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

long millisecondsSince(const timespec& start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The nanosecond part may be negative and still comes out right: from 1.9 s to 2.1 s gives 1000
  // - 800 = 200.
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// Waits for the child's end; kills it when the time runs out. A pidfd
// becomes readable the moment the child ends, so no run waits longer than
// it takes.
int waitWithTimeout(pid_t child, int timeoutSeconds) {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  // Gives -1 where the kernel has no such call. The loop then polls no descriptor and just sleeps
  // up to 5 ms between looks at the child.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  int status = 0;
  while (waitpid(child, &status, WNOHANG) != child) {
    const long left = timeoutSeconds * 1000L - millisecondsSince(start);
    if (left <= 0) {
      kill(child, SIGKILL);
      // SIGKILL cannot be caught, so this wait without a limit is short. It also fills in the
      // status that tells of the kill.
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    pollfd ended{pidfd, POLLIN, 0};
    poll(&ended, pidfd >= 0 ? 1 : 0, static_cast<int>(std::min(left, pidfd >= 0 ? 1000L : 5L)));
  }
  if (pidfd >= 0) close(pidfd);
  return status;
}

}  // namespace

std::string programPath() {
  return KELVNDR_BINARY;
}

ProgramRun runKelvndr(const RunOptions& options) {
  TempDir io;
  const RunHome home(options);
  const std::string inPath = io.file("stdin");
  const std::string outPath = io.file("stdout");
  const std::string errorPath = io.file("stderr");
  writeFile(inPath, options.input);

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int in = open(inPath.c_str(), O_RDONLY);
    int out = options.outputFd;
    if (out < 0) {
      out = options.outputPath.empty() ? open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                       : open(options.outputPath.c_str(), O_WRONLY);
    }
    const int errors = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || errors < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
        dup2(errors, 2) < 0) {
      _exit(126);
    }
    execProgram(options, home);
  }
  const int status = waitWithTimeout(child, options.timeoutSeconds);
  ProgramRun run;
  if (fileExists(outPath)) run.output = readFile(outPath);
  if (fileExists(errorPath)) run.errors = readFile(errorPath);
  run.exitStatus = exitStatusOf(status);
  return run;
}

ProgramRun runOnReply(const TempDir& dir, const std::string& bytes) {
  writeFile(dir.file("reply.eml"), bytes);
  return runKelvndr({.args = {"reply.eml"}, .input = "\r", .directory = dir.path()});
}

RunningProgram::RunningProgram(const RunOptions& options)
    : home_(std::make_shared<RunHome>(options)) {
  int in[2];
  int out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    const int output =
        options.outputPath.empty() ? out[1] : open(options.outputPath.c_str(), O_WRONLY);
    if (output < 0 || dup2(in[0], 0) < 0 || dup2(output, 1) < 0) _exit(126);
    if (!options.errorPath.empty()) {
      const int errors = open(options.errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (errors < 0 || dup2(errors, 2) < 0) _exit(126);
    }
    execProgram(options, *home_);
  }
  close(in[0]);
  close(out[1]);
  input_ = in[1];
  output_fd_ = out[0];
  // The test must not die of a program that stopped reading its input.
  signal(SIGPIPE, SIG_IGN);
  sendInput(options.input);
}

void RunningProgram::sendInput(const std::string& bytes) {
  std::size_t done = 0;
  while (input_ >= 0 && done < bytes.size()) {
    const ssize_t n = write(input_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A program that has closed its input ends the sending quietly; the rest of the bytes is
    // dropped.
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

RunningProgram::~RunningProgram() {
  if (input_ >= 0) close(input_);
  if (output_fd_ >= 0) close(output_fd_);
  // finish sets pid_ to -1 after reaping, so a number the system may have given to another process
  // is not killed here.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

// Reads what is there within the time; false at the end of the output.
bool RunningProgram::readSome(int timeoutMilliseconds) {
  if (output_fd_ < 0) return false;
  pollfd p{output_fd_, POLLIN, 0};
  const int ready = poll(&p, 1, timeoutMilliseconds);
  // True also for a timeout: it means only that more may come, so callers keep their own deadline.
  if (ready <= 0) return true;
  char block[4096];
  const ssize_t n = read(output_fd_, block, sizeof block);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) {
    close(output_fd_);
    // Later calls return false at once instead of reading a closed descriptor.
    output_fd_ = -1;
    return false;
  }
  output_.append(block, static_cast<std::size_t>(n));
  return true;
}

bool RunningProgram::waitForOutput(const std::string& text, int timeoutSeconds) {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  // Searches the whole output from its start, so a text that has already appeared is found without
  // waiting, even a second time.
  while (output_.find(text) == std::string::npos) {
    const long left = timeoutSeconds * 1000L - millisecondsSince(start);
    if (left <= 0 || !readSome(static_cast<int>(std::min(left, 1000L)))) {
      return output_.find(text) != std::string::npos;
    }
  }
  return true;
}

void RunningProgram::sendSignal(int signal) {
  kill(pid_, signal);
}

ProgramRun RunningProgram::finish(int timeoutSeconds) {
  if (input_ >= 0) {
    close(input_);
    input_ = -1;
  }
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  // Reading comes before waiting, because a program blocked on a full pipe cannot end. Both loops
  // share one deadline.
  while (millisecondsSince(start) < timeoutSeconds * 1000L && readSome(1000)) {
  }
  int status = 0;
  bool ended = false;
  // The output may be closed a little before the process ends, so its end is looked for every 20
  // ms.
  while (!ended && millisecondsSince(start) < timeoutSeconds * 1000L) {
    ended = waitpid(pid_, &status, WNOHANG) == pid_;
    if (!ended) poll(nullptr, 0, 20);
  }
  if (!ended) {
    // Not ended in time: stopped here, and the status tells of the kill.
    kill(pid_, SIGKILL);
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
  // Holds the output read by earlier waits too; errors stays empty.
  return ProgramRun{output_, exitStatusOf(status)};
}

}  // namespace kelvndr::testing
