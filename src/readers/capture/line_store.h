// The line store: slot k holds line k of the message file. It grows with the
// file; every slot past the lines read gives the empty text. A line is a
// view into the file's bytes, which the file's snapshot holds (quote mode
// keeps it, or the rewrite it hands it to, while the store is used); only
// a line that held a NUL is copied. What it holds is bounded
// (lineStoreBudget, message/message.h): past that, storing raises 14.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "base/vocabulary.h"
#include "message/message.h"

namespace kelvndr {

class LineStore {
 public:
  LineStore() = default;
  LineStore(const LineStore&) = delete;
  LineStore& operator=(const LineStore&) = delete;

  // The bytes that the lines stored next are views into. Their holder
  // keeps them while the store is used.
  void viewInto(std::string_view bytes);

  // Stores line as the slot after the last one filled. A view into the kept
  // bytes is kept as a view; any other is copied.
  void add(std::string_view line) {
    if (wide_ || !addPacked(line)) addWide(line);
  }

  // Slot k (1-based); the empty text for any slot that was never filled.
  std::string_view at(int slot) const {
    if (slot < 1 || slot > count_) return {};
    const std::size_t index = static_cast<std::size_t>(slot - 1);
    if (!wide_) {
      const std::uint32_t packed = packed_[index];
      if ((packed & packedEmptyCopy) != 0) return {copies_.data(), 0};
      const std::uint32_t begin = packedBeginOf(index, packed);
      return {base_ + begin, packedEndOf(packed) - begin};
    }
    const Line& line = lines_[index];
    const char* base = line.copied ? copies_.data() : base_;
    return {base + line.offset, line.length};
  }

  // Whether slot k holds the empty text; the same as at(k).empty().
  bool emptyAt(int slot) const {
    if (slot < 1 || slot > count_) return true;
    const std::size_t index = static_cast<std::size_t>(slot - 1);
    if (!wide_) return (packed_[index] & packedEmptyCopy) != 0;
    return lines_[index].length == 0;
  }

  // How many slots from `slot` on, in a row and at most `most`, hold a
  // line that is not empty.
  int filledFrom(int slot, int most) const;

  // Slot k's line and the line end after it, where both stand in the kept
  // bytes just as `end` (one or two bytes) has it, whatever their size;
  // empty otherwise (a copied line, a line end of another form or none, a
  // slot never filled).
  std::string_view withLineEnd(int slot, std::string_view end) const {
    std::size_t begin = 0;
    std::size_t after = 0;
    const std::size_t endSize = end.size();
    // The one or two bytes compared in place: a call to compare them would
    // cost more than the rest, a line at a time.
    if (slot < 1 || slot > count_ || endSize == 0 || endSize > 2 ||
        !viewAt(static_cast<std::size_t>(slot - 1), begin, after) || endSize > size_ - after ||
        base_[after] != end[0] || (endSize == 2 && base_[after + 1] != end[1]))
      return {};
    return {base_ + begin, after + endSize - begin};
  }

  // The copy steps (message/message.h) that write slots `first` to first +
  // count - 1, into `steps`: each slot's line with its line end where both
  // stand so in the kept bytes (withLineEnd), else the line alone (at).
  void copySteps(int first, int count, std::string_view end, BoxStep* steps) const;

  // The number of slots filled.
  int count() const { return count_; }

  // Room for this many more lines, so that the table grows once.
  void reserve(std::size_t lines);

 private:
  // A line: `length` bytes at `offset` of the kept bytes, or of the copies
  // when `copied` is set.
  struct Line {
    std::uint32_t offset;
    std::uint32_t length : 31;
    std::uint32_t copied : 1;
  };

  // While every line is a view into the kept bytes, in order and a few
  // bytes apart (the line ends), or an empty copy, a line is held in half
  // the room of a Line: where it ends, how far after the end of the line
  // before it it begins, and whether it is an empty copy (which ends where
  // the line before it ends). A large message's table is then half the
  // size. The first line that does not fit so turns the table into Lines.
  static constexpr int packedEndBits = 26;
  static constexpr int packedGapBits = 5;
  static constexpr std::uint32_t packedEndMask = (std::uint32_t{1} << packedEndBits) - 1;
  static constexpr std::uint32_t packedGapLimit = std::uint32_t{1} << packedGapBits;
  static constexpr std::uint32_t packedEmptyCopy = std::uint32_t{1} << 31;

  static std::uint32_t packedEndOf(std::uint32_t packed) { return packed & packedEndMask; }

  // copySteps over the packed table, for a line end of `endSize` bytes.
  template <std::size_t endSize>
  void packedCopySteps(std::size_t index, std::size_t stop, const char* end, BoxStep* steps) const;

  // Where the line at `index` begins and ends in the kept bytes; false for
  // a copy.
  bool viewAt(std::size_t index, std::size_t& begin, std::size_t& after) const {
    if (!wide_) {
      const std::uint32_t packed = packed_[index];
      if ((packed & packedEmptyCopy) != 0) return false;
      begin = packedBeginOf(index, packed);
      after = packedEndOf(packed);
      return true;
    }
    const Line& line = lines_[index];
    if (line.copied) return false;
    begin = line.offset;
    after = begin + line.length;
    return true;
  }

  std::uint32_t packedBeginOf(std::size_t index, std::uint32_t packed) const {
    const std::uint32_t before = index == 0 ? 0 : packedEndOf(packed_[index - 1]);
    return before + ((packed >> packedEndBits) & (packedGapLimit - 1));
  }

  static constexpr std::size_t notInBytes = std::numeric_limits<std::size_t>::max();

  // Where `line` begins in the kept bytes; notInBytes when it is no view
  // into them.
  std::size_t offsetInBytes(std::string_view line) const {
    // Addresses as numbers: a line elsewhere gives a begin past the bytes.
    const std::uintptr_t begin =
        reinterpret_cast<std::uintptr_t>(line.data()) - reinterpret_cast<std::uintptr_t>(base_);
    if (base_ == nullptr || begin > size_ || line.size() > size_ - begin) return notInBytes;
    return begin;
  }

  // Stores the line in the packed table if it fits there and the budget
  // has room for it; false if not, with nothing stored.
  bool addPacked(std::string_view line) {
    const std::size_t cost = line.size() + lineOverhead;
    if (cost > lineStoreBudget - budgetUsed_) return false;
    const std::uint32_t before = packedEnd_;
    if (line.empty()) {
      packed_.push_back(packedEmptyCopy | before);
    } else {
      const std::size_t begin = offsetInBytes(line);
      if (begin == notInBytes) return false;
      // The budget keeps every end below the limit; the check keeps that so.
      if (begin < before || begin - before >= packedGapLimit || begin + line.size() > packedEndMask)
        return false;
      packed_.push_back(static_cast<std::uint32_t>(begin + line.size()) |
                        static_cast<std::uint32_t>((begin - before) << packedEndBits));
      packedEnd_ = static_cast<std::uint32_t>(begin + line.size());
    }
    budgetUsed_ += cost;
    ++count_;
    return true;
  }
  // Stores the line as a Line, turning the table into Lines first.
  void addWide(std::string_view line);
  void widen();

  const char* base_ = nullptr;  // the bytes' data and size
  std::size_t size_ = 0;
  std::string copies_;
  std::vector<std::uint32_t> packed_;
  std::vector<Line> lines_;
  bool wide_ = false;
  std::uint32_t packedEnd_ = 0;  // where the last packed line ends
  int count_ = 0;
  std::size_t budgetUsed_ = 0;
};

}  // namespace kelvndr
