// The copy steps of quote mode one by one, for the tests and the fuzz
// targets that look at each: the slot each step writes, 0 for the step that
// ends the copy.
#pragma once

#include <vector>

#include "readers/capture/copy_rule.h"
#include "readers/capture/line_store.h"

namespace kelvndr::testing {

template <typename Step>
void forEachCopyStep(const LineStore& store, Step&& step) {
  forEachCopyStretch(store, [&](int first, int count) {
    if (first == 0) {
      step(0);
      return;
    }
    for (int slot = first; slot < first + count; ++slot) step(slot);
  });
}

inline std::vector<int> copySteps(const LineStore& store) {
  std::vector<int> steps;
  forEachCopyStep(store, [&](int slot) { steps.push_back(slot); });
  return steps;
}

}  // namespace kelvndr::testing
