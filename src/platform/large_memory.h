// Memory for a large block that is about to be filled at once, as a file's
// bytes are by one read: taken from the system with its pages already in
// place, huge pages where it gives them, so that the read does not stop at
// every page to fault one in.
#pragma once

#include <cstddef>
#include <utility>

namespace kelvndr {

// Blocks smaller than this come from the ordinary heap.
inline constexpr std::size_t largeMemoryFrom = std::size_t{1} << 20;

// Puts in place at once the pages wholly inside the `size` bytes at
// `memory`, memory of this process about to be filled bit by bit (as a
// reserved string is by many appends), so that the filling does not stop
// at every page to fault one in. Changes no byte; where the system cannot,
// the pages are faulted in later as before.
void populatePages(void* memory, std::size_t size);

// A block of such memory, given back by its destructor. Movable, not
// copyable.
class LargeBlock {
 public:
  LargeBlock() = default;
  // `size` bytes with their pages in place, or an empty block when the
  // system has none to give this way.
  explicit LargeBlock(std::size_t size);
  ~LargeBlock();
  LargeBlock(LargeBlock&& other) noexcept
      : memory_(std::exchange(other.memory_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  LargeBlock& operator=(LargeBlock&& other) noexcept {
    std::swap(memory_, other.memory_);
    std::swap(size_, other.size_);
    return *this;
  }
  LargeBlock(const LargeBlock&) = delete;
  LargeBlock& operator=(const LargeBlock&) = delete;

  char* data() const { return memory_; }  // nullptr for an empty block

 private:
  char* memory_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace kelvndr
