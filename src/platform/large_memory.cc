#include "platform/large_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace kelvndr {

LargeBlock::LargeBlock(std::size_t size) {
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return;
#ifdef MADV_HUGEPAGE
  // Asked before the pages are put in place: one huge page of 2 MiB stands
  // for 512 small ones, each of which would be found, charged and cleared
  // on its own. Only huge pages wholly inside the block are used, so no
  // more memory is held; where the system has none (or refuses, EINVAL),
  // small pages serve as before.
  madvise(memory, size, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
  // Faulting every page in one call is far cheaper than one fault a page
  // inside the read. A kernel without it (EINVAL) just faults them later.
  madvise(memory, size, MADV_POPULATE_WRITE);
#endif
  memory_ = static_cast<char*>(memory);
  size_ = size;
}

void populatePages(void* memory, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto from = (reinterpret_cast<std::uintptr_t>(memory) + page - 1) / page * page;
  const auto to = (reinterpret_cast<std::uintptr_t>(memory) + size) / page * page;
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)memory;
  (void)size;
#endif
}

LargeBlock::~LargeBlock() {
  if (memory_ != nullptr) munmap(memory_, size_);
}

}  // namespace kelvndr
