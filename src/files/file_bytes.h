// A file's bytes as read into memory.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/large_memory.h"

namespace kelvndr {

// Every byte of a file as read: one block of memory that is not cleared
// first, since the read fills it. A large one has its pages in place before
// the read (platform/large_memory.h).
class FileBytes {
 public:
  explicit FileBytes(std::size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {
    data_ = allocate(capacity_, large_);
  }
  ~FileBytes() { release(data_, capacity_, large_); }
  FileBytes(FileBytes&& other) noexcept
      : data_(other.data_), capacity_(other.capacity_), size_(other.size_), large_(other.large_) {
    other.data_ = nullptr;
    other.capacity_ = 0;
    other.size_ = 0;
  }
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  FileBytes& operator=(FileBytes&&) = delete;

  static FileBytes of(std::string_view bytes) {
    FileBytes made(bytes.size());
    std::memcpy(made.data(), bytes.data(), bytes.size());
    made.size_ = bytes.size();
    return made;
  }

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
    bool large = false;
    char* bigger = allocate(capacity, large);
    std::memcpy(bigger, data_, size_);
    release(data_, capacity_, large_);
    data_ = bigger;
    capacity_ = capacity;
    large_ = large;
  }

 private:
  static char* allocate(std::size_t capacity, bool& large) {
    large = false;
    if (capacity >= largeMemoryFrom) {
      if (char* memory = takeLargeMemory(capacity)) {
        large = true;
        return memory;
      }
    }
    return static_cast<char*>(::operator new(capacity));
  }
  static void release(char* memory, std::size_t capacity, bool large) {
    if (memory == nullptr) return;
    if (large) {
      giveBackLargeMemory(memory, capacity);
    } else {
      ::operator delete(memory);
    }
  }

  char* data_ = nullptr;
  std::size_t capacity_;
  std::size_t size_ = 0;
  bool large_ = false;  // from takeLargeMemory, else from the heap
};

}  // namespace kelvndr
