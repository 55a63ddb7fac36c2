/*
 * Two forks set a run up: the first child becomes a session leader with the slave side as
 * controlling terminal, and its own child becomes the program. Only the leader can wait for the
 * program, so it sends the pid back through a pipe and later exits with the program's status as
 * its own. The waiting calls then poll the master side in short steps and gather what is shown in
 * output_, which also keeps a busy program from blocking on a full terminal.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace kelvndr::testing {

namespace {

// Monotonic, so a change of the system clock cannot move a deadline.
long long nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

void sleepMs(int ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

std::vector<std::string> environmentFor(const PtyOptions& options) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  auto apply = [&env](const std::string& setting) {
    const std::size_t eq = setting.find('=');
    const std::string name = setting.substr(0, eq);
    // The equals sign is part of the comparison: setting TERM compares the five characters "TERM="
    // and leaves TERMINFO alone. Erasing first means that a later setting replaces an earlier one.
    std::erase_if(
        env, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
    if (eq != std::string::npos) env.push_back(setting);
  };
  apply("TERM=xterm");
  apply("LC_ALL=C.UTF-8");
  for (const std::string& setting : options.extraEnv) apply(setting);
  return env;
}

// In the program's process, after fork: its own process group in the
// foreground of the terminal, the terminal as its standard streams.
[[noreturn]] void startProgram(const std::string& program, const PtyOptions& options,
                               const std::vector<std::string>& env, int slave) {
  setpgid(0, 0);
  // A process outside the foreground group that calls tcsetpgrp is sent SIGTTOU, which would stop
  // it here before the program starts.
  signal(SIGTTOU, SIG_IGN);
  tcsetpgrp(slave, getpid());
  // Ignored signals stay ignored across execve, so what the test process ignores is undone before
  // the requested ones are set.
  for (int sig : {SIGTTOU, SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGHUP, SIGTERM, SIGCONT}) {
    signal(sig, SIG_DFL);
  }
  for (const int sig : options.ignoredSignals) signal(sig, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
  if (slave > 2) close(slave);
  if (!options.stdoutPath.empty()) {
    const int out = open(options.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || dup2(out, 1) < 0) _exit(126);
    close(out);
  }
  // Comes after stdoutPath is opened, so a relative path there is taken from the test's directory,
  // not from this one.
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : options.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  execve(program.c_str(), argv.data(), envp.data());
  _exit(127);
}

}  // namespace

PtySession::PtySession(const std::string& program, const PtyOptions& options) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
    throw std::runtime_error("openpty failed");
  // Keeps the program from inheriting the master side through execve.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  tcgetattr(slave_, &atStart_);
  if (!options.typedAhead.empty()) type(options.typedAhead);
  const std::vector<std::string> env = environmentFor(options);

  int pidPipe[2];
  if (pipe2(pidPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  leader_ = fork();
  if (leader_ < 0) throw std::runtime_error("fork failed");
  if (leader_ == 0) {
    // The session leader: owns the terminal, starts the program in the
    // foreground and reports how it ended.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    const pid_t child = fork();
    if (child == 0) startProgram(program, options, env, slave_);
    // Parent and child both set the group, so it exists whichever runs first, and before the pid
    // is reported.
    if (child > 0) setpgid(child, child);
    (void)!write(pidPipe[1], &child, sizeof child);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    // A program killed by signal 9 makes the leader exit normally with 137, which waitForExit then
    // reads as a plain exit status.
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  // With this copy open, the read below would never see the end of the pipe if the leader died
  // without writing.
  close(pidPipe[1]);
  if (read(pidPipe[0], &program_, sizeof program_) != sizeof program_ || program_ <= 0) {
    close(pidPipe[0]);
    throw std::runtime_error("the program did not start");
  }
  close(pidPipe[0]);
}

PtySession::~PtySession() {
  // Killing the program is enough: the leader's wait then returns, it exits, and waitForExit reaps
  // it.
  if (exitStatus_ < 0 && program_ > 0) {
    kill(program_, SIGKILL);
    waitForExit(5000);
  }
  close(master_);
  close(slave_);
}

void PtySession::type(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("writing to the terminal failed");
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Makes at most one read of up to 4096 bytes; a timeout, an error and no data all leave output_ as
// it was.
void PtySession::readAvailable(int timeoutMs) {
  pollfd in{master_, POLLIN, 0};
  if (poll(&in, 1, timeoutMs) <= 0) return;
  char buffer[4096];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
}

bool PtySession::waitForOutput(std::string_view text, int timeoutMs) {
  const long long deadline = nowMs() + timeoutMs;
  for (;;) {
    const std::size_t at = output_.find(text, searchFrom_);
    if (at != std::string::npos) {
      // With "ab> ab> " shown, waiting for "> " matches at 2 and moves the start to 4, so the next
      // wait matches at 6. A timeout leaves the start where it was.
      searchFrom_ = at + text.size();
      return true;
    }
    const long long left = deadline - nowMs();
    if (left <= 0) return false;
    readAvailable(static_cast<int>(left < 50 ? left : 50));
  }
}

void PtySession::sendSignal(int sig) {
  kill(program_, sig);
}

int PtySession::waitForExit(int timeoutMs) {
  // The leader can be reaped only once, so later calls answer from the stored status.
  if (exitStatus_ >= 0) return exitStatus_;
  const long long deadline = nowMs() + timeoutMs;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(leader_, &status, WNOHANG);
    if (done == leader_) {
      exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (nowMs() >= deadline) return -1;
    readAvailable(20);
  }
  // What the program wrote last is still in the terminal.
  for (std::size_t before = ~std::size_t{0}; before != output_.size();) {
    // Each pass takes one block; the first that adds nothing ends the loop.
    before = output_.size();
    readAvailable(0);
  }
  return exitStatus_;
}

bool PtySession::waitUntilStopped(bool stopped, int timeoutMs) {
  const long long deadline = nowMs() + timeoutMs;
  const std::string statPath = "/proc/" + std::to_string(program_) + "/stat";
  for (;;) {
    std::ifstream stat(statPath);
    std::stringstream text;
    text << stat.rdbuf();
    const std::string line = text.str();
    // The name in parentheses may itself hold a parenthesis or spaces, so the last one counts: in
    // "42 (a) b) T" it is at 8 and the state at 10.
    const std::size_t close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size()) {
      const char state = line[close + 2];
      // Waiting for a running program accepts any state but T, sleeping included.
      if ((state == 'T') == stopped) return true;
    }
    if (nowMs() >= deadline) return false;
    readAvailable(0);
    sleepMs(10);
  }
}

int PtySession::unreadInput() const {
  int queued = 0;
  return ioctl(slave_, FIONREAD, &queued) == 0 ? queued : -1;
}

termios PtySession::settings() const {
  termios t{};
  tcgetattr(slave_, &t);
  return t;
}

bool sameSettings(const termios& a, const termios& b) {
  // Fields are compared one by one because padding in the structure could differ between equal
  // settings.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

}  // namespace kelvndr::testing
