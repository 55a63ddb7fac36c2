#include "platform/large_memory.h"

#include <sys/mman.h>

namespace kelvndr {

LargeBlock::LargeBlock(std::size_t size) {
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return;
#ifdef MADV_POPULATE_WRITE
  // Faulting every page in one call is far cheaper than one fault a page
  // inside the read. A kernel without it (EINVAL) just faults them later.
  madvise(memory, size, MADV_POPULATE_WRITE);
#endif
  memory_ = static_cast<char*>(memory);
  size_ = size;
}

LargeBlock::~LargeBlock() {
  if (memory_ != nullptr) munmap(memory_, size_);
}

}  // namespace kelvndr
