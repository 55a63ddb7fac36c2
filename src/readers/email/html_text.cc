#include "readers/email/html_text.h"

#include <gumbo.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "readers/email/html_elements.h"
#include "readers/email/html_runs.h"
#include "readers/email/html_scan.h"
#include "readers/email/html_tree.h"
#include "readers/email/html_words.h"
#include "text/line_wrapping.h"
#include "text/utf8_text.h"

namespace kelvndr {
namespace {

// Deeper quotes and lists are shown at these depths, so that the prefixes,
// written on every line, keep the text linear in the HTML's size.
constexpr int maxShownQuotes = 16;
constexpr std::size_t maxShownListLevels = 8;
constexpr int ruleWidth = 40;

}  // namespace

// Walks the tree without recursion, the text of inline elements gathered
// into the line under way and written out, wrapped, when a block or a br
// ends it.
class HtmlRenderer {
 public:
  // `runs`: the runs of text set aside, whose stand-ins the tree holds.
  explicit HtmlRenderer(const std::vector<std::string_view>& runs) : runs_(runs) {}
  BoxLines render(const GumboNode& document);

 private:
  struct List {
    bool ordered;
    std::int64_t next;
  };
  struct Row {
    bool oneLine;
  };

  bool enter(const GumboNode& node);
  void leave(const GumboNode& node);
  void enterElement(const GumboNode& element);
  void leaveElement(const GumboNode& element);

  void addText(std::string_view text);
  void addPreformatted(std::string_view text);
  void addWord(std::string_view word);
  void endLine(bool forced);
  void endBlockLine();
  void writeLine(const Text& line);
  void askForEmptyLine();
  Text quoteMarks() const;
  Text indent() const;

  const std::vector<std::string_view>& runs_;
  std::string withRuns_;  // a text node's text with its runs put back
  LineWrapper wrapper_;
  BoxLines out_;
  Text line_;                  // the inline text under way
  bool pendingBlank_ = false;  // a collapsible blank before the next word
  bool cellGap_ = false;       // two blanks before the next word (a cell)
  Text marker_;                // the list item's marker, for its first line
  int quotes_ = 0;
  int pre_ = 0;
  std::vector<List> lists_;
  std::vector<std::size_t> hanging_;  // the columns under each open item's text
  std::vector<Row> rows_;
  Text linkText_;
  bool inLink_ = false;
  bool emptyLineAsked_ = false;
  int emptyLineQuotes_ = 0;
  bool wroteText_ = false;
};

Text HtmlRenderer::quoteMarks() const {
  const int shown = std::min(quotes_, maxShownQuotes);
  Text marks(static_cast<std::size_t>(shown), '>');
  if (shown > 0) marks += ' ';
  return marks;
}

Text HtmlRenderer::indent() const {
  return Text(hanging_.empty() ? 0 : hanging_.back(), ' ');
}

void HtmlRenderer::askForEmptyLine() {
  const int shown = std::min(quotes_, maxShownQuotes);
  emptyLineQuotes_ = emptyLineAsked_ ? std::min(emptyLineQuotes_, shown) : shown;
  emptyLineAsked_ = true;
}

// A line with text; the empty line asked for before it comes first, unless
// nothing came before.
void HtmlRenderer::writeLine(const Text& line) {
  if (line.find_first_not_of('>') == Text::npos) {
    askForEmptyLine();
    return;
  }
  if (emptyLineAsked_ && wroteText_)
    out_.add(Text(static_cast<std::size_t>(emptyLineQuotes_), '>'));
  emptyLineAsked_ = false;
  out_.add(line);
  wroteText_ = true;
}

void HtmlRenderer::endLine(bool forced) {
  cellGap_ = false;
  pendingBlank_ = false;
  if (line_.empty() && marker_.empty()) {
    if (forced) askForEmptyLine();
    return;
  }
  // The item's marker takes the place of the blanks under its text.
  const Text marks = quoteMarks();
  const Text first = marks + (marker_.empty() ? indent() : marker_);
  marker_.clear();
  // Most lines fit: the iterator is asked only of the others, and the
  // line is written from where it was made.
  const std::size_t bytes = first.size() + line_.size();
  if (bytes <= static_cast<std::size_t>(wrappedColumns) ||
      textColumns(first) + textColumns(line_) <= wrappedColumns) {
    line_.insert(0, first);
    while (!line_.empty() && line_.back() == ' ') line_.pop_back();
    writeLine(line_);
    line_.clear();
    return;
  }
  std::vector<Text> pieces;
  wrapper_.wrap(first, marks + indent(), line_, wrappedColumns, pieces);
  line_.clear();
  for (Text& piece : pieces) {
    while (!piece.empty() && piece.back() == ' ') piece.pop_back();
    writeLine(piece);
  }
}

// A block's edge ends the line under way; inside pre it is written as it
// stands, unwrapped.
void HtmlRenderer::endBlockLine() {
  if (pre_ > 0) {
    if (!line_.empty()) writeLine(quoteMarks() + indent() + line_);
    line_.clear();
  }
  endLine(false);
}

void HtmlRenderer::addWord(std::string_view word) {
  if (cellGap_ && !line_.empty()) {
    line_ += "  ";
  } else if (pendingBlank_ && !line_.empty()) {
    line_ += ' ';
  }
  cellGap_ = false;
  pendingBlank_ = false;
  line_ += word;
  if (inLink_) linkText_ += word;
}

// Inline text: its runs of blanks one collapsible blank, U+00A0 a blank
// that stays.
void HtmlRenderer::addText(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const TextPiece piece = textPieceAt(text, at);
    switch (piece.kind) {
      case TextPieceKind::blanks:
        pendingBlank_ = true;
        if (inLink_ && !linkText_.empty()) linkText_ += ' ';
        break;
      case TextPieceKind::noBreakSpace:
        addWord(" ");
        break;
      case TextPieceKind::words:
        addWord(text.substr(at, piece.length));
        break;
    }
    at += piece.length;
  }
}

