#include "text/line_wrapping.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include "base/errors.h"
#include "text/utf8_text.h"

namespace kelvndr {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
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
    // "root": the rules of UAX #14 as they are, not those of LANG's locale.
    breaks = ubrk_open(UBRK_LINE, "root", nullptr, 0, &status);
    if (U_FAILURE(status)) {
      ubrk_close(breaks);
      raiseError(status == U_MEMORY_ALLOCATION_ERROR ? ErrorNumber::outOfStringSpace
                                                     : ErrorNumber::illegalFunctionCall);
    }
  }
  ~Iterator() {
    ubrk_close(breaks);
    utext_close(&text);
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
  // The pieces are made greedily, a segment (from one break opportunity to
  // the next) at a time, in one pass over the text: a segment joins the
  // piece when the piece with it, less its own trailing blanks, fits.
  std::string_view prefix = firstPrefix;
  std::size_t pieceStart = 0;  // bytes of the text
  std::size_t pieceEnd = 0;
  int pieceColumns = 0;  // of the segments taken, their blanks included
  bool pieceHasText = false;
  const auto emit = [&] {
    Text piece(prefix);
    piece += withoutTrailingBlanks(text.substr(pieceStart, pieceEnd - pieceStart));
    out.push_back(std::move(piece));
    prefix = nextPrefix;
  };
  int32_t from = ubrk_first(it.breaks);
  for (int32_t to = ubrk_next(it.breaks); to != UBRK_DONE; to = ubrk_next(it.breaks)) {
    const std::string_view segment =
        text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    from = to;
    const std::string_view word = withoutTrailingBlanks(segment);
    const int room = columns - textColumns(prefix);
    if (pieceHasText && !word.empty() && pieceColumns + textColumns(word) > room) {
      emit();
      pieceStart = pieceEnd;
      pieceColumns = 0;
      pieceHasText = false;
    }
    pieceEnd += segment.size();
    pieceColumns += textColumns(segment);
    pieceHasText = pieceHasText || !word.empty();
  }
  emit();
}

void LineWrapper::wrapLine(std::string_view line, std::vector<Text>& out) {
  if (textColumns(line) <= wrappedColumns) {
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
  if (textColumns(run) > wrappedColumns / 2) {
    run = {};
    rest = line;
  }
  wrap(run, run, rest, wrappedColumns, out);
}

}  // namespace kelvndr
