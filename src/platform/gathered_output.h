// Output gathered in one fixed buffer for standard output and written in
// large pieces, so that a run costs a handful of write(2) calls instead of
// one per item. The buffer is static, so the fatal-signal handlers can
// still write out what it holds.
#pragma once

#include <cstddef>

namespace kelvndr {

// Adds bytes to the buffer, writing it out first whenever it is full.
// Returns 0, or the errno of a write that failed (its bytes are lost).
int gatherOutput(const char* bytes, std::size_t size);

// Writes out what is gathered. Returns 0, or the errno of the write that
// failed; the buffer is empty either way.
int writeOutGathered();

// True when bytes have waited in the buffer for about 50 ms: long enough
// for a person to miss a moving progress line, and long enough apart that
// a long run costs few writes. Reads the coarse clock, which costs no system
// call.
bool gatheredOutputIsDue();

// Drops what is gathered, unwritten.
void dropGathered();

// For the fatal-signal handlers: writes out what is gathered, unless a
// write of it is under way (then part of it may have gone out already, and
// writing it again would show it twice). Async-signal-safe.
void writeOutGatheredFromSignal();

}  // namespace kelvndr
