// The command line from arbitrary arguments: the command tail of their raw
// tail, the stamp's '+', the choice of mode with names that exist exactly
// as typed, and stamp mode's split into file name, user name and centred
// stamp. The input is the arguments, each ended by a line feed (the last
// one need not be); a name exists when its last byte is odd, so that every
// mix of existing and missing names is met.

#include <cstdint>
#include <vector>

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

bool existsAsTyped(const Text& name) {
  return !name.empty() && (static_cast<unsigned char>(name.back()) & 1) != 0;
}

// The stamp's '+' by its rule, looked for afresh at every '+'.
int plusByTheRule(const Text& tail) {
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if (tail[i] != '+') continue;
    if (i > 0 && tail[i - 1] == ' ') return static_cast<int>(i) + 1;
    std::size_t j = i + 1;
    while (j < tail.size() && tail[j] != ' ' && tail[j] != '/' && tail[j] != '\\') ++j;
    if (j == tail.size() || tail[j] == ' ') return static_cast<int>(i) + 1;
  }
  return 0;
}

Text upperAsciiUntilEndMark(const Text& t) {
  Text out;
  for (const char c : t) {
    if (c == '\r' || c == '\0') break;
    out += isLower(c) ? static_cast<char>(c - 32) : c;
  }
  return out;
}

std::vector<Text> argumentsOf(const std::uint8_t* data, std::size_t size) {
  std::vector<Text> args;
  Text arg;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      args.push_back(arg);
      arg.clear();
    } else if (data[i] != 0) {  // no argument holds a NUL
      arg += static_cast<char>(data[i]);
    }
  }
  if (!arg.empty()) args.push_back(arg);
  return args;
}

void checkTheCommandTail(const Text& raw) {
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
  FUZZ_CHECK(kelvndr::plusPosition(tail) == plusByTheRule(tail));
}

// The choice, against the rules told afresh: an existing name as typed
// first, then the command tail's rules.
void checkTheChoice(const std::vector<Text>& args, const Text& raw) {
  const kelvndr::ModeChoice choice = kelvndr::chooseMode(args, existsAsTyped);
  const Text tail = kelvndr::commandTailOf(raw, true);
  FUZZ_CHECK(!choice.file.exact || existsAsTyped(choice.file.typed));
  if (args.size() == 1 && existsAsTyped(args[0])) {
    FUZZ_CHECK(choice.mode == kelvndr::Mode::quote && choice.file.exact);
    FUZZ_CHECK(choice.file.typed == args[0] && choice.shownName == args[0]);
    FUZZ_CHECK(choice.file.name == tail);
    return;
  }
  Text before;
  for (std::size_t i = 1; i < args.size(); ++i) {
    before += (i > 1 ? " " : "") + args[i - 1];
    if (!args[i].starts_with('+') || !existsAsTyped(before)) continue;
    FUZZ_CHECK(choice.mode == kelvndr::Mode::stamp && choice.file.exact);
    FUZZ_CHECK(choice.file.typed == before && choice.shownName == before);
    FUZZ_CHECK(choice.userName == upperAsciiUntilEndMark(raw.substr(before.size() + 2)));
    return;
  }
  FUZZ_CHECK(!choice.file.exact);
  const int plus = plusByTheRule(tail);
  if (tail.empty()) {
    FUZZ_CHECK(choice.mode == kelvndr::Mode::usage);
  } else if (plus == 0) {
    FUZZ_CHECK(choice.mode == kelvndr::Mode::quote && choice.file.name == tail);
    FUZZ_CHECK(choice.shownName == raw);
  } else {
    const std::size_t at = static_cast<std::size_t>(plus);
    FUZZ_CHECK(choice.mode == kelvndr::Mode::stamp);
    FUZZ_CHECK(choice.file.name == tail.substr(0, at - 1));
    FUZZ_CHECK(choice.userName == tail.substr(at, kelvndr::maxTextLength));
    // As typed: the raw tail before the '+', less one blank that joined it.
    std::size_t from = 0;
    while (raw[from] == ' ') ++from;
    Text shown = raw.substr(0, from + at - 1);
    if (!shown.empty() && shown.back() == ' ') shown.pop_back();
    FUZZ_CHECK(choice.shownName == shown);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<Text> args = argumentsOf(data, size);
  const Text raw = kelvndr::rawTailOf(args);
  checkTheCommandTail(raw);
  checkTheChoice(args, raw);

  const kelvndr::ModeChoice choice = kelvndr::chooseMode(args, existsAsTyped);
  if (choice.mode != kelvndr::Mode::stamp) return 0;
  // Stamp mode's texts: at most 29 characters of the user's name, and a
  // stamp that always centres.
  int error = 0;
  try {
    const Text userName = kelvndr::midPart(choice.userName, 1, 29);
    FUZZ_CHECK(userName == choice.userName.substr(0, 29));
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
