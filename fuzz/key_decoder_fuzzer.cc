// The key decoder on arbitrary terminal bytes. The first input byte says
// whether more bytes may follow (its low bit); the rest is what the
// terminal sent, copied into a block of exactly that size so that a read
// past it is caught. The whole input is decoded key after key, as the
// console does, and what begins with the Esc key is told as the question
// needs it.

#include <cstdint>
#include <cstring>
#include <memory>

#include "console/key_decoder.h"
#include "fuzz_support.h"

using kelvndr::Decoded;
using kelvndr::DecodeStatus;

namespace {

// The longest run the decoder may wait on: a sequence of its longest kind
// after the Esc that rxvt puts before it for Alt.
constexpr std::size_t longestWait = 17;

void checkDecoded(const Decoded& d, const unsigned char* bytes, std::size_t size,
                  bool moreMayFollow) {
  // Only bytes that begin with an Esc can begin with the Esc key, and a
  // question never waits on them: they are decided once whole.
  FUZZ_CHECK(!d.escFirst || (size > 0 && bytes[0] == 27));
  FUZZ_CHECK(!d.escFirst || d.status != DecodeStatus::incomplete);
  switch (d.status) {
    case DecodeStatus::key:
      FUZZ_CHECK(d.length >= 1 && d.length <= size);
      FUZZ_CHECK(d.key.size() == 1 || (d.key.size() == 2 && d.key[0] == '\0'));
      break;
    case DecodeStatus::dropped:
      FUZZ_CHECK(d.length >= 1 && d.length <= size);
      FUZZ_CHECK(d.key.empty());
      break;
    case DecodeStatus::incomplete:
      // Only a sequence that may still go on is waited for, and never long.
      FUZZ_CHECK(size == 0 || moreMayFollow);
      FUZZ_CHECK(size <= longestWait);
      FUZZ_CHECK(d.key.empty());
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool moreMayFollow = (data[0] & 1) != 0;
  const std::size_t count = size - 1;
  const auto bytes = std::make_unique<unsigned char[]>(count);
  if (count > 0) std::memcpy(bytes.get(), data + 1, count);

  std::size_t at = 0;
  while (at < count) {
    const unsigned char* rest = bytes.get() + at;
    const std::size_t left = count - at;
    Decoded d = kelvndr::decodeKey(rest, left, moreMayFollow);
    checkDecoded(d, rest, left, moreMayFollow);
    if (d.status == DecodeStatus::incomplete) {
      // The console waits for more; none comes, so it decides now.
      d = kelvndr::decodeKey(rest, left, false);
      checkDecoded(d, rest, left, false);
      FUZZ_CHECK(d.status != DecodeStatus::incomplete);
    }
    // A key text that starts with Esc (27) is the Esc key itself.
    FUZZ_CHECK(d.status != DecodeStatus::key || d.key[0] != 27 || d.escFirst);
    if (rest[0] >= 128) {
      // A UTF-8 terminal's character, through the same checks.
      const Decoded u = kelvndr::decodeUtf8Character(rest, left, moreMayFollow);
      checkDecoded(u, rest, left, moreMayFollow);
      FUZZ_CHECK(u.status != DecodeStatus::key || static_cast<unsigned char>(u.key[0]) >= 128);
    }
    at += d.length;
  }
  return 0;
}
