// Memory for a large block that is about to be filled at once, as a file's
// bytes are by one read: taken from the system with its pages already in
// place, so that the read does not stop at every page to fault one in.
#pragma once

#include <cstddef>

namespace kelvndr {

// Blocks smaller than this come from the ordinary heap.
inline constexpr std::size_t largeMemoryFrom = std::size_t{1} << 20;

// `size` bytes with their pages in place, or nullptr when the system has
// none to give this way.
char* takeLargeMemory(std::size_t size);

// Gives back what takeLargeMemory gave, with the same size.
void giveBackLargeMemory(char* memory, std::size_t size);

}  // namespace kelvndr
