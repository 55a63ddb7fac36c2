// A file's bytes as read into memory.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/large_memory.h"

namespace kelvndr {

// Every byte of a file as read: one block of memory that is not cleared
// first, since the read fills it. A large one has its pages in place before
// the read (platform/large_memory.h).
class FileBytes {
 public:
  explicit FileBytes(std::size_t capacity) { take(capacity > 0 ? capacity : 1); }
  FileBytes(FileBytes&&) noexcept = default;
  FileBytes& operator=(FileBytes&&) = delete;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  char* data() { return data_; }
  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  std::string_view view() const { return {data_, size_}; }

  // Marks the first `size` bytes (at most the capacity) as filled.
  void setSize(std::size_t size) { size_ = size < capacity_ ? size : capacity_; }
  // Room for `capacity` bytes, keeping those filled.
  void grow(std::size_t capacity) {
    if (capacity <= capacity_) return;
    FileBytes bigger(capacity);
    std::memcpy(bigger.data_, data_, size_);
    bigger.size_ = size_;
    large_ = std::move(bigger.large_);
    heap_ = std::move(bigger.heap_);
    data_ = bigger.data_;
    capacity_ = bigger.capacity_;
  }

 private:
  // The memory, from the system for a large block where it gives it, else
  // from the heap.
  void take(std::size_t capacity) {
    if (capacity >= largeMemoryFrom) large_ = LargeBlock(capacity);
    if (large_.data() == nullptr) heap_ = std::make_unique_for_overwrite<char[]>(capacity);
    data_ = large_.data() != nullptr ? large_.data() : heap_.get();
    capacity_ = capacity;
  }

  LargeBlock large_;
  std::unique_ptr<char[]> heap_;
  char* data_ = nullptr;  // in one of the two
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

}  // namespace kelvndr
