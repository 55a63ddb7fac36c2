#include "quote/line_store.h"

#include <functional>

#include "base/errors.h"

namespace kelvndr {

void LineStore::keepAlive(std::shared_ptr<const FileBytes> bytes) {
  bytes_ = std::move(bytes);
}

void LineStore::add(std::string_view line) {
  const std::size_t cost = line.size() + lineOverhead;
  if (cost > lineStoreBudget - budgetUsed_) raiseError(ErrorNumber::outOfStringSpace);
  const char* base = bytes_ ? bytes_->data() : nullptr;
  const bool inBytes =
      base != nullptr && !line.empty() && std::greater_equal<const char*>()(line.data(), base) &&
      std::less_equal<const char*>()(line.data() + line.size(), base + bytes_->size());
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
}

}  // namespace kelvndr
