// The rules that turn a file's bytes into lines.
//
// The data of a file is its bytes before the first byte 26. In a CR LF file
// a CR ends a line (an LF right after it belongs to the line end) unless it
// follows an LF in the line; an LF alone is a character of the line. A file
// whose data holds at least one LF and no CR at all is an LF file: there an
// LF ends a line. In both, a NUL is dropped and a last line without a line
// end is a line like any other.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelvndr {

enum class LineEnds { crLf, lf };

inline constexpr std::size_t longestLine = 32766;

// The bytes before the first byte 26.
std::string_view dataOf(std::string_view bytes);

// Which rules the data follows.
LineEnds lineEndsOf(std::string_view data);

// The bytes that end a line written to a file of these line ends.
std::string_view lineEndBytes(LineEnds ends);

// One line found in the data: bytes [begin, end) hold it, NULs included
// (hasNul tells), and the next line starts at `next`.
struct LineSpan {
  std::size_t begin;
  std::size_t end;
  std::size_t next;
  bool hasNul;
};

// The line that starts at `from` (below data.size()). Data known to hold no
// NUL needs no look for one in each line.
LineSpan nextLine(std::string_view data, std::size_t from, LineEnds ends, bool dataHoldsNul = true);

// The number of bytes of the line once its NULs are dropped.
std::size_t lengthWithoutNuls(std::string_view data, const LineSpan& line);

// Appends the line's bytes without its NULs to `out`.
void appendWithoutNuls(std::string_view data, const LineSpan& line, std::string& out);

}  // namespace kelvndr
