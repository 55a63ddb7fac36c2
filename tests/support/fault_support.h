// What the tests of failures from outside the program share: message
// builders, the rewrite a message gets on an ordinary disk (from
// message_runs.h), and small disks of their own (tmpfs mounts, so those
// tests need root).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "expected_texts.h"
#include "message_runs.h"
#include "run_program.h"

namespace kelvndr::testing {

inline const std::string writingMessage = "Writing Message Information ";
inline const std::string stampMessage = "Adding Your Name and the Date and Time Stamp..";
inline const long pageSize = sysconf(_SC_PAGESIZE);

inline bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A message of `count` lines (at least 7): the header, then numbered lines
// of `width` characters.
inline std::string message(int count, std::size_t width) {
  std::vector<std::string> body;
  for (int k = 8; k <= count; ++k) {
    std::string line = "Line " + std::to_string(k) + " ";
    if (line.size() < width) line.append(width - line.size(), '-');
    body.push_back(line);
  }
  return messageFile(body);
}

// The number of copy dots that the console showed.
inline std::size_t copyDots(const std::string& console) {
  const std::size_t from = console.find(writingMessage);
  if (from == std::string::npos) return 0;
  const std::size_t to = console.find("An Error", from);
  const auto begin = console.begin() + static_cast<std::ptrdiff_t>(from);
  const auto end =
      to == std::string::npos ? console.end() : console.begin() + static_cast<std::ptrdiff_t>(to);
  return static_cast<std::size_t>(std::count(begin, end, '.'));
}

// The copy step that writes the byte at `offset` of the rewritten file:
// the box begins after six lines (banner, three intros, empty, box top).
inline std::size_t stepWriting(const std::string& rewritten, std::size_t offset) {
  std::size_t line = 0;
  for (std::size_t i = 0; i < offset; ++i) line += rewritten[i] == '\n';
  return line >= 6 ? line - 5 : 0;
}

// Names each case of a table by its `name`.
struct CaseName {
  template <typename Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& p) const {
    return p.param.name;
  }
};

// The user the tests run the program as where permission bits must bind.
inline constexpr uid_t nobody = 65534;

// A copy of the program in `dir`, that any user who may reach `dir` can run
// wherever the build is; its path. Throws when it cannot be made.
inline std::string programCopyIn(const std::string& dir) {
  const std::string copy = dir + "/kelvndr";
  writeFile(copy, readFile(programPath()));
  if (chmod(copy.c_str(), 0755) != 0) throw std::runtime_error("cannot make " + copy + " runnable");
  return copy;
}

inline bool isRoot() {
  return geteuid() == 0;
}

#define REQUIRE_ROOT() \
  if (!isRoot()) GTEST_SKIP() << "needs root to mount a small file system"

// A small tmpfs of its own, with the message directory msgs/ in it.
class SmallDisk {
 public:
  explicit SmallDisk(long bytes, const std::string& more = "") {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kelvndr-disk-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755" + more;
    if (mount("kelvndr-test", root_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      const int error = errno;
      rmdir(root_.c_str());
      throw std::runtime_error(std::string("cannot mount a tmpfs: ") + std::strerror(error));
    }
    mounted_ = true;
    mkdir(directory().c_str(), 0755);
  }
  ~SmallDisk() {
    if (mounted_) umount2(root_.c_str(), MNT_DETACH);
    rmdir(root_.c_str());
  }
  // A disk that also holds at most `entries` files and directories.
  SmallDisk(long bytes, long entries) : SmallDisk(bytes, ",nr_inodes=" + std::to_string(entries)) {}
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  std::string directory() const { return root_ + "/msgs"; }
  std::string file(const std::string& name) const { return directory() + "/" + name; }

  // Fills the disk so that exactly `pages` pages stay free: a spare file of
  // that size holds them while a filler takes everything else.
  void leaveFree(long pages) {
    const std::string spare = root_ + "/spare";
    writeFile(spare, std::string(static_cast<std::size_t>(pages * pageSize), 's'));
    const int fd = open((root_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string block(static_cast<std::size_t>(pageSize), 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
    unlink(spare.c_str());
  }

  void makeReadOnly() {
    if (mount(nullptr, root_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      throw std::runtime_error(std::string("cannot remount read-only: ") + std::strerror(errno));
    }
  }

 private:
  std::string root_;
  bool mounted_ = false;
};

}  // namespace kelvndr::testing
