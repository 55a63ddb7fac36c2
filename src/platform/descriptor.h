// An owning file descriptor: closed by its destructor, on every path.
#pragma once

#include <utility>

namespace kelvndr::host {

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { close(); }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  // The number, for the host's calls; -1 when nothing is held.
  int get() const { return fd_; }
  bool isOpen() const { return fd_ >= 0; }
  // Closes what is held, if anything; a close that fails still lets it go.
  void close() noexcept;

 private:
  int fd_ = -1;
};

}  // namespace kelvndr::host
