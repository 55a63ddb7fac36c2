/*
 * Cuts the banner out of the marker's own bytes, so the two cannot differ.
 */
#include "message/banner.h"

namespace kelvndr {

Text banner(Encoding encoding) {
  return inEncoding(markerBytes.substr(markerBlanks), encoding);
}

Text processedMarker(Encoding encoding) {
  return inEncoding(markerBytes, encoding);
}

bool isProcessedMarker(std::string_view line, Encoding encoding) {
  // These bytes are already in code page 437, so no Text is built.
  if (encoding == Encoding::cp437) return line == markerBytes;
  return line == processedMarker(encoding);
}

}  // namespace kelvndr
