// The date of a saved mail message as the quotation's date field shows it.
#pragma once

#include <optional>
#include <string_view>

#include "base/vocabulary.h"

namespace kelvndr {

// The field `MM-DD-YYYY HH:MM` for the value of a Date field (its bytes as
// they stand after the colon, folded or not) when the value reads as an
// RFC 5322 date-time, the obsolete forms included; nothing otherwise.
//
// The value reads so when it is: an optional day name of three letters and
// a comma, a day, a month name of three letters in any case, a year, hh:mm
// with optional :ss, and an optional zone (+hhmm, -hhmm, or one to five
// letters), with nothing after it; comments in parentheses may stand
// anywhere and are passed over. A two-digit year below 50 is 2000 + it,
// one of 50 or above 1900 + it, a three-digit year 1900 + it (RFC 5322's
// obsolete years). Day 1 to 31, hour 0 to 23, minute 0 to 59 and second 0
// to 60 are read; anything else is no date. The field gives the date and
// clock as written: no zone is converted.
std::optional<Text> mailDateField(std::string_view value);

}  // namespace kelvndr
