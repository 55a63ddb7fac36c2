/*
 * Holds the slow or bulk paths of the line table: the fallback for a line the packed table won't
 * take, the scan for filled slots and the writing of box steps. Entries are offsets, so the kept
 * bytes must be set before lines are added and stay the same afterwards. The table starts packed,
 * each entry leaning on the end of the one before, and turns once, for good, into full entries.
 */
#include "readers/capture/line_store.h"

#include <algorithm>
#include <cstring>

#include "base/errors.h"

namespace kelvndr {

void LineStore::viewInto(std::string_view bytes) {
  base_ = bytes.data();
  size_ = bytes.size();
}

void LineStore::addWide(std::string_view line) {
  const std::size_t cost = line.size() + lineOverhead;
  // Checked before widening, so a full store raises with its table unchanged. Subtracting from the
  // budget avoids a sum that could overflow.
  if (cost > lineStoreBudget - budgetUsed_)
    raiseError(ErrorNumber::outOfStringSpace, Circumstance::lineStoreFull);
  if (!wide_) widen();
  // An empty line counts as a copy of length 0, as in the packed table, so it is never paired with
  // its line end.
  const std::size_t begin = line.empty() ? notInBytes : offsetInBytes(line);
  Line entry{};
  entry.length = static_cast<std::uint32_t>(line.size()) & 0x7fffffffu;
  if (begin != notInBytes) {
    entry.offset = static_cast<std::uint32_t>(begin);
    entry.copied = 0;
  } else {
    entry.offset = static_cast<std::uint32_t>(copies_.size());
    entry.copied = 1;
    copies_.append(line);
  }
  lines_.push_back(entry);
  budgetUsed_ += cost;
  ++count_;
}

int LineStore::filledFrom(int slot, int most) const {
  if (slot < 1 || slot > count_ || most <= 0) return 0;
  const std::size_t from = static_cast<std::size_t>(slot - 1);
  const std::size_t stop =
      from + std::min(static_cast<std::size_t>(most), static_cast<std::size_t>(count_) - from);
  std::size_t index = from;
  if (!wide_) {
    // Eight at a time while none of them is an empty copy.
    constexpr std::size_t group = 8;
    // A group with a mark is left to the loop below, which finds the exact slot.
    while (stop - index >= group) {
      std::uint32_t marks = 0;
      for (std::size_t k = 0; k < group; ++k) marks |= packed_[index + k];
      if ((marks & packedEmptyCopy) != 0) break;
      index += group;
    }
    while (index < stop && (packed_[index] & packedEmptyCopy) == 0) ++index;
  } else {
    while (index < stop && lines_[index].length != 0) ++index;
  }
  return static_cast<int>(index - from);
}

// A slot past the lines read is the empty text; a packed line is a view
// unless it is an empty copy.
template <std::size_t endSize>
void LineStore::packedCopySteps(std::size_t index, std::size_t stop, const char* end,
                                BoxStep* steps) const {
  const std::uint32_t* const table = packed_.data();
  const std::size_t filled = std::min(stop, static_cast<std::size_t>(count_));
  // A start past the filled slots must not read the table; the loop below then does nothing.
  std::uint32_t before = index == 0 || index > filled ? 0 : packedEndOf(table[index - 1]);
  for (; index < filled; ++index, ++steps) {
    const std::uint32_t packed = table[index];
    const std::uint32_t after = packedEndOf(packed);
    if ((packed & packedEmptyCopy) != 0) {
      *steps = BoxStep{std::string_view(copies_.data(), 0), BoxStep::Kind::line};
    } else {
      const std::uint32_t begin = before + ((packed >> packedEndBits) & (packedGapLimit - 1));
      // The size test comes first, so a last line without a line end reads nothing past the bytes.
      const bool ended = endSize <= size_ - after && base_[after] == end[0] &&
                         (endSize == 1 || base_[after + 1] == end[endSize - 1]);
      *steps = ended ? BoxStep{{base_ + begin, after + endSize - begin}, BoxStep::Kind::endedLine}
                     : BoxStep{{base_ + begin, after - begin}, BoxStep::Kind::line};
    }
    before = after;
  }
  for (; index < stop; ++index, ++steps) *steps = BoxStep{std::string_view(), BoxStep::Kind::line};
}

void LineStore::copySteps(int first, int count, std::string_view end, BoxStep* steps) const {
  // Slot 0 would wrap the unsigned index, so it takes the slot-by-slot path.
  if (!wide_ && first >= 1 && (end.size() == 1 || end.size() == 2)) {
    const std::size_t index = static_cast<std::size_t>(first - 1);
    const std::size_t stop = index + static_cast<std::size_t>(count);
    if (end.size() == 2) {
      packedCopySteps<2>(index, stop, end.data(), steps);
    } else {
      packedCopySteps<1>(index, stop, end.data(), steps);
    }
    return;
  }
  for (int slot = first; slot < first + count; ++slot, ++steps) {
    const std::string_view ended = withLineEnd(slot, end);
    *steps = ended.empty() ? BoxStep{at(slot), BoxStep::Kind::line}
                           : BoxStep{ended, BoxStep::Kind::endedLine};
  }
}

void LineStore::reserve(std::size_t lines) {
  if (wide_) {
    lines_.reserve(lines_.size() + lines);
  } else {
    packed_.reserve(packed_.size() + lines);
  }
}

void LineStore::widen() {
  // The capacity carries over room reserved earlier, plus the line that forced the change.
  lines_.reserve(packed_.capacity() + 1);
  for (std::size_t index = 0; index < packed_.size(); ++index) {
    const std::uint32_t packed = packed_[index];
    Line line{};
    if ((packed & packedEmptyCopy) != 0) {
      line.copied = 1;
    } else {
      // Needs the packed entry before this one, so the packed table stays whole until the loop
      // ends.
      line.offset = packedBeginOf(index, packed);
      line.length = (packedEndOf(packed) - line.offset) & 0x7fffffffu;
    }
    lines_.push_back(line);
  }
  wide_ = true;
  // Swapping with an empty vector gives the memory back, which clearing would not.
  std::vector<std::uint32_t>().swap(packed_);
}

}  // namespace kelvndr
