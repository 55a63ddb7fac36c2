#include "text/charsets.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <memory>

#include "text/utf8_text.h"

namespace kelvndr {
namespace {

struct ConverterClose {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

// Every byte sequence that is not valid in the set, or that has no Unicode
// character, becomes U+FFFD: ICU's own substitute writes U+001A instead for
// a set whose substitute byte is 0x1A.
void replaceByFffd(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                   UConverterCallbackReason reason, UErrorCode* status) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close, clone: nothing to write
  static const UChar replacement = 0xFFFD;
  *status = U_ZERO_ERROR;
  ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

Converter openConverter(const char* charset) {
  // ICU takes an empty name for the host's default set, which no message means.
  if (charset == nullptr || *charset == '\0') return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  Converter c(ucnv_open(charset, &status));
  if (U_FAILURE(status)) return nullptr;
  ucnv_setToUCallBack(c.get(), replaceByFffd, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return nullptr;
  return c;
}

std::optional<std::string> convertedByIcu(std::string_view bytes, const char* charset) {
  Converter from = openConverter(charset);
  if (!from) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  Converter to(ucnv_open("UTF-8", &status));
  if (U_FAILURE(status)) return std::nullopt;

  std::string out;
  // Most sets give at most three UTF-8 bytes a byte; the loop grows the
  // buffer for the few that give more.
  out.resize(bytes.size() * 3 + 16);
  UChar pivot[1024];
  UChar* pivotSource = pivot;
  UChar* pivotTarget = pivot;
  const char* source = bytes.data();
  char* target = out.data();
  bool reset = true;
  for (;;) {
    status = U_ZERO_ERROR;
    char* const limit = out.data() + out.size();
    ucnv_convertEx(to.get(), from.get(), &target, limit, &source, bytes.data() + bytes.size(),
                   pivot, &pivotSource, &pivotTarget, pivot + std::size(pivot), reset, true,
                   &status);
    reset = false;
    if (status != U_BUFFER_OVERFLOW_ERROR) break;
    const std::size_t written = static_cast<std::size_t>(target - out.data());
    out.resize(out.size() * 2);
    target = out.data() + written;
  }
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(target - out.data()));
  return out;
}

bool nameIs(const char* charset, std::string_view name) {
  const std::string_view given(charset);
  return std::equal(given.begin(), given.end(), name.begin(), name.end(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

bool isAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

bool isWellFormedUtf8(std::string_view bytes) {
  return encodingOf(bytes) == Encoding::utf8 || isAscii(bytes);
}

Text utf8Mended(std::string_view bytes) {
  if (isWellFormedUtf8(bytes)) return Text(bytes);
  return *convertedByIcu(bytes, "UTF-8");
}

std::optional<std::string> utf8FromCharset(std::string_view bytes, const char* charset) {
  // Most mail is UTF-8 or ASCII: its well-formed text needs no converter.
  if (charset != nullptr && (nameIs(charset, "utf-8") || nameIs(charset, "utf8")))
    return utf8Mended(bytes);
  if (charset != nullptr && (nameIs(charset, "us-ascii") || nameIs(charset, "ascii")) &&
      isAscii(bytes))
    return std::string(bytes);
  return convertedByIcu(bytes, charset);
}

}  // namespace kelvndr
