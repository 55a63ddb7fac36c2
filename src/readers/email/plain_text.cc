#include "readers/email/plain_text.h"

#include <libetpan/libetpan.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "message/body_rules.h"
#include "readers/email/encoded_words.h"
#include "readers/email/flowed_text.h"
#include "readers/email/html_scan.h"
#include "readers/email/html_text.h"
#include "readers/email/mime_bound.h"
#include "readers/email/mime_types.h"
#include "readers/email/wrapped_lines.h"
#include "readers/header_values.h"
#include "text/charsets.h"
#include "text/line_wrapping.h"
#include "text/utf8_text.h"

namespace kelvndr {
namespace {

struct DecodedFree {
  void operator()(char* d) const { mailmime_decoded_part_free(d); }
};

// Text handed over in pieces, cut anywhere, split into lines at LF (a CR
// before it and every NUL dropped), noting whether it is well-formed UTF-8;
// given a wrapper, each line wider than 79 columns is wrapped as it comes,
// so that the text is not held twice. (Wrapping before the body rules
// gives what wrapping after them would: it never makes a line "-- " nor
// one of only blanks, nor changes one.)
class LineCollector {
 public:
  explicit LineCollector(LineWrapper* wrapper = nullptr) : wrapper_(wrapper) {}

  // Room for about `lines` lines of `bytes` bytes, so that the lines are
  // not grown, and copied, as they come.
  void expect(std::size_t lines, std::size_t bytes) { lines_.reserve(lines, bytes); }

  void add(std::string_view piece) {
    if (piece.empty()) return;
    check_.add(piece);
    aboveAscii_ = aboveAscii_ || std::any_of(piece.begin(), piece.end(), [](char c) {
                    return static_cast<unsigned char>(c) >= 0x80;
                  });
    for (std::size_t at = 0;;) {
      const std::size_t lf = piece.find('\n', at);
      if (lf == std::string_view::npos) {
        partial_ += piece.substr(at);
        return;
      }
      // A line within the piece is taken where it stands; one begun in the
      // piece before is finished here.
      if (partial_.empty()) {
        addLine(piece.substr(at, lf - at));
      } else {
        partial_ += piece.substr(at, lf - at);
        addLine(partial_);
        partial_.clear();
      }
      at = lf + 1;
    }
  }

  bool wellFormedUtf8() const { return !aboveAscii_ || check_.encoding() == Encoding::utf8; }

  // The lines, the last one (after the last LF) included.
  BoxLines finish() {
    std::erase(partial_, '\0');
    put(partial_);
    return std::move(lines_);
  }

 private:
  void addLine(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.find('\0') == std::string_view::npos) {
      put(line);
      return;
    }
    Text kept(line);
    std::erase(kept, '\0');
    put(kept);
  }

  void put(std::string_view line) {
    if (wrapper_ == nullptr || line.size() <= static_cast<std::size_t>(wrappedColumns)) {
      lines_.add(line);
      return;
    }
    pieces_.clear();
    wrapper_->wrapLine(line, pieces_);
    for (const Text& piece : pieces_) lines_.add(piece);
  }

  LineWrapper* wrapper_;
  std::vector<Text> pieces_;