// Text inside pre: each line as it is, no wrapping.
void HtmlRenderer::addPreformatted(std::string_view text) {
  for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n')) {
    line_ += text.substr(0, lf);
    text.remove_prefix(lf + 1);
    if (line_.empty()) {
      askForEmptyLine();
    } else {
      writeLine(quoteMarks() + indent() + line_);
      line_.clear();
    }
  }
  line_ += text;
}

bool HtmlRenderer::enter(const GumboNode& node) {
  if (isHidden(node)) return false;
  switch (node.type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_CDATA:
    case GUMBO_NODE_WHITESPACE: {
      const std::string_view text = withRunsBack(node.v.text.text, runs_, withRuns_);
      if (pre_ > 0)
        addPreformatted(text);
      else
        addText(text);
      return false;
    }
    case GUMBO_NODE_ELEMENT:
      enterElement(node);
      return true;
    default:
      return node.type == GUMBO_NODE_DOCUMENT;
  }
}

void HtmlRenderer::leave(const GumboNode& node) {
  if (node.type == GUMBO_NODE_ELEMENT) leaveElement(node);
}

void HtmlRenderer::enterElement(const GumboNode& element) {
  const GumboTag tag = element.v.element.tag;
  Block block = blockOf(tag);
  if ((tag == GUMBO_TAG_UL || tag == GUMBO_TAG_OL) && lists_.empty()) block = Block::setApart;
  if (block != Block::none) endBlockLine();
  if (block == Block::setApart) askForEmptyLine();
  switch (tag) {
    case GUMBO_TAG_BR:
      if (pre_ > 0) {
        addPreformatted("\n");
      } else {
        endLine(true);
      }
      break;
    case GUMBO_TAG_BLOCKQUOTE:
      ++quotes_;
      break;
    case GUMBO_TAG_PRE:
      ++pre_;
      break;
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
      lists_.push_back({tag == GUMBO_TAG_OL, tag == GUMBO_TAG_OL ? listStart(element) : 0});
      break;
    case GUMBO_TAG_LI: {
      const std::size_t level =
          std::min(std::max<std::size_t>(lists_.size(), 1), maxShownListLevels);
      marker_ = "- ";
      if (!lists_.empty() && lists_.back().ordered) {
        marker_ = std::to_string(lists_.back().next) + ". ";
        if (lists_.back().next < INT64_MAX) ++lists_.back().next;
      }
      const std::size_t at = 2 * (level - 1);
      hanging_.push_back(at + marker_.size());
      marker_.insert(0, at, ' ');
      break;
    }
    case GUMBO_TAG_HR:
      writeLine(quoteMarks() + indent() + Text(ruleWidth, '-'));
      break;
    case GUMBO_TAG_TR:
      rows_.push_back({!rowHoldsBlocks(element)});
      break;
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
      if (!rows_.empty() && rows_.back().oneLine) {
        cellGap_ = true;
      } else {
        endLine(false);
      }
      break;
    case GUMBO_TAG_A:
      inLink_ = true;
      linkText_.clear();
      break;
    case GUMBO_TAG_IMG:
      if (const char* alt = attribute(element, "alt"); alt != nullptr && *alt != '\0') {
        addWord("[");
        addText(alt);
        addWord("]");
      }
      break;
    default:
      break;
  }
}

