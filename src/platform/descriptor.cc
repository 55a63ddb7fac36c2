#include "platform/descriptor.h"

#include <unistd.h>

namespace kelvndr::host {

void Descriptor::close() noexcept {
  // Not retried after EINTR: on Linux the descriptor is gone all the same.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace kelvndr::host
