// Runs a program on a real pseudo-terminal, for the terminal tests.
//
// The program runs as the foreground process group of a new session whose
// leader is a small stand-in for a shell, as under a real login: job control
// signals (SIGTSTP) stop it, and it owns the terminal. The test keeps the
// terminal's master side and a descriptor of its slave side, so it can type,
// read what is shown and look at the terminal's settings at any time.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <string_view>
#include <vector>

namespace kelvndr::testing {

struct PtyOptions {
  std::vector<std::string> args{};
  std::string directory{};  // where it runs; empty: the test's own
  // NAME=value set in the environment, a bare NAME removed from it. Applied
  // after TERM=xterm and LC_ALL=C.UTF-8, which every session starts with.
  std::vector<std::string> extraEnv{};
  // Bytes typed on the terminal before the program starts.
  std::string typedAhead{};
  // When set, standard output goes to this file (created or emptied), and
  // only standard input and standard error are the terminal.
  std::string stdoutPath{};
  // Signals the program starts with ignored, as nohup or a script's `&`
  // starts one.
  std::vector<int> ignoredSignals{};
};

class PtySession {
 public:
  PtySession(const std::string& program, const PtyOptions& options);
  ~PtySession();  // kills the program if it still runs
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Types bytes on the terminal, in one write.
  void type(std::string_view bytes);

  // Reads what the terminal shows until `text` appears after the end of the
  // text found by the previous call (so waiting twice for the same text
  // waits for its second appearance). False after `timeoutMs`.
  bool waitForOutput(std::string_view text, int timeoutMs = 30000);

  // Everything shown so far.
  const std::string& output() const { return output_; }

  void sendSignal(int sig);

  // The exit status, 128 + the signal that ended it, or -1 after `timeoutMs`.
  int waitForExit(int timeoutMs = 30000);

  // Waits until the program is stopped (or running again); false on timeout.
  bool waitUntilStopped(bool stopped, int timeoutMs = 30000);

  // How many bytes typed on the terminal no program has read yet.
  int unreadInput() const;
  // The terminal's settings now, and as they were before the program started.
  termios settings() const;
  const termios& settingsAtStart() const { return atStart_; }

  pid_t pid() const { return program_; }

 private:
  void readAvailable(int timeoutMs);

  int master_ = -1;
  int slave_ = -1;
  pid_t leader_ = -1;
  pid_t program_ = -1;
  int exitStatus_ = -1;
  termios atStart_{};
  std::string output_;
  std::size_t searchFrom_ = 0;
};

// True when every flag, control character and speed is the same.
bool sameSettings(const termios& a, const termios& b);

}  // namespace kelvndr::testing
