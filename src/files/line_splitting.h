// The rules that turn a file's bytes into lines.
//
// The data of a file is its bytes before the first byte 26. A file whose
// data holds more lone LFs (an LF whose byte before is not a CR) than CRs is
// an LF file, as Linux tools save it: there an LF ends a line, a CR right
// before that LF belongs to the line end, and any other CR is a character.
// Every other file is a CR LF file: a CR ends a line (an LF right after it
// belongs to the line end) unless it follows an LF in the line, and an LF
// alone is a character of the line. In both, a NUL is dropped and a last
// line without a line end is a line like any other.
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

// Which rules data read in blocks follows: each block is fed in order, the
// last one up to the end of the data, and then the answer is asked for.
class LineEndCounter {
 public:
  void feed(std::string_view block);
  LineEnds lineEnds() const;

 private:
  std::size_t returns_ = 0;
  std::size_t lineFeeds_ = 0;
  std::size_t returnLineFeeds_ = 0;  // LFs right after a CR
  bool endsInReturn_ = false;        // the last byte fed was a CR
};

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
