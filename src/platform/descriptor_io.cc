#include "platform/descriptor_io.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace kelvndr {

void guardStandardDescriptors() {
  // One look at all three: a closed descriptor answers POLLNVAL.
  pollfd standard[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  while (poll(standard, 3, 0) < 0 && errno == EINTR) {
  }
  for (const pollfd& p : standard) {
    if ((p.revents & POLLNVAL) == 0) continue;
    // open gives the lowest free descriptor: this one, as the lower ones
    // are taken by now.
    const int opened = open("/dev/null", p.fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != p.fd && opened >= 0) close(opened);
  }
}

int writeAll(int fd, const void* bytes, std::size_t size) {
  const char* p = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n > 0) {
      p += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Someone left the descriptor non-blocking: wait as write would have.
      pollfd out{fd, POLLOUT, 0};
      if (poll(&out, 1, -1) < 0 && errno != EINTR) return errno;
    } else {
      return n < 0 ? errno : EIO;
    }
  }
  return 0;
}

bool waitReadable(int fd, int milliseconds) {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  int left = milliseconds;
  for (;;) {
    pollfd in{fd, POLLIN, 0};
    const int n = poll(&in, 1, left);
    if (n > 0) return true;
    if (n == 0 || errno != EINTR) return false;
    if (milliseconds > 0) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      const long spent =
          (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
      if (spent >= milliseconds) return false;
      left = milliseconds - static_cast<int>(spent);
    }
  }
}

long readSome(int fd, void* bytes, std::size_t size) {
  for (;;) {
    const ssize_t n = read(fd, bytes, size);
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

}  // namespace kelvndr
