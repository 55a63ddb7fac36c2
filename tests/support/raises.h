// The error number that an operation raises, for unit tests.
#pragma once

#include <new>

#include "base/errors.h"

namespace kelvndr::testing {

// Runs f; gives the error number it raised, 14 for running out of memory,
// 0 when it raised nothing.
template <typename F>
int errorRaisedBy(F&& f) {
  try {
    f();
  } catch (const ProgramError& e) {
    return numberOf(e.number);
  } catch (const std::bad_alloc&) {
    return 14;
  }
  return 0;
}

}  // namespace kelvndr::testing
