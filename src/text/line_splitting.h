// The rules that turn a file's bytes into lines.
//
// The data of a file is its bytes before the first byte 26. A file whose
// data holds more lone LFs (an LF whose byte before is not a CR) than CRs is
// an LF file, as Linux tools save it: there an LF ends a line, a CR right
// before that LF belongs to the line end, and any other CR is a character.
// Every other file is a CR LF file: there a CR or an LF ends a line, and
// the other of the two right after it belongs to the line end (CR LF and
// LF CR are one end each, CR CR and LF LF two): LF lines that a Linux tool
// wrote into such a file, or appended to it, are lines of their own. In
// both, a NUL is dropped (a NUL between a CR and an LF parts them) and a
// last line without a line end is a line like any other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/utf8_text.h"

namespace kelvndr {

enum class LineEnds { crLf, lf };

inline constexpr std::size_t longestLine = 32766;

// How many bytes of the data are `c`.
std::size_t countOf(std::string_view data, char c);

// The bytes before the first byte 26.
std::string_view dataOf(std::string_view bytes);

// One pass over data read in blocks: which rules it follows, and whether it
// holds a NUL, a byte above 127 or a byte 26, so that a reader of the bytes
// needs no pass of its own to learn that none is there. Each block is fed
// in order, the last one up to the end of the data, and then the answers
// are asked for.
class DataSurvey {
 public:
  void feed(std::string_view block);
  LineEnds lineEnds() const;
  bool sawNul() const { return sawNul_; }
  bool sawByteAbove127() const { return sawByteAbove127_; }
  bool sawEndOfFileByte() const { return sawEndOfFileByte_; }

 private:
  std::int64_t balance_ = 0;   // lone LFs less CRs
  bool endsInReturn_ = false;  // the last byte fed was a CR
  bool sawNul_ = false;
  bool sawByteAbove127_ = false;
  bool sawEndOfFileByte_ = false;
};

// The rules that the whole of a file's bytes follow, as a DataSurvey fed
// them tells, and how many lines LineCursor finds in them; in one pass for
// an LF file.
struct LineTally {
  LineEnds ends;
  std::size_t lines;
};
LineTally tallyLines(std::string_view bytes);

// The bytes that end a line written to a file of these line ends.
std::string_view lineEndBytes(LineEnds ends);

// The encoding of a file whose data is ASCII only: UTF-8 for an LF file,
// as a Linux editor saves one and opens it again, so that what kelvndr
// writes there stays in one encoding with it; code page 437 for a CR LF
// file, an empty one included.
Encoding encodingOfAsciiData(LineEnds ends);

// One line found in the data: bytes [begin, end) hold it, NULs included
// (hasNul tells), and the next line starts at `next`.
struct LineSpan {
  std::size_t begin;
  std::size_t end;
  std::size_t next;
  bool hasNul;
};

// The lines of the data from its start, one after another: the bytes that
// may end a line are found 64 at a time, so that a short line costs no
// search of its own. Data known to hold no NUL needs no look for one in
// each line.
//
//   LineCursor lines(data, ends, holdsNul);
//   while (!lines.atEnd()) use(lines.next());
class LineCursor {
 public:
  LineCursor(std::string_view data, LineEnds ends, bool dataHoldsNul);

  bool atEnd() const { return next_ >= data_.size(); }
  // The line at the cursor, which then moves past it; only when not atEnd.
  LineSpan next();

 private:
  std::uint64_t marksAt(std::size_t at) const;
  std::uint64_t marksAtLast(std::size_t at) const;

  std::string_view data_;
  LineEnds ends_;
  bool dataHoldsNul_;
  std::size_t next_ = 0;
  std::size_t window_ = 0;  // where the 64 bytes that found_ marks start
  // Bit k: byte window_ + k may end a line (an LF in an LF file, a CR in
  // the other) and is not yet passed.
  std::uint64_t found_ = 0;
};

// The number of bytes of the line once its NULs are dropped.
std::size_t lengthWithoutNuls(std::string_view data, const LineSpan& line);

// Appends the line's bytes without its NULs to `out`.
void appendWithoutNuls(std::string_view data, const LineSpan& line, std::string& out);

}  // namespace kelvndr
