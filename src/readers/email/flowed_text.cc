#include "readers/email/flowed_text.h"

#include <algorithm>
#include <string_view>

#include "base/vocabulary.h"

namespace kelvndr {
namespace {

struct FlowedLine {
  std::size_t depth = 0;
  std::string_view text;  // after the depth and the stuffing
};

FlowedLine split(std::string_view line) {
  FlowedLine out;
  out.depth = std::min(line.find_first_not_of('>'), line.size());
  out.text = line.substr(out.depth);
  if (out.text.starts_with(' ')) out.text.remove_prefix(1);
  return out;
}

// Writes the marks of a depth: '>' each and a blank, none at depth 0.
void appendMarks(Text& out, std::size_t depth) {
  out.append(depth, '>');
  if (depth > 0) out += ' ';
}

// Joins the lines of one paragraph, written out when it ends.
class Paragraph {
 public:
  explicit Paragraph(BoxLines& out) : out_(&out) {}

  bool open() const { return open_; }
  std::size_t depth() const { return depth_; }

  void begin(std::size_t depth) {
    open_ = true;
    depth_ = depth;
    text_.clear();
    appendMarks(text_, depth);
    bare_ = text_.size();
  }
  // A line's text, its flowing blank (`flowingBlank`) still on it.
  void append(std::string_view text, bool flowingBlank) {
    text_ += text;
    flowingBlank_ = flowingBlank;
  }

  // A paragraph ended by what follows loses its flowing blank; an empty
  // one is its '>' alone.
  void end() {
    if (!open_) return;
    if (flowingBlank_) text_.pop_back();
    if (text_.size() == bare_ && depth_ > 0) text_.pop_back();
    out_->add(text_);
    open_ = false;
    flowingBlank_ = false;
  }

 private:
  BoxLines* out_;
  Text text_;
  std::size_t bare_ = 0;  // the length of the marks alone
  std::size_t depth_ = 0;
  bool open_ = false;
  bool flowingBlank_ = false;
};

}  // namespace

BoxLines joinedFlowedLines(const BoxLines& lines, DelSp delSp) {
  BoxLines out;
  out.reserve(lines.size(), 0);
  Paragraph paragraph(out);
  Text separator;
  for (const std::string_view line : lines) {
    const FlowedLine flowed = split(line);
    const bool isSeparator = flowed.text == "-- ";
    if (paragraph.open() &&
        (paragraph.depth() != flowed.depth || flowed.text.empty() || isSeparator))
      paragraph.end();
    if (isSeparator) {
      separator.clear();
      appendMarks(separator, flowed.depth);
      separator += "-- ";
      out.add(separator);
      continue;
    }
    if (!paragraph.open()) paragraph.begin(flowed.depth);
    std::string_view text = flowed.text;
    const bool flows = text.ends_with(' ');
    if (flows && delSp == DelSp::yes) text.remove_suffix(1);
    paragraph.append(text, flows && delSp == DelSp::no);
    if (!flows) paragraph.end();
  }
  paragraph.end();
  return out;
}

}  // namespace kelvndr
