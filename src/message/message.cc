#include "message/message.h"

#include "platform/large_memory.h"

namespace kelvndr {
namespace {

// Below this, the few pages of a text are faulted in as they are filled.
constexpr std::size_t populatedFrom = std::size_t{64} << 10;

}  // namespace

void BoxLines::reserve(std::size_t lines, std::size_t bytes) {
  ends_.reserve(lines);
  text_.reserve(bytes);
  // The room of a large text, which its lines are about to fill.
  if (bytes >= populatedFrom) {
    populatePages(text_.data(), text_.capacity());
    populatePages(ends_.data(), ends_.capacity() * sizeof(std::size_t));
  }
}

void BoxLines::add(std::string_view line) {
  text_ += line;
  ends_.push_back(text_.size());
}

void BoxLines::add(std::string_view first, std::string_view rest) {
  text_ += first;
  text_ += rest;
  ends_.push_back(text_.size());
}

void BoxLines::keep(std::size_t first, std::size_t last) {
  const std::size_t from = first == 0 ? 0 : ends_[first - 1];
  const std::size_t to = last == 0 ? 0 : ends_[last - 1];
  text_.resize(to);
  text_.erase(0, from);
  ends_.resize(last);
  ends_.erase(ends_.begin(), ends_.begin() + static_cast<std::ptrdiff_t>(first));
  for (std::size_t& end : ends_) end -= from;
}

std::size_t BoxLines::next(std::span<BoxStep> steps) {
  std::size_t taken = 0;
  // A step a line, then the one that ends the copy.
  while (taken < steps.size() && copied_ <= size()) {
    steps[taken++] = copied_ < size() ? BoxStep{(*this)[copied_], BoxStep::Kind::line} : BoxStep{};
    ++copied_;
  }
  return taken;
}

}  // namespace kelvndr
