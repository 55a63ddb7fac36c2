// What the fuzz targets share: a scratch directory to work in, byte-exact
// file writing, and a check that stops the run with a message.
#pragma once

#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "file_access_for_tests.h"
#include "files/file_reading.h"

namespace kelvndr::fuzzing {

// What the targets open files through: the host's file system, with the
// tests' short lock wait.
inline const FileAccess& access() {
  static const FileAccess hostAccess = testing::hostAccess();
  return hostAccess;
}

// The file `name` read as quote mode reads it.
inline FileSnapshot snapshotOf(const Text& name) {
  return FileReading(access(), GivenName{name, name}).takeSnapshot();
}

// Stops the run: libFuzzer records the input that got here as a crash.
[[noreturn]] inline void fail(const char* what, int line) {
  std::fprintf(stderr, "fuzz check failed at line %d: %s\n", line, what);
  std::abort();
}

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::kelvndr::fuzzing::fail(#condition, __LINE__))

inline std::string& scratchDirectory() {
  static std::string path;
  return path;
}

inline int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
  return remove(path);
}

// Makes a fresh directory under TMPDIR and makes it the current one, so that
// the program's relative names land there. It goes when the fuzzer exits; a
// crash (abort) leaves it to be looked at.
inline void enterScratchDirectory(const char* label) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base && *base ? base : "/tmp") + "/kelvndr-fuzz-" + label + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
    std::perror("scratch directory");
    std::abort();
  }
  scratchDirectory() = pattern;
  std::atexit([] {
    if (chdir("/") == 0) nftw(scratchDirectory().c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
  });
}

// Standard output goes nowhere: the capture's reading shows a dot a line
// there.
inline void silenceStandardOutput() {
  const int null = open("/dev/null", O_WRONLY);
  if (null < 0 || dup2(null, 1) < 0) {
    std::perror("/dev/null");
    std::abort();
  }
  close(null);
}

inline void writeBytes(const char* path, const unsigned char* data, std::size_t size) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    std::perror(path);
    std::abort();
  }
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) {
      std::perror(path);
      std::abort();
    }
    done += static_cast<std::size_t>(n);
  }
  close(fd);
}

}  // namespace kelvndr::fuzzing
