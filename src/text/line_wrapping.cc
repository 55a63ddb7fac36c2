#include "text/line_wrapping.h"

#include <unicode/rbbi.h>
#include <unicode/udata.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/errors.h"
#include "text/wrapping_measures.h"

namespace kelvndr {
namespace {

using namespace wrapping;

std::string_view withoutTrailingBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Pieces collected as texts of their own.
class PieceTexts final : public WrappedPieces {
 public:
  explicit PieceTexts(std::vector<Text>& out) : out_(out) {}
  void add(std::string_view prefix, std::string_view text) override {
    Text piece;
    piece.reserve(prefix.size() + text.size());
    piece += prefix;
    piece += text;
    out_.push_back(std::move(piece));
  }

 private:
  std::vector<Text>& out_;
};

}  // namespace

// The iterator and the UText it reads. ICU walks a UTF-16 text at a good
// deal less cost a character than UTF-8 (whose UText converts it to UTF-16
// in small pieces as it goes), so a line of well-formed UTF-8 is read as
// UTF-16, converted whole first (toUtf16), and the opportunities turned
// back into byte offsets; any other line, and one longer than 64 KiB (whose copy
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
    if (U_SUCCESS(status)) {
      breaks.reset(new icu::RuleBasedBreakIterator(
          static_cast<const uint8_t*>(udata_getMemory(rules)), INT32_MAX, status));
      if (!breaks) status = U_MEMORY_ALLOCATION_ERROR;
    }
    if (U_FAILURE(status)) {
      breaks.reset();
      udata_close(rules);
      raiseError(status == U_MEMORY_ALLOCATION_ERROR ? ErrorNumber::outOfStringSpace
                                                     : ErrorNumber::illegalFunctionCall);
    }
  }
  ~Iterator() {
    breaks.reset();
    utext_close(&text);
    udata_close(rules);
  }
  Iterator(const Iterator&) = delete;
  Iterator& operator=(const Iterator&) = delete;

  // Points the iterator at the start of `utf8`, well-formed or not as
  // told; false when ICU cannot (no memory). A well-formed text needs no
  // check in the conversion, which then costs a third less.
  bool read(std::string_view utf8, bool wellFormed) {
    UErrorCode status = U_ZERO_ERROR;
    const auto length = static_cast<int32_t>(utf8.size());
    read_ = utf8;
    utf16_ = wellFormed && utf8.size() <= maxUtf16Bytes;
    mapped_ = false;
    if (utf16_) {
      if (units_.size() < utf8.size()) units_.resize(utf8.size());
      const int32_t units = toUtf16(utf8, units_.data(), status);
      if (U_FAILURE(status)) return false;
      // As many units as bytes: all ASCII, the offsets the same.
      mapped_ = units < length;
      // (A UnicodeString would cost more: the iterator copies it whole.)
      utext_openUChars(&text, units_.data(), units, &status);
    } else {
      utext_openUTF8(&text, utf8.data(), length, &status);
    }
    // Setting the text leaves the iterator at its start.
    if (U_SUCCESS(status)) breaks->setText(&text, status);
    return U_SUCCESS(status);
  }

  // A place in the text read: its byte offset and the iterator's index
  // there (UTF-16 units, or bytes for text read as UTF-8 or all ASCII).
  struct Place {
    std::size_t byte = 0;
    int32_t index = 0;
  };

  // The place that `reach` ends at, taken from `from`.
  Place placeOf(Place from, Reach reach) const {
    return {reach.byte,
            from.index + (utf16_ ? reach.units : static_cast<int32_t>(reach.byte - from.byte))};
  }

  // The byte offset of the iterator's index `index`, a character's start,
  // looked for from `from` on either side of it. In well-formed UTF-8 a
  // character of four bytes is two units, any other one.
  std::size_t byteAt(Place from, int32_t index) const {
    if (!mapped_) return static_cast<std::size_t>(index);
    while (from.index > index) {
      --from.byte;
      while ((static_cast<unsigned char>(read_[from.byte]) & 0xC0) == 0x80) --from.byte;
      from.index -= leadLength(read_[from.byte]) == 4 ? 2 : 1;
    }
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
  std::unique_ptr<icu::RuleBasedBreakIterator> breaks;
  UText text = UTEXT_INITIALIZER;

 private:
  std::vector<UChar> units_;
  std::string_view read_;  // the text read
  bool utf16_ = false;     // read as UTF-16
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
  PieceTexts pieces(out);
  wrapPieces(firstPrefix, nextPrefix, text, columns, pieces, nullptr);
}

