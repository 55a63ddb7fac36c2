#include "platform/gathered_output.h"

#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <cstring>

#include "platform/descriptor_io.h"

namespace kelvndr {

namespace {

constexpr int stdoutFd = 1;
// Large enough for every console line of a short run, small enough that a
// long one still shows its progress dots in pieces the eye can follow.
constexpr std::size_t capacity = 16 * 1024;
constexpr long dueAfterMs = 50;
constexpr int roomWaitMs = 100;

// In .lbss, which the linker puts after every other zero-filled variable:
// among them the buffer's 16 KiB would spread the C library's variables over
// more pages, and each page first touched costs a fault at start-up.
[[gnu::section(".lbss.gathered_output")]] char buffer[capacity];
// The signal handlers read these; each byte is in place before the length
// that covers it is stored.
volatile sig_atomic_t gathered = 0;
volatile sig_atomic_t writing = 0;
long firstGatheredAtMs = 0;

long coarseNowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<long>(now.tv_sec) * 1000L + now.tv_nsec / 1000000L;
}

}  // namespace

int writeOutGathered() {
  const std::size_t size = static_cast<std::size_t>(gathered);
  if (size == 0) return 0;
  writing = 1;
  const int error = writeAll(stdoutFd, buffer, size);
  gathered = 0;
  writing = 0;
  return error;
}

int gatherOutput(const char* bytes, std::size_t size) {
  int firstError = 0;
  while (size > 0) {
    std::size_t used = static_cast<std::size_t>(gathered);
    if (used == capacity) {
      const int error = writeOutGathered();
      if (firstError == 0) firstError = error;
      used = 0;
    }
    if (used == 0) firstGatheredAtMs = coarseNowMs();
    const std::size_t n = size < capacity - used ? size : capacity - used;
    std::memcpy(buffer + used, bytes, n);
    std::atomic_signal_fence(std::memory_order_release);
    gathered = static_cast<sig_atomic_t>(used + n);
    bytes += n;
    size -= n;
  }
  return firstError;
}

bool gatheredOutputIsDue() {
  return gathered != 0 && coarseNowMs() - firstGatheredAtMs >= dueAfterMs;
}

void dropGathered() {
  gathered = 0;
}

void writeOutGatheredFromSignal() {
  if (writing) return;
  // A reader that has stopped reading must not keep the program from
  // ending: each piece waits a little for room, and what finds none is lost.
  const std::size_t size = static_cast<std::size_t>(gathered);
  for (std::size_t done = 0; done < size;) {
    pollfd out{stdoutFd, POLLOUT, 0};
    if (poll(&out, 1, roomWaitMs) <= 0 || (out.revents & POLLOUT) == 0) break;
    const std::size_t piece = size - done < PIPE_BUF ? size - done : PIPE_BUF;
    if (writeAll(stdoutFd, buffer + done, piece) != 0) break;
    done += piece;
  }
  gathered = 0;
}

}  // namespace kelvndr
