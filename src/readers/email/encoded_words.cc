#include "readers/email/encoded_words.h"

#include <libetpan/libetpan.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "text/charsets.h"

namespace kelvndr {
namespace {

int icuCharconv(const char* /*tocode: always UTF-8 here*/, const char* fromcode, const char* str,
                size_t length, char* result, size_t* resultLength) {
  // libetpan hands over an encoded word's charset with the RFC 2231
  // language it may carry ("utf-8*en"), which names no converter.
  const std::string charset(
      std::string_view(fromcode).substr(0, std::string_view(fromcode).find('*')));
  std::optional<std::string> utf8 = utf8FromCharset(std::string_view(str, length), charset.c_str());
  // An unknown set's bytes are taken as UTF-8: libetpan, told the set is
  // unknown, would try iconv and then ISO-8859-1.
  if (!utf8) utf8 = utf8Mended(std::string_view(str, length));
  if (utf8->size() > *resultLength) return MAIL_CHARCONV_ERROR_MEMORY;
  std::memcpy(result, utf8->data(), utf8->size());
  *resultLength = utf8->size();
  return MAIL_CHARCONV_NO_ERROR;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// "=?charset?B?text?=" or with Q: the parts of a word that is one.
struct EncodedWord {
  std::string_view charset;
  char encoding;
  std::string_view text;
};

std::optional<EncodedWord> encodedWord(std::string_view word) {
  if (word.size() < 8 || !word.starts_with("=?") || !word.ends_with("?=")) return std::nullopt;
  const std::string_view inner = word.substr(2, word.size() - 4);
  const std::size_t q1 = inner.find('?');
  if (q1 == std::string_view::npos || q1 == 0 || q1 + 2 >= inner.size() || inner[q1 + 2] != '?')
    return std::nullopt;
  const char encoding = inner[q1 + 1];
  if (encoding != 'B' && encoding != 'b' && encoding != 'Q' && encoding != 'q') return std::nullopt;
  const std::string_view text = inner.substr(q1 + 3);
  if (text.find('?') != std::string_view::npos) return std::nullopt;
  return EncodedWord{inner.substr(0, q1), static_cast<char>(encoding | 0x20), text};
}

bool isBase64(std::string_view text) {
  if (text.size() % 4 != 0) return false;
  std::size_t padding = 0;
  for (char c : text) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (c == '=') {
      ++padding;
    } else if (padding > 0 || !(letter || c == '+' || c == '/')) {
      return false;
    }
  }
  return padding <= 2;
}

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Q encoding: each '=' followed by two hex digits. libetpan drops what
// follows a bad one.
bool isQEncoded(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') continue;
    if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) return false;
    i += 2;
  }
  return true;
}

// Whether libetpan may be given the word: its set is known to ICU (a
// language after '*', as RFC 2231 has it, aside), and its text is base64
// or Q encoding as the word says.
bool decodable(const EncodedWord& w) {
  std::string charset(w.charset.substr(0, w.charset.find('*')));
  if (!utf8FromCharset("", charset.c_str())) return false;
  return w.encoding == 'q' ? isQEncoded(w.text) : isBase64(w.text);
}

std::optional<std::string> libetpanDecoded(std::string_view word) {
  std::size_t index = 0;
  char* decoded = nullptr;
  if (mailmime_encoded_phrase_parse("utf-8", word.data(), word.size(), &index, "utf-8", &decoded) !=
      MAILIMF_NO_ERROR)
    return std::nullopt;
  std::string out(decoded);
  std::free(decoded);
  return out;
}

// A word with encoded words inside it ("David H=?ISO-8859-1?B?9g==?=hn"),
// which mail clients decode though RFC 2047 asks for whole words; each is
// decoded where it stands.
std::string withEncodedWordsInside(std::string_view word) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = word.find("=?"); at != std::string_view::npos;
       at = word.find("=?", at + 2)) {
    if (at < from) continue;
    // "=?charset?X?text?=".
    const std::size_t q1 = word.find('?', at + 2);
    if (q1 == std::string_view::npos || q1 + 2 >= word.size() || word[q1 + 2] != '?') continue;
    // Its text holds no '?': the end is the next one, so that no byte is
    // looked at by more than a few candidates.
    const std::size_t end = word.find('?', q1 + 3);
    if (end == std::string_view::npos) break;
    if (end + 1 >= word.size() || word[end + 1] != '=') continue;
    const std::string_view candidate = word.substr(at, end + 2 - at);
    const std::optional<EncodedWord> encoded = encodedWord(candidate);
    if (!encoded || !decodable(*encoded)) continue;
    const std::optional<std::string> decoded = libetpanDecoded(candidate);
    if (!decoded) continue;
    out += utf8Mended(word.substr(from, at - from));
    out += *decoded;
    from = end + 2;
  }
  out += utf8Mended(word.substr(from));
  return out;
}

}  // namespace

void useIcuForLibetpan() {
  extended_charconv = icuCharconv;
}

std::string decodedPhrase(std::string_view phrase) {
  useIcuForLibetpan();
  std::string out;
  bool lastWasEncoded = false;
  for (std::size_t at = 0; at < phrase.size();) {
    if (isBlank(phrase[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < phrase.size() && !isBlank(phrase[end])) ++end;
    const std::string_view word = phrase.substr(at, end - at);
    at = end;

    const std::optional<EncodedWord> encoded = encodedWord(word);
    std::optional<std::string> decoded;
    if (encoded && decodable(*encoded)) decoded = libetpanDecoded(word);
    // Blanks between two encoded words go; one blank stands for any others.
    if (!out.empty() && !(lastWasEncoded && decoded)) out += ' ';
    out += decoded ? *decoded : withEncodedWordsInside(word);
    lastWasEncoded = decoded.has_value();
  }
  return out;
}

}  // namespace kelvndr
