// Failures: every operation that fails calls raiseError, which never returns.
// It throws a ProgramError that the error trap catches once, at the top; no
// caller checks results.
#pragma once

#include <exception>

#include "base/vocabulary.h"

namespace kelvndr {

// The fixed numbering of failures; errorMeaning gives each one's text.
enum class ErrorNumber : int {
  illegalFunctionCall = 5,   // an argument out of range
  outOfStringSpace = 14,     // no memory left for a text
  deviceTimeout = 24,        //
  deviceFault = 25,          // a device reports a write fault
  outOfPaper = 27,           //
  badFileNameOrNumber = 52,  // an empty name, a file number not open
  fileNotFound = 53,         //
  badFileMode = 54,          // a file used against the mode it was opened in
  fileAlreadyOpen = 55,      //
  deviceIoError = 57,        // a disk or device failure not covered below
  diskFull = 61,             //
  inputPastEndOfFile = 62,   //
  badFileName = 64,          // a forbidden character or a wildcard
  notAMessageToQuote = 65,   // a file of a kind kelvndr does not quote or sign
  tooManyFiles = 67,         // no handle or directory entry left
  deviceUnavailable = 68,    // a device or disk unit this host does not have
  permissionDenied = 70,     // write-protected, or another program's lock
  diskNotReady = 71,         //
  diskMediaError = 72,       //
  pathFileAccessError = 75,  // access refused for another reason
  pathNotFound = 76,         //
};

// What a failure was about, where its number and cause do not tell it all:
// for the diagnostic that names the file and the cause.
enum class Circumstance {
  ordinary,          // the file of the run, or nothing to name
  consoleOutput,     // standard output failed, not the file
  lockNotHad,        // another run held the file for the whole wait
  changedMeanwhile,  // the file changed or went while the question was asked
  // 75: the journal of an interrupted rewrite stays, the file written since
  interruptedRewriteLeft,
  // Why a file is not a message to quote (65):
  moreThanOneMessage,  // a mailbox or a save holding a second message
  noTextToQuote,       // an e-mail without a text to quote (plain or HTML)
  htmlTooComplex,      // an e-mail whose HTML is past the bounds of its parse
  utf16Text,           // a file that begins with a UTF-16 byte order mark
  utf32Text,           // a file that begins with a UTF-32 byte order mark
  // Conditions that the number's meaning does not name:
  lineTooLong,     // 5: a line of the message longer than a text can be
  lineStoreFull,   // 14: more text than the line store holds
  notRegularFile,  // 68: a FIFO, a device or a socket where a file is wanted
};

// What raiseError throws. Nothing but the error trap (and tests) catches it.
// `cause` is the errno of the host call whose failure led to the number, or
// 0 where no host call failed (a name rule, a lock not had in time).
struct ProgramError : std::exception {
  ProgramError(ErrorNumber n, int hostCause, Circumstance c = Circumstance::ordinary)
      : number(n), cause(hostCause), circumstance(c) {}
  const char* what() const noexcept override;

  ErrorNumber number;
  int cause = 0;
  Circumstance circumstance = Circumstance::ordinary;
};

[[noreturn]] void raiseError(ErrorNumber number, int cause = 0);
[[noreturn]] void raiseError(ErrorNumber number, Circumstance circumstance, int cause = 0);

// The number as the report shows it.
constexpr int numberOf(ErrorNumber number) {
  return static_cast<int>(number);
}

// The meaning text of an error number, "Unprintable error" for one without.
const char* errorMeaning(int number);

}  // namespace kelvndr