  EncodingCheck check_;
  bool aboveAscii_ = false;
  Text partial_;
  BoxLines lines_;
};

// The body rules (message/body_rules.h): the signature, from the last line
// "-- " on, and the lines of only blanks at both ends go.
void trimBox(BoxLines& lines) {
  const BodyLines body = boxedBodyLines(lines, SignatureStarts::dashDashBlank);
  lines.keep(body.first, body.last);
}

// The body decoded from its transfer encoding by libetpan, handed to `take`
// in pieces of about decodedPiece bytes of it, so that the decoded text is
// not held whole beside its lines; what libetpan cannot decode is handed
// over as it stands.
constexpr std::size_t decodedPiece = std::size_t{64} << 10;

template <typename Take>
void decodeInPieces(std::string_view encoded, int encoding, Take&& take) {
  if (encoding != MAILMIME_MECHANISM_BASE64 && encoding != MAILMIME_MECHANISM_QUOTED_PRINTABLE) {
    take(encoded);
    return;
  }
  // libetpan's quoted-printable decoding reads past the text's end when
  // it ends in an '=' and one more byte: those two are taken as written,
  // as libetpan takes any '=' not followed by two hex digits.
  std::string_view cutEscape;
  if (encoding == MAILMIME_MECHANISM_QUOTED_PRINTABLE && encoded.size() >= 2 &&
      encoded[encoded.size() - 2] == '=' && encoded.back() != '\r' && encoded.back() != '\n') {
    cutEscape = encoded.substr(encoded.size() - 2);
    encoded.remove_suffix(2);
  }
  // A piece that libetpan takes nothing of (it ends inside the first unit)
  // is decoded with all that follows.
  bool rest = false;
  for (std::size_t at = 0;;) {
    const std::size_t left = encoded.size() - at;
    const bool last = rest || left <= decodedPiece;
    std::size_t index = 0;
    char* decoded = nullptr;
    std::size_t length = 0;
    const int status =
        last ? mailmime_part_parse(encoded.data() + at, left, &index, encoding, &decoded, &length)
             : mailmime_part_parse_partial(encoded.data() + at, decodedPiece, &index, encoding,
                                           &decoded, &length);
    if (status != MAILIMF_NO_ERROR) {
      take(encoded.substr(at));
      if (!cutEscape.empty()) take(cutEscape);
      return;
    }
    const std::unique_ptr<char, DecodedFree> owned(decoded);
    take(std::string_view(decoded, length));
    if (last) {
      if (!cutEscape.empty()) take(cutEscape);
      return;
    }
    rest = index == 0;
    at += index;
  }
}

bool labelIs(const char* charset, std::string_view name) {
  return charset != nullptr && equalsNoCase(charset, name);
}

// The lines of a UTF-8 text, split as LineCollector splits.
BoxLines splitLines(std::string_view text, LineWrapper* wrapper = nullptr) {
  LineCollector collector(wrapper);
  collector.expect(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1,
                   text.size());
  collector.add(text);
  return collector.finish();
}

// The part's lines in UTF-8, not yet trimmed. Text that is UTF-8 or ASCII,
// as most is, is split as it is decoded; text of another set is converted
// whole first.
BoxLines decodedLines(const LeafPart& part, LineWrapper* wrapper) {
  const std::string_view encoded = part.body;
  const mailmime_content* content = part.content;
  const char* charset = content ? mailmime_content_param_get(const_cast<mailmime_content*>(content),
                                                             const_cast<char*>("charset"))
                                : nullptr;
  // Eight-bit mail sent without a label, or labelled US-ASCII, is UTF-8
  // when it reads as UTF-8.
  const bool ascii = charset == nullptr || labelIs(charset, "us-ascii");
  if (ascii || labelIs(charset, "utf-8") || labelIs(charset, "utf8")) {
    LineCollector collector(wrapper);
    // Quoted-printable text has no more lines, nor bytes, than its encoded
    // form; wrapped, room for two pieces a line (mail's lines a little too
    // wide make two), which costs no memory until used, where growing the
    // lines' ends as they come would hold them twice.
    if (part.encoding != MAILMIME_MECHANISM_BASE64) {
      const auto lines =
          static_cast<std::size_t>(std::count(encoded.begin(), encoded.end(), '\n')) + 1;
      collector.expect(wrapper != nullptr ? 2 * lines : lines, encoded.size());
    }
    decodeInPieces(encoded, part.encoding, [&](std::string_view piece) { collector.add(piece); });
    const bool wellFormed = collector.wellFormedUtf8();
    BoxLines lines = collector.finish();
    // Line by line: neither set has a state that runs across a line end.
    if (!wellFormed) {
      BoxLines mended;
      for (const std::string_view line : lines) {
        const std::optional<std::string> utf8 =
            ascii ? utf8FromCharset(line, "US-ASCII") : std::nullopt;
        mended.add(utf8 ? *utf8 : utf8Mended(line));
      }
      lines = std::move(mended);
    }
    return lines;
  }
  std::string bytes;
  decodeInPieces(encoded, part.encoding, [&](std::string_view piece) { bytes += piece; });
  std::optional<std::string> utf8 = utf8FromCharset(bytes, charset);
  if (!utf8) utf8 = utf8Mended(bytes);
  std::string().swap(bytes);
  return splitLines(*utf8, wrapper);
}

// A plain text's lines: a flowed one joined, the body rules, the wrapping
// (as the lines come, but for flowed text, whose lines are joined first).
BoxLines plainLines(const LeafPart& part, LineWrapper& wrapper) {
  if (isFlowedText(part.content)) {
    BoxLines lines = joinedFlowedLines(decodedLines(part, nullptr),
                                       isFlowedWithDelSp(part.content) ? DelSp::yes : DelSp::no);
    trimBox(lines);
    return wrappedLines(std::move(lines), wrapper);
  }
  BoxLines lines = decodedLines(part, &wrapper);
  trimBox(lines);
  return lines;
}

// An HTML part as the walk found it, kept to be read once the walk has
// found no plain text.
struct HtmlPart {
  std::string_view body;
  int encoding = 0;
  std::optional<std::string> charset;
};

HtmlPart htmlPartOf(const LeafPart& part) {
  HtmlPart html{part.body, part.encoding, std::nullopt};
  if (const char* charset = contentParameter(part.content, "charset")) html.charset = charset;
  return html;
}

// An HTML part's lines, in its charset or else the one its <meta> names.
EmailText htmlLines(const HtmlPart& part) {
  std::string bytes;
  // Decoding never lengthens a part, so that its text is made in one piece
  // of memory.
  bytes.reserve(part.body.size());
  decodeInPieces(part.body, part.encoding, [&](std::string_view piece) { bytes += piece; });
  const std::optional<std::string> named = part.charset ? part.charset : htmlMetaCharset(bytes);
  // As for plain text: unlabelled or US-ASCII text that reads as UTF-8 is;
  // and UTF-8 that is well-formed is kept as it is, not copied.
  std::optional<std::string> utf8;
  if ((!named || equalsNoCase(*named, "us-ascii") || equalsNoCase(*named, "utf-8") ||
       equalsNoCase(*named, "utf8")) &&
      isWellFormedUtf8(bytes))
    utf8 = std::move(bytes);
  else
    utf8 = utf8FromCharset(bytes, named ? named->c_str() : nullptr);
  if (!utf8) utf8 = utf8Mended(bytes);
  std::string().swap(bytes);
  std::optional<BoxLines> lines = htmlTextLines(*utf8);
  if (!lines) return Circumstance::htmlTooComplex;
  trimBox(*lines);
  if (lines->empty()) return Circumstance::noTextToQuote;
  return std::move(*lines);
}

}  // namespace

