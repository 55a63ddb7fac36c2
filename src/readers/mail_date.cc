#include "readers/mail_date.h"

#include <libetpan/libetpan.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/text.h"
#include "message/ascii.h"
#include "readers/header_values.h"

namespace kelvndr {
namespace {

struct DateTimeFree {
  void operator()(mailimf_date_time* d) const { mailimf_date_time_free(d); }
};
using DateTime = std::unique_ptr<mailimf_date_time, DateTimeFree>;

std::size_t skipBlanks(std::string_view s, std::size_t i) {
  while (i < s.size() && isBlankOrTab(s[i])) ++i;
  return i;
}

// libetpan takes a day name with no comma after it; the rule asks for one.
bool dayNameHasComma(std::string_view s) {
  std::size_t i = skipBlanks(s, 0);
  if (i == s.size() || !isAsciiLetter(s[i])) return true;
  while (i < s.size() && isAsciiLetter(s[i])) ++i;
  i = skipBlanks(s, i);
  return i < s.size() && s[i] == ',';
}

// The last word libetpan took: the zone when it read one. It reads "+00"
// as a zone, where a numeric zone is a sign and four digits.
enum class ZoneRead { none, good, bad };
ZoneRead zoneRead(std::string_view taken) {
  std::size_t end = taken.size();
  while (end > 0 && isBlankOrTab(taken[end - 1])) --end;
  std::size_t begin = end;
  while (begin > 0 && !isBlankOrTab(taken[begin - 1])) --begin;
  std::string_view word = taken.substr(begin, end - begin);
  if (word.empty() || isAsciiDigit(word[0]) || word[0] == ':') return ZoneRead::none;
  if (word[0] != '+' && word[0] != '-') return ZoneRead::good;
  if (word.size() != 5) return ZoneRead::bad;
  for (char c : word.substr(1))
    if (!isAsciiDigit(c)) return ZoneRead::bad;
  return ZoneRead::good;
}

// A zone of one to five letters at the end, after a blank: libetpan
// knows only some ("UT", "GMT", "EST"...) and takes the start of others
// ("UT" of "UTC"), so it is taken off before the parse. The value without
// it, or nothing when there is none.
std::optional<std::string_view> withoutLettersZone(std::string_view s) {
  std::size_t end = s.size();
  while (end > 0 && isBlankOrTab(s[end - 1])) --end;
  std::size_t begin = end;
  while (begin > 0 && isAsciiLetter(s[begin - 1])) --begin;
  if (begin == end || end - begin > 5 || begin == 0 || !isBlankOrTab(s[begin - 1]))
    return std::nullopt;
  std::size_t before = begin;
  while (before > 0 && isBlankOrTab(s[before - 1])) --before;
  if (before == 0) return std::nullopt;
  return s.substr(0, begin);
}

// RFC 5322's obsolete two- and three-digit years; no year past 9999 fits
// the field.
std::optional<int> fullYear(int year) {
  if (year < 0 || year > 9999) return std::nullopt;
  if (year < 50) return 2000 + year;
  if (year < 1000) return 1900 + year;
  return year;
}

}  // namespace

std::optional<Text> mailDateField(std::string_view value) {
  std::optional<std::string> plain = withoutComments(value);
  if (!plain || !dayNameHasComma(*plain)) return std::nullopt;

  std::string_view text(*plain);
  const std::optional<std::string_view> beforeZone = withoutLettersZone(text);
  if (beforeZone) text = *beforeZone;
  std::size_t taken = 0;
  mailimf_date_time* parsed = nullptr;
  if (mailimf_date_time_parse(text.data(), text.size(), &taken, &parsed) != MAILIMF_NO_ERROR)
    return std::nullopt;
  DateTime date(parsed);

  // Nothing may follow the zone, nor a zone of letters another zone.
  const ZoneRead zone = zoneRead(text.substr(0, taken));
  if (zone == ZoneRead::bad || (beforeZone && zone == ZoneRead::good) ||
      skipBlanks(text, taken) != text.size())
    return std::nullopt;

  // libetpan reads day 32, hour 25 and second 61 as they stand.
  const mailimf_date_time& d = *date;
  std::optional<int> year = fullYear(d.dt_year);
  if (!year || d.dt_month < 1 || d.dt_month > 12 || d.dt_day < 1 || d.dt_day > 31 ||
      d.dt_hour < 0 || d.dt_hour > 23 || d.dt_min < 0 || d.dt_min > 59 || d.dt_sec < 0 ||
      d.dt_sec > 60)
    return std::nullopt;

  char field[17];
  std::snprintf(field, sizeof field, "%02d-%02d-%04d %02d:%02d", d.dt_month, d.dt_day, *year,
                d.dt_hour, d.dt_min);
  return Text(field, 16);
}

}  // namespace kelvndr
