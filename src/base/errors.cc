/*
 * Turns a failure number into the exception that carries it and into the words shown for it. Both
 * raiseError forms throw a ProgramError, one with the ordinary circumstance and one with the
 * circumstance it is given. what() and errorMeaning take their words from one constant table, so
 * no text is allocated while a failure is reported.
 */
#include "base/errors.h"

namespace kelvndr {

namespace {

struct Meaning {
  ErrorNumber number;
  const char* text;
};

// Searched by number, so the order of rows is free; an enumerator without a row here reads as
// "Unprintable error".
constexpr Meaning meanings[] = {
    {ErrorNumber::illegalFunctionCall, "Illegal function call"},
    {ErrorNumber::outOfStringSpace, "Out of string space"},
    {ErrorNumber::deviceTimeout, "Device timeout"},
    {ErrorNumber::deviceFault, "Device fault"},
    {ErrorNumber::outOfPaper, "Out of paper"},
    {ErrorNumber::badFileNameOrNumber, "Bad file name or number"},
    {ErrorNumber::fileNotFound, "File not found"},
    {ErrorNumber::badFileMode, "Bad file mode"},
    {ErrorNumber::fileAlreadyOpen, "File already open"},
    {ErrorNumber::deviceIoError, "Device I/O error"},
    {ErrorNumber::diskFull, "Disk full"},
    {ErrorNumber::inputPastEndOfFile, "Input past end of file"},
    {ErrorNumber::badFileName, "Bad file name"},
    {ErrorNumber::notAMessageToQuote, "Not a message to quote"},
    {ErrorNumber::tooManyFiles, "Too many files"},
    {ErrorNumber::deviceUnavailable, "Device unavailable"},
    {ErrorNumber::permissionDenied, "Permission denied"},
    {ErrorNumber::diskNotReady, "Disk not ready"},
    {ErrorNumber::diskMediaError, "Disk-media error"},
    {ErrorNumber::pathFileAccessError, "Path/File access error"},
    {ErrorNumber::pathNotFound, "Path not found"},
};

}  // namespace

const char* ProgramError::what() const noexcept {
  return errorMeaning(numberOf(number));
}

void raiseError(ErrorNumber number, int cause) {
  throw ProgramError(number, cause);
}

void raiseError(ErrorNumber number, Circumstance circumstance, int cause) {
  throw ProgramError(number, cause, circumstance);
}

// Takes a plain int, so a number outside the enumeration is allowed; the result points to a
// literal and outlives the exception.
const char* errorMeaning(int number) {
  for (const Meaning& m : meanings) {
    if (numberOf(m.number) == number) return m.text;
  }
  return "Unprintable error";
}

}  // namespace kelvndr