void HtmlRenderer::leaveElement(const GumboNode& element) {
  const GumboTag tag = element.v.element.tag;
  Block block = blockOf(tag);
  switch (tag) {
    case GUMBO_TAG_A:
      if (const std::optional<Text> address = shownAddress(element)) {
        const std::string_view text = trimmedHtml(linkText_);
        const std::string_view href = trimmedHtml(attribute(element, "href"));
        if (text != *address && text != href) {
          pendingBlank_ = true;
          inLink_ = false;
          addWord("<" + *address + ">");
        }
      }
      inLink_ = false;
      break;
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
      if (rows_.empty() || !rows_.back().oneLine) endLine(false);
      break;
    default:
      break;
  }
  if (block == Block::none) return;
  endBlockLine();
  switch (tag) {
    case GUMBO_TAG_BLOCKQUOTE:
      --quotes_;
      break;
    case GUMBO_TAG_PRE:
      --pre_;
      break;
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
      lists_.pop_back();
      if (lists_.empty()) block = Block::setApart;
      break;
    case GUMBO_TAG_LI:
      marker_.clear();
      hanging_.pop_back();
      break;
    case GUMBO_TAG_TR:
      rows_.pop_back();
      break;
    default:
      break;
  }
  if (block == Block::setApart) askForEmptyLine();
}

BoxLines HtmlRenderer::render(const GumboNode& document) {
  struct Frame {
    const GumboNode* node;
    unsigned next;
  };
  std::vector<Frame> stack = {{&document, 0}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const GumboVector* children = childrenOf(*frame.node);
    if (children != nullptr && frame.next < children->length) {
      const GumboNode& child = childAt(*children, frame.next++);
      if (enter(child)) stack.push_back({&child, 0});
    } else {
      leave(*frame.node);
      stack.pop_back();
    }
  }
  endLine(false);
  return std::move(out_);
}

std::optional<BoxLines> htmlTextLines(std::string_view utf8, HtmlParse parse) {
  if (!htmlWithinBounds(utf8)) return std::nullopt;
  const std::optional<std::string> referencesCut = htmlWithLargeReferencesCut(utf8);
  const std::string_view html = referencesCut ? *referencesCut : utf8;
  HtmlRunsAside aside;
  if (parse == HtmlParse::runsAside) aside = htmlWithRunsAside(html);
  const std::string_view parsed = parse == HtmlParse::runsAside ? aside.html : html;
  // The bound is the document's as given: its stand-ins are no part of
  // what it asks of gumbo.
  const std::unique_ptr<HtmlTree> tree = parsedHtml(parsed, htmlParseBound(utf8.size()));
  if (!tree) return std::nullopt;
  return HtmlRenderer(aside.runs).render(tree->document());
}

}  // namespace kelvndr
