// The words every layer of the program speaks.
#pragma once

#include <string>

namespace kelvndr {

// A text: a value of 0 to 32767 bytes, each a code page 437 character.
using Text = std::string;

}  // namespace kelvndr

#include <cstring>
#include <memory>
#include <string_view>

namespace kelvndr {

// Every byte of a file as read: one block of memory that is not cleared
// first, since the read fills it.
class FileBytes {
 public:
  explicit FileBytes(std::size_t capacity)
      : data_(new char[capacity > 0 ? capacity : 1]), capacity_(capacity) {}
  static FileBytes of(std::string_view bytes) {
    FileBytes made(bytes.size());
    std::memcpy(made.data(), bytes.data(), bytes.size());
    made.size_ = bytes.size();
    return made;
  }

  char* data() { return data_.get(); }
  const char* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  std::string_view view() const { return {data_.get(), size_}; }

  // Marks the first `size` bytes (at most the capacity) as filled.
  void setSize(std::size_t size) { size_ = size < capacity_ ? size : capacity_; }
  // Room for `capacity` bytes, keeping those filled.
  void grow(std::size_t capacity) {
    if (capacity <= capacity_) return;
    std::unique_ptr<char[]> bigger(new char[capacity]);
    std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    capacity_ = capacity;
  }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t capacity_;
  std::size_t size_ = 0;
};

}  // namespace kelvndr
