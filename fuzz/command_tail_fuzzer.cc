// The command tail from an arbitrary raw tail, and stamp mode's split of it
// into file name, user name and centred stamp.

#include <cstdint>

#include "app/error_trap.h"
#include "app/startup.h"
#include "base/text.h"
#include "fuzz_support.h"
#include "stamp/signature_stamp.h"

using kelvndr::Text;

namespace {

bool isLower(char c) {
  return c >= 'a' && c <= 'z';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Text raw(reinterpret_cast<const char*>(data), size);
  const Text tail = kelvndr::commandTailOf(raw, true);
  const Text typed = kelvndr::commandTailOf(raw, false);

  // What the rules take: from the first byte that is not a blank up to the
  // first CR or NUL.
  std::size_t from = 0;
  while (from < raw.size() && raw[from] == ' ') ++from;
  std::size_t to = from;
  while (to < raw.size() && raw[to] != '\r' && raw[to] != '\0') ++to;
  const Text taken = raw.substr(from, to - from);

  FUZZ_CHECK(typed == taken);
  FUZZ_CHECK(tail.size() == taken.size());
  FUZZ_CHECK(tail.empty() || tail[0] != ' ');
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const char c = taken[i];
    FUZZ_CHECK(!isLower(tail[i]));
    FUZZ_CHECK(tail[i] == (isLower(c) ? static_cast<char>(c - 32) : c));
  }

  const int plus = kelvndr::plusPosition(tail);
  const std::size_t firstPlus = tail.find('+');
  FUZZ_CHECK(plus == (firstPlus == Text::npos ? 0 : static_cast<int>(firstPlus) + 1));
  if (plus == 0) return 0;

  // Stamp mode's texts: the name before the "+", at most 29 characters
  // after it, and a stamp that always centres.
  int error = 0;
  try {
    const Text fileName = kelvndr::leftPart(tail, plus - 1);
    FUZZ_CHECK(fileName == tail.substr(0, firstPlus));
    const Text userName = kelvndr::midPart(tail, plus + 1, 29);
    FUZZ_CHECK(userName == tail.substr(static_cast<std::size_t>(plus)).substr(0, 29));
    const Text stamp = kelvndr::stampText(userName);
    FUZZ_CHECK(stamp.size() == 43 + userName.size());
    const Text line = kelvndr::centre(stamp);
    FUZZ_CHECK(line.size() == stamp.size() + (80 - stamp.size()) / 2);
    FUZZ_CHECK(line.compare(0, 4, "    ") == 0);
  } catch (const kelvndr::ProgramError& e) {
    error = kelvndr::numberOf(e.number);
  }
  // None fails: a tail that starts with '+' leaves an empty name, which
  // opening refuses.
  FUZZ_CHECK(error == 0);
  return 0;
}
