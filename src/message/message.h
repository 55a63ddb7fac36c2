// A message of a kind other than the capture (a saved e-mail, a message
// saved by an offline mail reader), as its reader hands it to quote mode:
// the fields and the lines that go into the box as they are, with none of
// the capture's copy rules. It is always written as UTF-8.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "base/vocabulary.h"
#include "message/message_fields.h"

namespace kelvndr {

// The box's lines, without line ends, held once: their bytes one after the
// other in one text, and where each ends. A message of many short lines so
// costs its bytes and a number a line, not a string a line.
class BoxLines {
 public:
  // Room for `lines` lines of `bytes` bytes in all, so that neither is
  // grown, and copied, as lines come.
  void reserve(std::size_t lines, std::size_t bytes);
  void add(std::string_view line);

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
};

struct BoxedMessage {
  MessageFields fields;  // in UTF-8
  BoxLines lines;        // in UTF-8
};

}  // namespace kelvndr
