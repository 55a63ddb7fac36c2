/*
 * Keeps lines as offsets and lengths into bytes whose ownership it shares, and copies the text of
 * lines that lie elsewhere. The first addWide has widen turn the packed table into Line entries,
 * and wide_ then steers reserve to that table. Offsets count from base_, so keepAlive must come
 * before the lines that view its bytes.
 */
#include "quote/line_store.h"

#include <functional>

#include "base/errors.h"

namespace kelvndr {

void LineStore::keepAlive(std::shared_ptr<const FileBytes> bytes) {
  bytes_ = std::move(bytes);
  base_ = bytes_ ? bytes_->data() : nullptr;
  size_ = bytes_ ? bytes_->size() : 0;
}

void LineStore::addWide(std::string_view line) {
  const std::size_t cost = line.size() + lineOverhead;
  // Tested before anything is stored, so a refused line leaves the store unchanged.
  if (cost > lineStoreBudget - budgetUsed_) raiseError(ErrorNumber::outOfStringSpace);
  if (!wide_) widen();
  const char* base = base_;
  // std::greater_equal orders even pointers into unrelated arrays, where a plain >= promises
  // nothing.
  const bool inBytes = base != nullptr && !line.empty() &&
                       std::greater_equal<const char*>()(line.data(), base) &&
                       std::less_equal<const char*>()(line.data() + line.size(), base + size_);
  Line entry{};
  entry.length = static_cast<std::uint32_t>(line.size()) & 0x7fffffffu;
  if (inBytes) {
    entry.offset = static_cast<std::uint32_t>(line.data() - base);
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

void LineStore::reserve(std::size_t lines) {
  if (wide_) {
    lines_.reserve(lines_.size() + lines);
  } else {
    packed_.reserve(packed_.size() + lines);
  }
}

void LineStore::widen() {
  // Taking over the capacity keeps an earlier reserve in force; the extra one is for the line
  // being added.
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
