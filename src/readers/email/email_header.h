// Which files are saved e-mails: the header block at the start of the file.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kelvndr {

// The header of a saved e-mail as found in the file's bytes.
struct EmailHeader {
  std::string_view message;  // the bytes from the header block on: what a MIME parse is given
  bool afterMboxSeparator = false;
  std::string_view separatorLine;  // the first line passed over, without its line end
  bool hasContentLength = false;   // the block has a Content-Length field
  std::size_t bodyStart = 0;  // in `message`: the byte after the empty line that ends the block
  // The values of the first From, Date and Subject fields: the bytes after
  // the colon up to the end of the field's last line, line breaks inside.
  std::optional<std::string_view> from;
  std::optional<std::string_view> date;
  std::optional<std::string_view> subject;
};

// The header when the file is a saved e-mail; nothing otherwise. The file
// is one when, after a UTF-8 byte order mark and an mbox separator line
// ("From " not followed by a field's colon), both passed over, it begins
// with a block of field lines (a name of bytes 33 to 126 other than ':',
// optionally blanks or tabs, then ':') and continuation lines (beginning
// with a blank or a tab; not the first) that an empty line ends, and that
// holds a From field whose value holds an '@' and a Date or a Subject
// field. Lines end at LF, a CR before it dropped. Names are compared in
// any case; of a name that repeats, the first field counts.
std::optional<EmailHeader> findEmailHeader(std::string_view fileBytes);

// The lines of bytes, split at LF, a CR before it dropped, as a range of
// std::string_view.
class LfLines {
 public:
  explicit LfLines(std::string_view bytes) : bytes_(bytes) {}

  class Iterator {
   public:
    Iterator(std::string_view bytes, std::size_t at) : bytes_(bytes), at_(at) { find(); }
    std::string_view operator*() const { return line_; }
    Iterator& operator++() {
      at_ = next_;
      find();
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    void find();
    std::string_view bytes_;
    std::size_t at_;
    std::size_t next_ = 0;
    std::string_view line_;
  };

  Iterator begin() const { return Iterator(bytes_, 0); }
  Iterator end() const { return Iterator(bytes_, bytes_.size()); }

 private:
  std::string_view bytes_;
};

}  // namespace kelvndr
