#include "platform/error_texts.h"

#include <locale.h>
#include <string.h>

namespace kelvndr {

const char* hostErrorText(int error) {
  // Made once; the C locale needs no files, even in a static program.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
  if (cLocale == locale_t{}) return strerror(error);
  return strerror_l(error, cLocale);
}

}  // namespace kelvndr
