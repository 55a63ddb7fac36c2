/*
 * Gives the tests directories that clean up after themselves and whole-file reads and writes that
 * throw on failure. TempDir makes a directory and removes its tree at the end, and ScratchDir adds
 * a stay in it as the current directory. The tree is removed without following symbolic links.
 */
#include "test_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace kelvndr::testing {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp writes the chosen name over the X's in place, so it
  // needs a string it can change.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/kelvndr-test-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  removeTree(path_);
}

std::vector<std::string> TempDir::entries(const std::string& sub) const {
  return entriesOf(sub.empty() ? path_ : path_ + "/" + sub);
}

ScratchDir::ScratchDir() {
  // A descriptor leads back even if the old directory has been renamed meanwhile. The base class
  // has already made the new one.
  previous_ = open(".", O_RDONLY | O_DIRECTORY);
  if (chdir(path().c_str()) != 0) throw std::runtime_error("chdir failed");
}

ScratchDir::~ScratchDir() {
  if (previous_ < 0) return;
  // Runs before the TempDir destructor, so the directory is left before it is removed.
  if (fchdir(previous_) != 0) {
    // Nothing to be done; the directory is removed all the same.
  }
  close(previous_);
}

void removeTree(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    // A test may have taken the rights away; without them the directory could not be listed or
    // emptied.
    chmod(path.c_str(), 0700);
    // The names are gathered and the directory closed before going deeper, so depth costs no open
    // descriptors.
    for (const std::string& name : entriesOf(path)) removeTree(path + "/" + name);
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

std::vector<std::string> entriesOf(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(directory.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string readFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot read " + path);
  std::string bytes;
  char block[65536];
  ssize_t n;
  while ((n = read(fd, block, sizeof block)) > 0) bytes.append(block, static_cast<std::size_t>(n));
  close(fd);
  if (n < 0) throw std::runtime_error("cannot read " + path);
  return bytes;
}

void writeFile(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot write " + path);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // close comes first in the condition so that it runs even after a short write. Its own failure
  // counts as a failed write.
  if (close(fd) != 0 || done != bytes.size()) throw std::runtime_error("cannot write " + path);
}

bool fileExists(const std::string& path) {
  struct stat st {};
  // lstat looks at the link itself, so a dangling symbolic link exists.
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace kelvndr::testing
