/*
 * Ties each error's enumerator to its number and its message, and checks the exception that
 * carries it. The table is read in two steps: numberOf leads from enumerator to number, and
 * errorMeaning from that number to the text. Numbers without a message share one fallback text,
 * and raiseError has to leave by throwing ProgramError.
 */
#include "base/errors.h"

#include <gtest/gtest.h>

namespace kelvndr {
namespace {

TEST(ErrorMeaning, EveryNumberTheProgramRaisesHasItsText) {
  struct Case {
    ErrorNumber number;
    int value;
    const char* meaning;
  };
  const Case cases[] = {
      {ErrorNumber::illegalFunctionCall, 5, "Illegal function call"},
      {ErrorNumber::outOfStringSpace, 14, "Out of string space"},
      {ErrorNumber::deviceTimeout, 24, "Device timeout"},
      {ErrorNumber::deviceFault, 25, "Device fault"},
      {ErrorNumber::outOfPaper, 27, "Out of paper"},
      {ErrorNumber::badFileNameOrNumber, 52, "Bad file name or number"},
      {ErrorNumber::fileNotFound, 53, "File not found"},
      {ErrorNumber::badFileMode, 54, "Bad file mode"},
      {ErrorNumber::fileAlreadyOpen, 55, "File already open"},
      {ErrorNumber::deviceIoError, 57, "Device I/O error"},
      {ErrorNumber::diskFull, 61, "Disk full"},
      {ErrorNumber::inputPastEndOfFile, 62, "Input past end of file"},
      {ErrorNumber::badFileName, 64, "Bad file name"},
      {ErrorNumber::notAMessageToQuote, 65, "Not a message to quote"},
      {ErrorNumber::tooManyFiles, 67, "Too many files"},
      {ErrorNumber::deviceUnavailable, 68, "Device unavailable"},
      {ErrorNumber::permissionDenied, 70, "Permission denied"},
      {ErrorNumber::diskNotReady, 71, "Disk not ready"},
      {ErrorNumber::diskMediaError, 72, "Disk-media error"},
      {ErrorNumber::pathFileAccessError, 75, "Path/File access error"},
      {ErrorNumber::pathNotFound, 76, "Path not found"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numberOf(c.number), c.value);
    EXPECT_STREQ(errorMeaning(c.value), c.meaning) << c.value;
  }
}

TEST(ErrorMeaning, NumbersWithoutOneAreUnprintable) {
  // Samples gaps between known numbers, such as 56 between 55 and 57, and values outside them: 77
  // just past the last, 76, and 0 and -1 below the first, 5.
  for (const int number : {0, 1, 2, 6, 7, 13, 56, 63, 69, 77, 255, -1}) {
    EXPECT_STREQ(errorMeaning(number), "Unprintable error") << number;
  }
}

TEST(RaiseError, ThrowsTheNumberItIsGiven) {
  try {
    raiseError(ErrorNumber::diskFull);
    // Without this line a raiseError that simply returned would pass, since the check in the
    // handler would never run.
    FAIL() << "raiseError returned";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.number, ErrorNumber::diskFull);
  }
}

}  // namespace
}  // namespace kelvndr
