/*
 * Turns the first waiting byte into a one-character key; with none, reports incomplete.
 */
#include "services/key_decoder.h"
namespace kelvndr {
Decoded decodeKey(const unsigned char* bytes, std::size_t size, bool) {
  if (size == 0) return {DecodeStatus::incomplete, 0, Text()};
  return {DecodeStatus::key, 1, Text(1, static_cast<char>(bytes[0]))};
}
}  // namespace kelvndr
