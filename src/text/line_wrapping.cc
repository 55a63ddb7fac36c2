#include "text/line_wrapping.h"

#include <unicode/ubrk.h>
#include <unicode/udata.h>
#include <unicode/utext.h>

#include <cstdint>

#include "base/errors.h"
#include "text/utf8_decoder.h"
#include "text/utf8_text.h"

namespace kelvndr {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// One character of the text at `at`: its length (a byte that begins none
// is one) and its columns. ASCII, most of mail, without a table look-up.
struct Step {
  std::size_t length;
  int columns;
};

Step characterAt(std::string_view text, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data() + at);
  if (*p < 0x80) return {1, 1};
  const Utf8Character c = decodeUtf8(p, text.size() - at);
  if (c.length == 0) return {1, 1};
  return {c.length, characterColumns(c.codePoint)};
}

int columnsOf(std::string_view text) {
  int columns = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Step c = characterAt(text, at);
    columns += c.columns;
    at += c.length;
  }
  return columns;
}

std::string_view withoutTrailingBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

// The iterator and the UText it reads, which utext_openUTF8 points at each
// line's bytes where they stand, with no copy.
struct LineWrapper::Iterator {
  Iterator() {
    UErrorCode status = U_ZERO_ERROR;
    // The root locale's line-break rules, UAX #14 as it is, whatever LANG
    // says, taken from the program's ICU data as they stand: opening them
    // by the locale's resource bundle would link in ICU's locale code and
    // cost each run more. Their own header gives their length, which ICU
    // reads (the bound passed is only an upper one).
    rules = udata_open(U_ICUDATA_NAME "-brkitr", "brk", "line", &status);
    if (U_SUCCESS(status))
      breaks = ubrk_openBinaryRules(static_cast<const uint8_t*>(udata_getMemory(rules)), INT32_MAX,
                                    nullptr, 0, &status);
    if (U_FAILURE(status)) {
      ubrk_close(breaks);
      udata_close(rules);
      raiseError(status == U_MEMORY_ALLOCATION_ERROR ? ErrorNumber::outOfStringSpace
                                                     : ErrorNumber::illegalFunctionCall);
    }
  }
  ~Iterator() {
    ubrk_close(breaks);
    utext_close(&text);
    udata_close(rules);
  }
  Iterator(const Iterator&) = delete;
  Iterator& operator=(const Iterator&) = delete;

  // Points the iterator at `utf8`; false when ICU cannot (no memory).
  bool read(std::string_view utf8) {
    UErrorCode status = U_ZERO_ERROR;
    utext_openUTF8(&text, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
    if (U_FAILURE(status)) return false;
    ubrk_setUText(breaks, &text, &status);
    return U_SUCCESS(status);
  }

  UDataMemory* rules = nullptr;
  UBreakIterator* breaks = nullptr;
  UText text = UTEXT_INITIALIZER;
};

LineWrapper::LineWrapper() = default;
LineWrapper::~LineWrapper() = default;

LineWrapper::Iterator& LineWrapper::iterator() {
  if (!iterator_) iterator_ = std::make_unique<Iterator>();
  return *iterator_;
}

void LineWrapper::wrap(std::string_view firstPrefix, std::string_view nextPrefix,
                       std::string_view text, int columns, std::vector<Text>& out) {
  Iterator& it = iterator();
  if (!it.read(text)) raiseError(ErrorNumber::outOfStringSpace);
  const auto at = [](std::size_t offset) { return static_cast<int32_t>(offset); };
  std::string_view prefix = firstPrefix;
  const auto emit = [&](std::size_t from, std::size_t to) {
    Text piece(prefix);
    piece += withoutTrailingBlanks(text.substr(from, to - from));
    out.push_back(std::move(piece));
    prefix = nextPrefix;
  };
  // Each piece: the longest stretch that fits, the blanks after it (which
  // go at a break), and the last break opportunity within them. The
  // opportunities are read once, forward (the iterator's backward search
  // can cost a walk back over the whole text each time); `ahead` is the
  // first one not yet taken.
  int32_t ahead = ubrk_first(it.breaks);
  ahead = ubrk_next(it.breaks);
  for (std::size_t start = 0;;) {
    const int room = columns - columnsOf(prefix);
    std::size_t fit = start;
    for (int used = 0; fit < text.size();) {
      const Step c = characterAt(text, fit);
      if (used + c.columns > room) break;
      used += c.columns;
      fit += c.length;
    }
    std::size_t end = fit;
    while (end < text.size() && isBlank(text[end])) ++end;
    if (end == text.size()) {
      emit(start, end);
      return;
    }
    std::size_t firstText = start;
    while (firstText < end && isBlank(text[firstText])) ++firstText;
    int32_t cut = UBRK_DONE;
    while (ahead != UBRK_DONE && ahead <= at(end)) {
      if (ahead > at(firstText)) cut = ahead;
      ahead = ubrk_next(it.breaks);
    }
    // No opportunity after some text within the room: the word there
    // stands alone, up to the first opportunity after it.
    if (cut == UBRK_DONE) {
      cut = ahead;
      if (ahead != UBRK_DONE) ahead = ubrk_next(it.breaks);
    }
    const std::size_t to = cut == UBRK_DONE ? text.size() : static_cast<std::size_t>(cut);
    emit(start, to);
    if (to >= text.size()) return;
    start = to;
  }
}

void LineWrapper::wrapLine(std::string_view line, std::vector<Text>& out) {
  if (line.size() <= static_cast<std::size_t>(wrappedColumns) ||
      columnsOf(line) <= wrappedColumns) {
    out.emplace_back(line);
    return;
  }
  const std::size_t runEnd = line.find_first_not_of("> ");
  if (runEnd == std::string_view::npos) {
    out.emplace_back(line);
    return;
  }
  std::string_view run = line.substr(0, runEnd);
  std::string_view rest = line.substr(runEnd);
  if (columnsOf(run) > wrappedColumns / 2) {
    run = {};
    rest = line;
  }
  wrap(run, run, rest, wrappedColumns, out);
}

}  // namespace kelvndr
