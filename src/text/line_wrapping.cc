#include "text/line_wrapping.h"

#include <unicode/ubrk.h>
#include <unicode/udata.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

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

// How many of the bytes from `at`, at most `most`, are ASCII: eight looked
// at together while they are.
std::size_t asciiRun(std::string_view text, std::size_t at, std::size_t most) {
  const std::size_t limit = std::min(most, text.size() - at);
  std::size_t n = 0;
  for (std::uint64_t eight = 0; n + 8 <= limit; n += 8) {
    std::memcpy(&eight, text.data() + at + n, 8);
    if ((eight & 0x8080808080808080u) != 0) break;
  }
  while (n < limit && static_cast<unsigned char>(text[at + n]) < 0x80) ++n;
  return n;
}

// The length of the character that a lead byte of well-formed UTF-8 begins.
std::size_t leadLength(char lead) {
  const auto b = static_cast<unsigned char>(lead);
  return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
}

int columnsOf(std::string_view text) {
  int columns = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t ascii = asciiRun(text, at, text.size());
    columns += static_cast<int>(ascii);
    at += ascii;
    if (at == text.size()) break;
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

// The iterator and the UText it reads. ICU walks a UTF-16 text at a good
// deal less cost a character than UTF-8 (whose UText converts it to UTF-16
// in small pieces as it goes), so a line of well-formed UTF-8 is read as
// UTF-16, converted whole by ICU, and the opportunities turned back into
// byte offsets; any other line, and one longer than 64 KiB (whose copy
// would be too large), is read as UTF-8 where it stands (utext_openUTF8).
// Both give the same opportunities: the characters are the same.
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
    const auto length = static_cast<int32_t>(utf8.size());
    int32_t units = 0;
    read_ = utf8;
    mapped_ = false;
    if (utf8.size() <= maxUtf16Bytes) {
      if (utf16_.size() < utf8.size()) utf16_.resize(utf8.size());
      u_strFromUTF8(utf16_.data(), length, &units, utf8.data(), length, &status);
    }
    if (utf8.size() <= maxUtf16Bytes && U_SUCCESS(status)) {
      // As many units as bytes: all ASCII, the offsets the same.
      mapped_ = units < length;
      utext_openUChars(&text, utf16_.data(), units, &status);
    } else {
      status = U_ZERO_ERROR;
      utext_openUTF8(&text, utf8.data(), length, &status);
    }
    if (U_FAILURE(status)) return false;
    ubrk_setUText(breaks, &text, &status);
    return U_SUCCESS(status);
  }

  // A place in the text read: its byte offset and the iterator's index
  // there (UTF-16 units, or bytes for text read as UTF-8 or all ASCII).
  struct Place {
    std::size_t byte = 0;
    int32_t index = 0;
  };

  // The iterator's index at `byte`, a character's start at or after
  // `from`'s. In well-formed UTF-8 a character of four bytes is two units,
  // any other one.
  int32_t indexAt(Place from, std::size_t byte) const {
    if (!mapped_) return static_cast<int32_t>(byte);
    while (from.byte < byte) {
      const std::size_t ascii = asciiRun(read_, from.byte, byte - from.byte);
      from.byte += ascii;
      from.index += static_cast<int32_t>(ascii);
      if (from.byte == byte) break;
      const std::size_t length = leadLength(read_[from.byte]);
      from.byte += length;
      from.index += length == 4 ? 2 : 1;
    }
    return from.index;
  }

  // The byte offset of the iterator's index `index`, at or after `from`'s.
  std::size_t byteAt(Place from, int32_t index) const {
    if (!mapped_) return static_cast<std::size_t>(index);
    while (from.index < index) {
      const std::size_t ascii =
          asciiRun(read_, from.byte, static_cast<std::size_t>(index - from.index));
      from.byte += ascii;
      from.index += static_cast<int32_t>(ascii);
      if (from.index == index) break;
      const std::size_t length = leadLength(read_[from.byte]);
      from.byte += length;
      from.index += length == 4 ? 2 : 1;
    }
    return from.byte;
  }

  // Longer lines are read as UTF-8: the copy takes twice their size.
  static constexpr std::size_t maxUtf16Bytes = std::size_t{64} << 10;

  UDataMemory* rules = nullptr;
  UBreakIterator* breaks = nullptr;
  UText text = UTEXT_INITIALIZER;

 private:
  std::vector<UChar> utf16_;
  std::string_view read_;  // the text read
  bool mapped_ = false;    // read as UTF-16, not all ASCII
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
  // first one not yet taken, as the iterator's index, which only the
  // piece's bounds and its cut are turned to and from.
  ubrk_first(it.breaks);
  int32_t ahead = ubrk_next(it.breaks);
  for (Iterator::Place start;;) {
    const int room = columns - columnsOf(prefix);
    std::size_t fit = start.byte;
    for (int used = 0; fit < text.size();) {
      const std::size_t ascii =
          asciiRun(text, fit, static_cast<std::size_t>(std::max(room - used, 0)));
      used += static_cast<int>(ascii);
      fit += ascii;
      if (fit == text.size()) break;
      const Step c = characterAt(text, fit);
      if (used + c.columns > room) break;
      used += c.columns;
      fit += c.length;
    }
    std::size_t end = fit;
    while (end < text.size() && isBlank(text[end])) ++end;
    if (end == text.size()) {
      emit(start.byte, end);
      return;
    }
    std::size_t firstText = start.byte;
    while (firstText < end && isBlank(text[firstText])) ++firstText;
    const int32_t endIndex = it.indexAt(start, end);
    const int32_t firstTextIndex = it.indexAt(start, firstText);
    int32_t cut = UBRK_DONE;
    while (ahead != UBRK_DONE && ahead <= endIndex) {
      if (ahead > firstTextIndex) cut = ahead;
      ahead = ubrk_next(it.breaks);
    }
    // No opportunity after some text within the room: the word there
    // stands alone, up to the first opportunity after it.
    if (cut == UBRK_DONE) {
      cut = ahead;
      if (ahead != UBRK_DONE) ahead = ubrk_next(it.breaks);
    }
    if (cut == UBRK_DONE) {
      emit(start.byte, text.size());
      return;
    }
    const std::size_t to = it.byteAt(start, cut);
    emit(start.byte, to);
    if (to >= text.size()) return;
    start = {to, cut};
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
