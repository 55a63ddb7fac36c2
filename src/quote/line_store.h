// The line store: slot k holds line k of the message file. It grows with the
// file; every slot past the lines read gives the empty text. A line is a
// view into the file's bytes, which the store keeps alive; only a line that
// held a NUL is copied. What it holds is bounded (lineStoreBudget): past
// that, storing raises 14.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/vocabulary.h"
#include "files/file_bytes.h"

namespace kelvndr {

// Every line costs its length plus a fixed overhead against this budget.
inline constexpr std::size_t lineStoreBudget = std::size_t{64} << 20;
inline constexpr std::size_t lineOverhead = 32;

class LineStore {
 public:
  LineStore() = default;
  LineStore(const LineStore&) = delete;
  LineStore& operator=(const LineStore&) = delete;

  // The bytes that the lines stored next are views into: they stay alive as
  // long as the store.
  void keepAlive(std::shared_ptr<const FileBytes> bytes);

  // Stores line as the slot after the last one filled. A view into the kept
  // bytes is kept as a view; any other is copied.
  void add(std::string_view line);

  // Slot k (1-based); the empty text for any slot that was never filled.
  std::string_view at(int slot) const {
    if (slot < 1 || slot > count()) return {};
    const Line& line = lines_[static_cast<std::size_t>(slot - 1)];
    const char* base = line.copied ? copies_.data() : bytes_->data();
    return {base + line.offset, line.length};
  }

  // Slot k's line and the line end after it, where both stand in the kept
  // bytes just as `end` has it; empty otherwise (a copied line, a line end
  // of another form or none, a slot never filled).
  std::string_view withLineEnd(int slot, std::string_view end) const {
    if (slot < 1 || slot > count()) return {};
    const Line& line = lines_[static_cast<std::size_t>(slot - 1)];
    if (line.copied) return {};
    const std::size_t after = std::size_t{line.offset} + line.length;
    if (bytes_->size() - after < end.size()) return {};
    const char* const p = bytes_->data() + after;
    for (std::size_t i = 0; i < end.size(); ++i) {
      if (p[i] != end[i]) return {};
    }
    return {bytes_->data() + line.offset, line.length + end.size()};
  }

  // The number of slots filled.
  int count() const { return static_cast<int>(lines_.size()); }

  // Room for this many more lines, so that the table grows once.
  void reserve(std::size_t lines) { lines_.reserve(lines_.size() + lines); }

 private:
  // A line: `length` bytes at `offset` of the kept bytes, or of the copies
  // when `copied` is set.
  struct Line {
    std::uint32_t offset;
    std::uint32_t length : 31;
    std::uint32_t copied : 1;
  };

  std::shared_ptr<const FileBytes> bytes_;
  std::string copies_;
  std::vector<Line> lines_;
  std::size_t budgetUsed_ = 0;
};

}  // namespace kelvndr
