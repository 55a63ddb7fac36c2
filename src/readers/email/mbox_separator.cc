/*
 * Recognises the line that separates messages in an mbox file and rewrites its date, and takes off
 * the '>' that shields body lines beginning "From ". The separator's words are taken strictly left
 * to right, each call moving one shared position on, so the order of the calls is the order of the
 * fields. A word missing or out of range gives nothing rather than a partial date. The unescaping
 * works line by line and leaves every other byte as it was.
 */
#include "readers/email/mbox_separator.h"

#include <array>
#include <cstdio>
#include <string>

#include "base/text.h"
#include "readers/header_values.h"

namespace kelvndr {
namespace {

constexpr std::array<std::string_view, 7> dayNames = {"Mon", "Tue", "Wed", "Thu",
                                                      "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 12> monthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The words of a line one after the other, blanks between them.
class Words {
 public:
  explicit Words(std::string_view s) : s_(s) {}
  // The next word; empty at the end, or when no blank came before it.
  std::string_view next(bool blankFirst = true) {
    // With `blankFirst`, a call that finds no blank returns empty and stays where it is. Only the
    // sender is read without it, as "From " has already taken the blank before it.
    const std::size_t start = at_;
    while (at_ < s_.size() && isBlankOrTab(s_[at_])) ++at_;
    if (blankFirst && at_ == start) return {};
    const std::size_t begin = at_;
    while (at_ < s_.size() && !isBlankOrTab(s_[at_])) ++at_;
    return s_.substr(begin, at_ - begin);
  }
  bool atEnd() const { return at_ == s_.size(); }

 private:
  std::string_view s_;
  std::size_t at_ = 0;
};

// The length limit also keeps `value` from overflowing: callers here ask for at most four digits.
// An empty word fails the minimum.
std::optional<int> number(std::string_view digits, std::size_t minLength, std::size_t maxLength) {
  if (digits.size() < minLength || digits.size() > maxLength) return std::nullopt;
  int value = 0;
  for (char c : digits) {
    if (!isAsciiDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

template <std::size_t N>
std::optional<int> nameIndex(const std::array<std::string_view, N>& names, std::string_view word) {
  for (std::size_t i = 0; i < N; ++i)
    if (equalsNoCase(word, names[i])) return static_cast<int>(i);
  return std::nullopt;
}

// A sign and four digits, as "+0100", or one to five letters, as "EST".
bool isZone(std::string_view word) {
  if (word.size() == 5 && (word[0] == '+' || word[0] == '-'))
    return number(word.substr(1), 4, 4).has_value();
  if (word.empty() || word.size() > 5) return false;
  for (char c : word)
    if (!isAsciiLetter(c)) return false;
  return true;
}

}  // namespace

std::optional<Text> mboxSeparatorDate(std::string_view line) {
  constexpr std::string_view from = "From ";
  if (!line.starts_with(from)) return std::nullopt;
  Words words(line.substr(from.size()));
  if (words.next(false).empty()) return std::nullopt;  // the sender
  if (!nameIndex(dayNames, words.next())) return std::nullopt;
  const std::optional<int> month = nameIndex(monthNames, words.next());
  const std::optional<int> day = number(words.next(), 1, 2);
  const std::string_view time = words.next();
  if (!month || !day || *day < 1 || *day > 31) return std::nullopt;
  // Must come before the substr and index reads below, which need at least five characters, or
  // eight when there are seconds.
  if (time.size() != 5 && time.size() != 8) return std::nullopt;
  const std::optional<int> hour = number(time.substr(0, 2), 2, 2);
  const std::optional<int> minute = number(time.substr(3, 2), 2, 2);
  // Seconds may be 60, a leap second; 99 stands for digits that could not be read, so that they
  // fail the same test.
  const bool secondsRead =
      time.size() == 5 || (time[5] == ':' && number(time.substr(6), 2, 2).value_or(99) <= 60);
  if (time[2] != ':' || !hour || !minute || *hour > 23 || *minute > 59 || !secondsRead)
    return std::nullopt;
  std::string_view year = words.next();
  // One zone may stand before the year; whatever follows the year is not looked at.
  if (isZone(year) && !number(year, 4, 4)) year = words.next();
  const std::optional<int> fullYear = number(year, 4, 4);
  if (!fullYear) return std::nullopt;
  char field[64];  // room for any int, though each is in range here
  // "Sat Jan  3 01:05:09 2015" gives "01-03-2015 01:05", 16 characters: seconds and zone are
  // dropped, with no conversion of the hour.
  std::snprintf(field, sizeof field, "%02d-%02d-%04d %02d:%02d", *month + 1, *day, *fullYear, *hour,
                *minute);
  return Text(field, 16);
}

namespace {

bool isEscapedFrom(std::string_view line) {
  const std::size_t quotes = line.find_first_not_of('>');
  // A line of '>' alone gives npos, which must be ruled out before substr, as that would throw.
  return quotes != 0 && quotes != std::string_view::npos &&
         line.substr(quotes).starts_with("From ");
}

template <typename Each>
void forEachLine(std::string_view bytes, Each&& each) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t lf = bytes.find('\n', at);
    const std::size_t next = lf == std::string_view::npos ? bytes.size() : lf + 1;
    // The line keeps its line feed, so that the pieces joined give the same bytes; a last line
    // without one is passed too.
    each(bytes.substr(at, next - at));
    at = next;
  }
}

}  // namespace

bool holdsMboxrdEscape(std::string_view message) {
  bool found = false;
  forEachLine(message, [&](std::string_view line) { found = found || isEscapedFrom(line); });
  return found;
}

std::string withMboxrdEscapesUndone(std::string_view message) {
  std::string out;
  out.reserve(message.size());
  forEachLine(message, [&](std::string_view line) {
    // One '>' goes, whatever their number: ">>From " becomes ">From ".
    if (isEscapedFrom(line)) line.remove_prefix(1);
    out += line;
  });
  return out;
}

}  // namespace kelvndr
