// The capture's copy rule: which of the lines read go into the quote box,
// and in what order. The copy goes step by step: each step writes one
// slot, but the one that ends the copy, which writes nothing. Every step
// shows a dot. A slot past the lines read is the empty text, so a copy that
// runs past the last line stays in bounds.
#pragma once

#include <algorithm>

#include "base/text.h"
#include "readers/capture/capture_header.h"
#include "readers/capture/line_store.h"

namespace kelvndr {

// `count` steps in a row that write slots `first` to first + count - 1;
// {0, 1} for the step that ends the copy; {0, 0} once there are no more.
struct CopyStretch {
  int first = 0;
  int count = 0;
};

// The steps in stretches, taken one after another. A stretch ends where
// the next step would drop an empty line or end the copy. In the header, so
// that a long message's steps cost no call each.
class CopyStretches {
 public:
  explicit CopyStretches(const LineStore& store)
      : store_(&store),
        lineCount_(store.count()),
        firstPass_(half(lineCount_ - firstMessageLine)),
        counter_(std::min(1, firstPass_ + 1)) {}

  CopyStretch next() {
    // The steps are counted on from the first pass's to lineCount; a step
    // after the first pass that would start at the last line ends the copy.
    if (ended_ || counter_ > lineCount_) return {};
    if (counter_ > firstPass_ && index_ == lineCount_) {
      ended_ = true;
      return {0, 1};
    }
    // A step that meets an empty line drops it and writes the line after it.
    if (store_->emptyAt(index_)) ++index_;
    int more = store_->filledFrom(index_ + 1, lineCount_ - counter_);
    const int stepsToLast = lineCount_ - index_;
    if (stepsToLast >= 1 && stepsToLast <= more && counter_ + stepsToLast > firstPass_)
      more = stepsToLast - 1;
    const CopyStretch stretch{index_, more + 1};
    index_ += more + 1;
    counter_ += more + 1;
    return stretch;
  }

 private:
  const LineStore* store_;
  int lineCount_;
  int firstPass_;
  int counter_;
  int index_ = firstMessageLine;
  bool ended_ = false;
};

// Hands each stretch to `stretch(first, count)` in order.
template <typename Stretch>
void forEachCopyStretch(const LineStore& store, Stretch&& stretch) {
  CopyStretches stretches(store);
  for (CopyStretch s = stretches.next(); s.count > 0; s = stretches.next())
    stretch(s.first, s.count);
}

}  // namespace kelvndr
