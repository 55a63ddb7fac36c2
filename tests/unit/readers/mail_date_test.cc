// The Date field of a saved e-mail read as the quotation's date field.
#include "readers/mail_date.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvndr {
namespace {

// One Date value and the field it must give. The name ends up in the test's name, so it has to be
// unique in the table and made of letters and digits.
struct DateCase {
  const char* name;
  std::string value;
  const char* field;  // nullptr: no date
};

// GoogleTest finds this through the argument's namespace and prints the name alone, which keeps
// the million parentheses of HostileNesting out of the test log.
void PrintTo(const DateCase& c, std::ostream* os) {
  *os << c.name;
}

// The time is given as written, with no shift by the zone: 21:47:03 -0500 stays 21:47. Seconds are
// dropped but still checked, so 60 passes and 61 gives no date. A year of two digits counts from
// 2000 up to 49 and from 1900 from 50 on; one of three digits is added to 1900, so 126 is 2026.
// The zone may be missing, but one that is there has to be whole, with nothing but comments after
// it.
const DateCase dateCases[] = {
    {"Full", " Fri, 18 Dec 2026 21:47:03 +0000", "12-18-2026 21:47"},
    {"NoDayName", "18 Dec 2026 21:47:03 -0500", "12-18-2026 21:47"},
    {"NoSeconds", "Fri, 18 Dec 2026 09:05 +0100", "12-18-2026 09:05"},
    {"NoZone", "Fri, 18 Dec 2026 21:47:03", "12-18-2026 21:47"},
    {"OneDigitDay", "Tue, 1 Dec 2026 21:47:03 +0000", "12-01-2026 21:47"},
    {"MonthInAnyCase", "18 dEC 2026 21:47 +0000", "12-18-2026 21:47"},
    {"TwoDigitYearBelowFifty", "18 Dec 49 21:47 +0000", "12-18-2049 21:47"},
    {"TwoDigitYearFifty", "18 Dec 50 21:47 +0000", "12-18-1950 21:47"},
    {"TwoDigitYearZero", "1 Jan 00 00:00 +0000", "01-01-2000 00:00"},
    {"ThreeDigitYear", "18 Dec 126 21:47 +0000", "12-18-2026 21:47"},
    {"CommentsAnywhere", "Fri, (x) 18 (y (nested)) Dec 2026 21:47:03 +0000 (UTC)",
     "12-18-2026 21:47"},
    {"ZoneOfLetters", "18 Dec 2026 21:47:03 CEST", "12-18-2026 21:47"},
    {"ZoneKnownToRfc", "18 Dec 2026 21:47:03 EST", "12-18-2026 21:47"},
    {"MilitaryZone", "18 Dec 2026 21:47:03 Z", "12-18-2026 21:47"},
    {"ZoneOfFiveLetters", "18 Dec 2026 21:47:03 ABCDE", "12-18-2026 21:47"},
    {"FoldedValue", " Fri, 18 Dec 2026\r\n 21:47:03 +0000", "12-18-2026 21:47"},
    {"LeapSecond", "31 Dec 2026 23:59:60 +0000", "12-31-2026 23:59"},
    {"Day31Hour23Minute59", "31 Dec 2026 23:59:59 +0000", "12-31-2026 23:59"},
    {"TextAfterZone", "18 Dec 2026 21:47:03 +0000 junk", nullptr},
    {"ZoneAfterZone", "18 Dec 2026 21:47:03 +0000 EST", nullptr},
    {"ZoneOfSixLetters", "18 Dec 2026 21:47:03 ABCDEF", nullptr},
    {"ZoneOfTwoDigits", "Fri, 18 Dec 2026 21:47:03 +00", nullptr},
    {"ZoneOfLettersAndDigits", "18 Dec 2026 21:47:03 A1", nullptr},
    {"LettersRightAfterSeconds", "18 Dec 2026 21:47:0x", nullptr},
    {"Day32", "32 Dec 2026 21:47:03 +0000", nullptr},
    {"Day0", "0 Dec 2026 21:47:03 +0000", nullptr},
    {"Hour24", "18 Dec 2026 24:00:00 +0000", nullptr},
    {"Hour25", "18 Dec 2026 25:47:03 +0000", nullptr},
    {"Minute60", "18 Dec 2026 21:60:03 +0000", nullptr},
    {"Second61", "18 Dec 2026 21:47:61 +0000", nullptr},
    {"YearPast9999", "18 Dec 20260 21:47 +0000", nullptr},
    {"DayNameWithoutComma", "Fri 18 Dec 2026 21:47:03 +0000", nullptr},
    {"LongDayName", "Friday, 18 Dec 2026 21:47:03 +0000", nullptr},
    {"UnknownMonth", "18 Dez 2026 21:47:03 +0000", nullptr},
    {"NoTime", "18 Dec 2026", nullptr},
    {"UnclosedComment", "18 Dec 2026 21:47:03 +0000 (UTC", nullptr},
    {"CommentsTooDeep", "18 Dec 2026 21:47 " + std::string(33, '(') + std::string(33, ')'),
     nullptr},
    {"HostileNesting", "18 Dec 2026 21:47 " + std::string(1'000'000, '('), nullptr},
    {"Empty", "", nullptr},
    {"Words", "yesterday, about noon", nullptr},
};

class MailDate : public testing::TestWithParam<DateCase> {};

TEST_P(MailDate, GivesTheFieldOrNothing) {
  const DateCase& c = GetParam();
  const std::optional<Text> field = mailDateField(c.value);
  if (c.field == nullptr) {
    // The streamed message is evaluated only when the check fails, and then the field holds a
    // value to print.
    EXPECT_FALSE(field.has_value()) << *field;
  } else {
    // Ends the test when there is no date, since the next line dereferences the field.
    ASSERT_TRUE(field.has_value());
    EXPECT_EQ(*field, c.field);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MailDate, testing::ValuesIn(dateCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A plain TEST in the suite MailDate; the table's cases run as Cases/MailDate.
TEST(MailDate, CommentsNestedToTheBoundAreRead) {
  // 32 levels are read, and the zone after them too; CommentsTooDeep in the table has 33 and gives
  // nothing.
  const std::string value =
      "18 Dec 2026 21:47 " + std::string(32, '(') + std::string(32, ')') + " +0000";
  EXPECT_EQ(mailDateField(value), std::optional<Text>("12-18-2026 21:47"));
}

}  // namespace
}  // namespace kelvndr
