// A message as quote mode writes it, whatever kind of file it came from:
// the three fields of its intro lines, the lines of its box, and the line
// ends of the file it is written back to. Every reader
// (readers/message_readers.h) hands quote mode one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/vocabulary.h"
#include "text/line_splitting.h"
#include "text/utf8_text.h"

namespace kelvndr {

// What the lines a reader keeps of a message may cost, each its length plus
// a fixed overhead: past that, the reading raises 14 (the line store, and
// the offline reader's own lines).
inline constexpr std::size_t lineStoreBudget = std::size_t{64} << 20;
inline constexpr std::size_t lineOverhead = 32;

// The fields, in the encoding in which the quoted message is written: a
// capture's own, or UTF-8 for a message of another kind.
struct MessageFields {
  Text date;     // a capture: line 3, columns 7 to 35, trailing blanks removed
  Text author;   // a capture: line 4, the same
  Text subject;  // a capture: line 6, the same, then upper-cased
  Encoding encoding = Encoding::cp437;
};

// One step of the copy into the box: a dot on the screen, and what it
// writes. A `line` is written with the file's line end after it; an
// `endedLine` stands in the file's bytes with that line end already after
// it, and `bytes` holds both; a `none` step writes nothing.
struct BoxStep {
  enum class Kind : std::uint8_t { line, endedLine, none };
  std::string_view bytes;
  Kind kind = Kind::none;
};

// The box's lines as they are copied, walked once, step by step.
class MessageLines {
 public:
  virtual ~MessageLines() = default;
  // Fills `steps` with the next steps of the copy and says how many; 0 once
  // the copy is over. A step's bytes stay good as long as this does.
  virtual std::size_t next(std::span<BoxStep> steps) = 0;
};

// Lines that a reader made, without line ends, held once: their bytes one
// after the other in one text, and where each ends. A message of many short
// lines so costs its bytes and a number a line, not a string a line. Copied,
// a step for each line, then one that ends the copy, as a capture's copy
// has.
class BoxLines final : public MessageLines {
 public:
  // Room for `lines` lines of `bytes` bytes in all, so that neither is
  // grown, and copied, as lines come.
  void reserve(std::size_t lines, std::size_t bytes);
  void add(std::string_view line);
  // A line of two parts, `first` then `rest`.
  void add(std::string_view first, std::string_view rest);

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - begin);
  }
  std::string_view front() const { return (*this)[0]; }
  std::string_view back() const { return (*this)[size() - 1]; }

  // Only the lines from `first` up to (not including) `last` stay; first
  // <= last <= size().
  void keep(std::size_t first, std::size_t last);

  std::size_t next(std::span<BoxStep> steps) override;

  // The lines in order, each a view into this.
  class Iterator {
   public:
    Iterator(const BoxLines& lines, std::size_t at) : lines_(&lines), at_(at) {}
    std::string_view operator*() const { return (*lines_)[at_]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const Iterator&) const = default;

   private:
    const BoxLines* lines_;
    std::size_t at_;
  };
  Iterator begin() const { return Iterator(*this, 0); }
  Iterator end() const { return Iterator(*this, size()); }

 private:
  Text text_;
  std::vector<std::size_t> ends_;
  std::size_t copied_ = 0;  // the steps taken by next()
};

struct Message {
  MessageFields fields;
  std::unique_ptr<MessageLines> lines;  // in the fields' encoding
  LineEnds lineEnds = LineEnds::crLf;   // of the file written back
  // The file is a message this program has quoted already: it is not
  // quoted again.
  bool quotedAlready = false;
};

}  // namespace kelvndr