// The search of the parts. A plain part is taken when its text holds a
// line once the signature and the blank lines at its ends go; an HTML part
// only when no plain part outside a forwarded message is so; a part inside
// a forwarded message only when no part outside one is so. HTML is read
// only once the walk is over, and only the first HTML part of each.
EmailText emailText(std::string_view message) {
  useIcuForLibetpan();
  // One iterator for every part read: opening one costs far more than a
  // line.
  LineWrapper wrapper;
  std::optional<BoxLines> forwarded;
  std::optional<BoxLines> own;
  std::optional<HtmlPart> ownHtml;
  std::optional<HtmlPart> forwardedHtml;
  walkParts(message, [&](const LeafPart& part) {
    if (part.attachment) return false;
    const bool inForward = part.forwardDepth > 0;
    if (isHtmlType(part.content)) {
      std::optional<HtmlPart>& html = inForward ? forwardedHtml : ownHtml;
      if (!html) html = htmlPartOf(part);
      return false;
    }
    if (!isPlainTextType(part.content)) return false;
    if (inForward && forwarded) return false;
    BoxLines lines = plainLines(part, wrapper);
    if (lines.empty()) return false;
    (inForward ? forwarded : own) = std::move(lines);
    return !inForward;  // the walk goes no further than the message's own text
  });
  if (own) return std::move(*own);
  if (ownHtml) {
    EmailText text = htmlLines(*ownHtml);
    if (!std::holds_alternative<Circumstance>(text) ||
        std::get<Circumstance>(text) != Circumstance::noTextToQuote)
      return text;
  }
  if (forwarded) return std::move(*forwarded);
  if (forwardedHtml) return htmlLines(*forwardedHtml);
  return Circumstance::noTextToQuote;
}

BoxLines boxLinesOf(std::string_view text) {
  BoxLines lines = splitLines(text);
  trimBox(lines);
  return lines;
}

}  // namespace kelvndr
