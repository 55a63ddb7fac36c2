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
  if (cost > lineStoreBudget - budgetUsed_)
    raiseError(ErrorNumber::outOfStringSpace, Circumstance::lineStoreFull);
  if (!wide_) widen();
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

void LineStore::reserve(std::size_t lines) {
  if (wide_) {
    lines_.reserve(lines_.size() + lines);
  } else {
    packed_.reserve(packed_.size() + lines);
  }
}

void LineStore::widen() {
  lines_.reserve(packed_.capacity() + 1);
  for (std::size_t index = 0; index < packed_.size(); ++index) {
    const std::uint32_t packed = packed_[index];
    Line line{};
    if ((packed & packedEmptyCopy) != 0) {
      line.copied = 1;
    } else {
      line.offset = packedBeginOf(index, packed);
      line.length = (packedEndOf(packed) - line.offset) & 0x7fffffffu;
    }
    lines_.push_back(line);
  }
  wide_ = true;
  std::vector<std::uint32_t>().swap(packed_);
}

}  // namespace kelvndr
