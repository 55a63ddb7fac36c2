// Real files for the tests: fresh directories removed afterwards, and
// byte-exact reading and writing.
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
  // The names of the entries in the directory, or in one of its
  // directories, sorted.
  std::vector<std::string> entries(const std::string& sub = "") const;

 private:
  std::string path_;
};

// A fresh directory that is the current directory while it lives.
class ScratchDir : public TempDir {
 public:
  ScratchDir();
  ~ScratchDir();

 private:
  int previous_ = -1;
};

void removeTree(const std::string& path);
// The names in a directory, sorted; none when it cannot be read.
std::vector<std::string> entriesOf(const std::string& directory);

// Every byte of a file; throws when it cannot be read.
std::string readFile(const std::string& path);
// Creates or empties the file and writes the bytes; throws on failure.
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

}  // namespace kelvndr::testing