void LineWrapper::wrap(std::string_view firstPrefix, std::string_view nextPrefix,
                       std::string_view text, int columns, WrappedPieces& out) {
  wrapPieces(firstPrefix, nextPrefix, text, columns, out, nullptr);
}

void LineWrapper::wrapPieces(std::string_view firstPrefix, std::string_view nextPrefix,
                             std::string_view text, int columns, WrappedPieces& out,
                             const std::string_view* whole) {
  std::string_view prefix = firstPrefix;
  int room = columns - columnsOf(prefix);
  const int nextRoom = nextPrefix == firstPrefix ? room : columns - columnsOf(nextPrefix);
  const auto emit = [&](std::size_t from, std::size_t to) {
    out.add(prefix, withoutTrailingBlanks(text.substr(from, to - from)));
    prefix = nextPrefix;
    room = nextRoom;
  };
  const auto pastBlanks = [&](std::size_t at) {
    while (at < text.size() && isBlank(text[at])) ++at;
    return at;
  };
  // Most text fits whole, and is not read by the iterator at all.
  Reach reach = reachWithin(text, 0, room);
  if (reach.byte == text.size() && whole != nullptr) {
    out.add({}, *whole);
    return;
  }
  if (pastBlanks(reach.byte) == text.size()) {
    emit(0, text.size());
    return;
  }
  Iterator& it = iterator();
  if (!it.read(text, !reach.illFormed && isWellFormedFrom(text, reach.byte)))
    raiseError(ErrorNumber::outOfStringSpace);
  // Each piece: the longest stretch that fits, the blanks after it (which
  // go at a break), and the last break opportunity within them. The
  // opportunities are read once, forward: the iterator's backward search
  // (ubrk_preceding, ubrk_isBoundary, ubrk_following at a place not yet
  // read) finds no safe place to start from in text with blanks in it, and
  // walks back to the text's start each time. `ahead` is the first
  // opportunity not yet taken, as the iterator's index, which only the
  // piece's bounds and its cut are turned to and from.
  int32_t ahead = it.breaks->next();
  for (Iterator::Place start;;) {
    Iterator::Place end = it.placeOf(start, reach);
    const std::size_t blanks = pastBlanks(end.byte) - end.byte;
    end = {end.byte + blanks, end.index + static_cast<int32_t>(blanks)};
    if (end.byte == text.size()) {
      emit(start.byte, end.byte);
      return;
    }
    const std::size_t firstText = std::min(pastBlanks(start.byte), end.byte);
    const int32_t firstTextIndex = start.index + static_cast<int32_t>(firstText - start.byte);
    int32_t cut = UBRK_DONE;
    while (ahead != UBRK_DONE && ahead <= end.index) {
      if (ahead > firstTextIndex) cut = ahead;
      ahead = it.breaks->next();
    }
    // No opportunity after some text within the room: the word there
    // stands alone, up to the first opportunity after it.
    if (cut == UBRK_DONE) {
      cut = ahead;
      if (ahead != UBRK_DONE) ahead = it.breaks->next();
    }
    if (cut == UBRK_DONE) {
      emit(start.byte, text.size());
      return;
    }
    const std::size_t to = it.byteAt(end, cut);
    emit(start.byte, to);
    if (to >= text.size()) return;
    start = {to, cut};
    reach = reachWithin(text, to, room);
  }
}

void LineWrapper::wrapLine(std::string_view line, std::vector<Text>& out) {
  PieceTexts pieces(out);
  wrapLine(line, pieces);
}

void LineWrapper::wrapLine(std::string_view line, WrappedPieces& out) {
  // No character takes more columns than bytes.
  const std::size_t runEnd = line.size() <= static_cast<std::size_t>(wrappedColumns)
                                 ? std::string_view::npos
                                 : line.find_first_not_of("> ");
  if (runEnd == std::string_view::npos) {
    out.add({}, line);
    return;
  }
  // The run is ASCII: as many columns as bytes.
  std::string_view run = line.substr(0, runEnd);
  std::string_view rest = line.substr(runEnd);
  if (runEnd > static_cast<std::size_t>(wrappedColumns / 2)) {
    run = {};
    rest = line;
  }
  wrapPieces(run, run, rest, wrappedColumns, out, &line);
}

}  // namespace kelvndr
