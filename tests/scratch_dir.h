// A fresh directory that a test works in (it becomes the current directory),
// removed with everything in it afterwards, and byte-exact file helpers.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelvndr::testing {

// Works depth first, because rmdir removes only an empty directory. lstat does not follow a
// symbolic link, so a link is unlinked itself and its target stays. A path that is not there is
// passed over.
inline void removeTree(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    // A test may have taken permissions away; listing a directory and removing its entries needs
    // all three owner bits.
    chmod(path.c_str(), 0700);
    if (DIR* dir = opendir(path.c_str())) {
      while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // Following "." or ".." would recurse into the same directory or climb out of the tree.
        if (name != "." && name != "..") removeTree(path + "/" + name);
      }
      closedir(dir);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

inline std::string fileBytes(const std::string& path) {
  std::string bytes;
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot read " + path);
  char block[4096];
  ssize_t n;
  while ((n = read(fd, block, sizeof block)) > 0) bytes.append(block, static_cast<std::size_t>(n));
  close(fd);
  return bytes;
}

// An existing file is emptied first and keeps its mode; 0644, less the umask, applies only to a
// new one.
inline void putFile(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot write " + path);
  const ssize_t n = write(fd, bytes.data(), bytes.size());
  close(fd);
  // Checked after close, so that the throw leaves no descriptor open.
  if (n != static_cast<ssize_t>(bytes.size())) throw std::runtime_error("short write to " + path);
}

// lstat makes a dangling symbolic link count as existing.
inline bool exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

class ScratchDir {
 public:
  ScratchDir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp overwrites the six X's in place, so `pattern` then
    // holds the real name.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kelvndr-files-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    // Must come before chdir, while "." is still the old directory; the destructor goes back
    // through this descriptor.
    previous_ = open(".", O_RDONLY | O_DIRECTORY);
    if (chdir(path_.c_str()) != 0) throw std::runtime_error("chdir failed");
  }
  ~ScratchDir() {
    if (previous_ >= 0) {
      if (fchdir(previous_) != 0) {
        // Nothing to be done; the directory is removed all the same.
      }
      close(previous_);
    }
    removeTree(path_);
  }
  // A copy's destructor would remove the tree and close the descriptor that the first object still
  // uses.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }

  // The entries of a directory of the scratch directory ("" for itself), sorted.
  std::vector<std::string> entries(const std::string& sub = "") const {
    std::vector<std::string> names;
    if (DIR* dir = opendir(sub.empty() ? path_.c_str() : (path_ + "/" + sub).c_str())) {
      while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      closedir(dir);
    }
    // readdir promises no order; sorting lets tests compare whole lists. A directory that cannot
    // be opened gives an empty one.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
  int previous_ = -1;
};

}  // namespace kelvndr::testing
