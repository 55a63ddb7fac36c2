// Plain descriptor I/O: whole writes, reads that survive signals, waiting for
// input, and the guard that keeps descriptors 0, 1 and 2 taken.
#pragma once

#include <cstddef>

namespace kelvndr {

// Opens any of descriptors 0, 1 and 2 that is closed on /dev/null, so that no
// file the program opens later can take its place. The first thing the
// program does.
void guardStandardDescriptors();

// Writes all bytes, retrying after EINTR and short writes. Returns 0, or the
// errno of the write that failed (EIO for a write that took nothing).
// Async-signal-safe.
int writeAll(int fd, const void* bytes, std::size_t size);

// Reads what is there, at most `size` bytes, retrying after EINTR. Returns the
// count, 0 at end of input, -1 on error (errno tells).
long readSome(int fd, void* bytes, std::size_t size);

// Waits up to `milliseconds` for input on fd (0: just looks; -1: no limit).
bool waitReadable(int fd, int milliseconds);

}  // namespace kelvndr
