// Runs the built kelvndr on real files, for the end-to-end tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "test_files.h"

namespace kelvndr::testing {

class RunHome;

struct ProgramRun {
  std::string output;    // every byte written to standard output
  int exitStatus;        // the exit status, or 128 + the signal that ended it
  std::string errors{};  // every byte written to standard error
};

struct RunOptions {
  std::vector<std::string> args{};
  std::string input{};                  // standard input, from a file holding these bytes
  std::string directory{};              // where it runs; empty: the test's own
  std::vector<std::string> extraEnv{};  // NAME=value, added to the environment
  // Standard output: when outputPath is set, that file or device (the run's
  // output is then empty); when outputFd is 0 or more, that descriptor.
  std::string outputPath{};
  int outputFd = -1;
  // When 0 or more, the program runs as this user (and its group).
  int userId = -1;
  // The binary to run, when not programPath() (a copy that user can reach).
  std::string program{};
  // When 0 or more, the largest file the program may write (RLIMIT_FSIZE).
  long fileSizeLimit = -1;
  // Standard descriptors (0, 1, 2) closed when the program starts.
  std::vector<int> closedDescriptors{};
  // A run still going after this long is killed; its status then tells of
  // SIGKILL (128 + 9).
  int timeoutSeconds = 120;
  // For a RunningProgram: when set, standard error goes to this file.
  std::string errorPath{};
  // Signals the program starts with ignored, as nohup or a script's `&`
  // starts one.
  std::vector<int> ignoredSignals{};
};

// The path of the binary under test.
std::string programPath();

// Runs the program to its end, or until the time runs out. Where the test
// sets no HOME and XDG_STATE_HOME (extraEnv), the run has a home of its own,
// which the run's user owns, removed after it.
ProgramRun runKelvndr(const RunOptions& options);

// The program run on `bytes` saved as reply.eml in `dir`, its question
// answered with Enter.
ProgramRun runOnReply(const TempDir& dir, const std::string& bytes);

// A run that the test talks to while it goes on: standard input and output
// are pipes. Output is read only while the test waits for it, so a program
// that writes more than a pipe holds stops until the test reads again.
class RunningProgram {
 public:
  // Starts kelvndr with options.args in options.directory; options.input is
  // written to its standard input, which stays open until finish(). Its
  // output goes to options.outputPath when that is set.
  explicit RunningProgram(const RunOptions& options);
  ~RunningProgram();  // kills and reaps a program still running
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Reads output until it holds `text` (true), the program closes its
  // output, or the time runs out (false).
  bool waitForOutput(const std::string& text, int timeoutSeconds = 120);
  void sendInput(const std::string& bytes);
  void sendSignal(int signal);
  // Closes standard input, reads the rest of the output and waits for the
  // end; kills the program when it has not ended in time.
  ProgramRun finish(int timeoutSeconds = 120);
  const std::string& output() const { return output_; }

 private:
  int pid_ = -1;
  int input_ = -1;
  int output_fd_ = -1;
  std::string output_;
  std::shared_ptr<RunHome> home_;
  bool readSome(int timeoutMilliseconds);
};

}  // namespace kelvndr::testing
