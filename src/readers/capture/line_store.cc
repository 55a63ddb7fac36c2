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

// A line that begins right after the line end of the one before it is one
// whose gap is that line end's size; an empty copy's mark makes the gap
// field larger.
template <std::size_t endSize>
std::size_t LineStore::packedRunStop(std::size_t index, std::size_t stop, const char* end,
                                     std::size_t lastLineEnd, std::size_t& after) const {
  const std::uint32_t* const table = packed_.data();
  const char* const bytes = base_;
  for (; index < stop; ++index) {
    const std::uint32_t packed = table[index];
    const std::size_t lineEnd = packedEndOf(packed);
    if ((packed >> packedEndBits) != endSize || lineEnd > lastLineEnd ||
        std::memcmp(bytes + lineEnd, end, endSize) != 0)
      break;
    after = lineEnd;
  }
  return index;
}

LineStore::SnapshotRun LineStore::snapshotRun(int first, int most, std::string_view end,
                                              std::size_t room) const {
  std::size_t begin = 0;
  std::size_t after = 0;
  if (first < 1 || first > count_ || most <= 0 || end.empty() || end.size() > 2 ||
      !viewAt(static_cast<std::size_t>(first - 1), begin, after))
    return {};
  const std::size_t from = static_cast<std::size_t>(first - 1);
  const std::size_t stop =
      from + std::min(static_cast<std::size_t>(most), static_cast<std::size_t>(count_) - from);
  // Where the run's bytes must end: within the kept bytes and the room.
  const std::size_t limit = room < size_ - begin ? begin + room : size_;
  if (limit < end.size()) return {};
  const std::size_t lastLineEnd = limit - end.size();
  const auto followedByEnd = [&](std::size_t at) {
    return at <= lastLineEnd && std::memcmp(base_ + at, end.data(), end.size()) == 0;
  };
  if (!followedByEnd(after)) return {};
  std::size_t index = from + 1;
  if (!wide_ && end.size() == 2) {
    index = packedRunStop<2>(index, stop, end.data(), lastLineEnd, after);
  } else if (!wide_) {
    index = packedRunStop<1>(index, stop, end.data(), lastLineEnd, after);
  } else {
    for (; index < stop; ++index) {
      std::size_t lineBegin = 0;
      std::size_t lineAfter = 0;
      if (!viewAt(index, lineBegin, lineAfter) || lineBegin != after + end.size() ||
          !followedByEnd(lineAfter))
        break;
      after = lineAfter;
    }
  }
  return {{base_ + begin, after + end.size() - begin}, static_cast<int>(index - from)};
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
