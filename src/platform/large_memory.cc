#include "platform/large_memory.h"

#include <sys/mman.h>

#include <cerrno>

namespace kelvndr {

char* takeLargeMemory(std::size_t size) {
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
#ifdef MADV_POPULATE_WRITE
  // Faulting every page in one call is far cheaper than one fault a page
  // inside the read. A kernel without it (EINVAL) just faults them later.
  madvise(memory, size, MADV_POPULATE_WRITE);
#endif
  return static_cast<char*>(memory);
}

void giveBackLargeMemory(char* memory, std::size_t size) {
  if (memory != nullptr) munmap(memory, size);
}

}  // namespace kelvndr
