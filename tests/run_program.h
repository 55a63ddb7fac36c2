// Runs the built kelvndr on real files, for the end-to-end tests.
#pragma once

#include <string>
#include <vector>

namespace kelvndr::testing {

// A fresh directory under TMPDIR, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // The names of the entries in the directory, sorted.
  std::vector<std::string> entries() const;

 private:
  std::string path_;
};

struct ProgramRun {
  std::string output;  // every byte written to standard output
  int exitStatus;      // the exit status, or 128 + the signal that ended it
};

struct RunOptions {
  std::vector<std::string> args{};
  std::string input{};                // standard input, from a file holding these bytes
  std::string directory{};            // where it runs; empty: the test's own
  std::vector<std::string> extraEnv{};  // NAME=value, added to the environment
};

// The path of the binary under test.
std::string programPath();

ProgramRun runKelvndr(const RunOptions& options);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

}  // namespace kelvndr::testing
