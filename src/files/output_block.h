// The bytes of a replacement or an append not yet handed to the host: one
// block, grown as bytes come (a short file never needs all of it), sent
// when full and at the commit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "platform/host_files.h"

namespace kelvndr {

// Bytes go to the host in blocks of this size.
inline constexpr std::size_t fileBlockSize = std::size_t{128} << 10;

class OutputBlock {
 public:
  // Where the first byte goes in the file.
  explicit OutputBlock(host::FileOffset position) : position_(position) {}

  // Takes all of `bytes` when they fit the block as it is; false, taking
  // nothing, when they do not. Inline: a long message takes twice a line,
  // and most lines fit.
  bool takeWhole(std::string_view bytes) {
    if (pending_ + bytes.size() > capacity_) return false;
    if (!bytes.empty()) std::memcpy(block_.get() + pending_, bytes.data(), bytes.size());
    pending_ += bytes.size();
    return true;
  }

  // Takes as much of `bytes` as fits, growing the block to its full size,
  // and drops it from `bytes`. True when all of them were taken; false when
  // the block is full and must be sent first.
  bool take(std::string_view& bytes) {
    if (takeWhole(bytes)) {
      bytes = {};
      return true;
    }
    return takeSome(bytes);
  }

  // Room for `count` bytes (at most a block) made at once, for a writer that
  // knows about how many are coming: the block is not grown through the
  // smaller sizes, each of which would be touched and copied.
  void reserve(std::size_t count) {
    const std::size_t wanted = std::min(fileBlockSize, count);
    if (wanted > capacity_) growTo(wanted);
  }

  // The block's memory after the pending bytes, for a writer to use for a
  // while before it takes any more bytes: nothing put there is taken.
  std::span<char> spareRoom() { return {block_.get() + pending_, capacity_ - pending_}; }

  // The bytes to send, and where they go.
  const char* pending() const { return block_.get(); }
  std::size_t pendingCount() const { return pending_; }
  host::FileOffset position() const { return position_; }
  // The pending bytes reached the file.
  void sent() {
    position_ += static_cast<host::FileOffset>(pending_);
    pending_ = 0;
  }
  // `count` bytes reached the file at position() from elsewhere, with
  // nothing pending: the next bytes go after them.
  void sentFromElsewhere(std::size_t count) { position_ += static_cast<host::FileOffset>(count); }

 private:
  // Bytes that do not fit the block as it is: it grows to its full size,
  // and takes what fits.
  bool takeSome(std::string_view& bytes) {
    while (!bytes.empty()) {
      if (pending_ == capacity_) {
        if (capacity_ == fileBlockSize) return false;
        growTo(std::min(fileBlockSize, std::max<std::size_t>(4096, capacity_ * 4)));
      }
      const std::size_t n = std::min(bytes.size(), capacity_ - pending_);
      std::memcpy(block_.get() + pending_, bytes.data(), n);
      pending_ += n;
      bytes.remove_prefix(n);
    }
    return true;
  }

  void growTo(std::size_t capacity) {
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
    if (pending_ > 0) std::memcpy(bigger.get(), block_.get(), pending_);
    block_ = std::move(bigger);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> block_;
  std::size_t capacity_ = 0;
  std::size_t pending_ = 0;
  host::FileOffset position_;
};

}  // namespace kelvndr
