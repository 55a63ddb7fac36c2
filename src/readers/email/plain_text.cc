#include "readers/email/plain_text.h"

#include <libetpan/libetpan.h>

#include <algorithm>
#include <memory>

#include "message/body_rules.h"
#include "readers/email/encoded_words.h"
#include "readers/email/header_values.h"
#include "readers/email/mime_bound.h"
#include "readers/email/mime_types.h"
#include "text/charsets.h"
#include "text/utf8_text.h"

namespace kelvndr {
namespace {

struct DecodedFree {
  void operator()(char* d) const { mailmime_decoded_part_free(d); }
};

// Text handed over in pieces, cut anywhere, split into lines at LF (a CR
// before it and every NUL dropped), noting whether it is well-formed UTF-8.
class LineCollector {
 public:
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
    lines_.add(partial_);
    return std::move(lines_);
  }

 private:
  void addLine(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.find('\0') == std::string_view::npos) {
      lines_.add(line);
      return;
    }
    Text kept(line);
    std::erase(kept, '\0');
    lines_.add(kept);
  }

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

// The part's lines in UTF-8. Text that is UTF-8 or ASCII, as most is, is
// split as it is decoded; text of another set is converted whole first.
BoxLines linesOf(const LeafPart& part) {
  const std::string_view encoded = part.body;
  const mailmime_content* content = part.content;
  const char* charset = content ? mailmime_content_param_get(const_cast<mailmime_content*>(content),
                                                             const_cast<char*>("charset"))
                                : nullptr;
  // Eight-bit mail sent without a label, or labelled US-ASCII, is UTF-8
  // when it reads as UTF-8.
  const bool ascii = charset == nullptr || labelIs(charset, "us-ascii");
  if (ascii || labelIs(charset, "utf-8") || labelIs(charset, "utf8")) {
    LineCollector collector;
    // Quoted-printable text has no more lines, nor bytes, than its encoded
    // form.
    if (part.encoding != MAILMIME_MECHANISM_BASE64)
      collector.expect(
          static_cast<std::size_t>(std::count(encoded.begin(), encoded.end(), '\n')) + 1,
          encoded.size());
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
    trimBox(lines);
    return lines;
  }
  std::string bytes;
  decodeInPieces(encoded, part.encoding, [&](std::string_view piece) { bytes += piece; });
  std::optional<std::string> utf8 = utf8FromCharset(bytes, charset);
  if (!utf8) utf8 = utf8Mended(bytes);
  std::string().swap(bytes);
  return boxLinesOf(*utf8);
}

}  // namespace

// The search of the parts. A part of a kind to quote is taken when its text
// holds a line once the signature and the blank lines at its ends go; a
// part inside a forwarded message only when no part outside one is so.
std::optional<BoxLines> plainTextLines(std::string_view message) {
  useIcuForLibetpan();
  std::optional<BoxLines> forwarded;
  std::optional<BoxLines> own;
  walkParts(message, [&](const LeafPart& part) {
    if (!isPlainTextType(part.content) || part.attachment) return false;
    const bool inForward = part.forwardDepth > 0;
    if (inForward && forwarded) return false;
    BoxLines lines = linesOf(part);
    if (lines.empty()) return false;
    (inForward ? forwarded : own) = std::move(lines);
    return !inForward;  // the walk goes no further than the message's own text
  });
  return own ? std::move(own) : std::move(forwarded);
}

BoxLines boxLinesOf(std::string_view text) {
  LineCollector collector;
  collector.expect(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1,
                   text.size());
  collector.add(text);
  BoxLines lines = collector.finish();
  trimBox(lines);
  return lines;
}

}  // namespace kelvndr
