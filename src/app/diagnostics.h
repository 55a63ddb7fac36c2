// The lines that go to standard error, as coreutils tools write theirs:
//
//   kelvndr: NAME: CAUSE (error N)        every failure with an error number
//   kelvndr: CAUSE (error N)              one that is not about the file
//   Waiting For NAME (Another Program Has It) a lock not had in half a second
//   kelvndr: NAME: an interrupted rewrite was undone; the file is as it was
//   before it                             a rewrite in place settled, and on
//   kelvndr: NAME: the old text could not be put back (CAUSE); it is kept
//   in JOURNAL                            a failing rewrite in place
//
// NAME is the file as the user typed it, blanks and all, quoted
// (app/name_quoting.h); CAUSE is the condition where the failure's
// circumstance names it (a line too long, a FIFO or a device where a file
// is wanted), else the host's description of the failed call, else the
// meaning of the number. The report on standard output is not
// changed by any of them.
#pragma once

#include "base/errors.h"
#include "base/vocabulary.h"

namespace kelvndr {

// The file the run works on, as typed; set when the mode is chosen. Until
// then a failure names no file.
void setFileOfTheRun(const Text& typedName);

// How long the run waits for a lock, for the cause of a lock not had.
void setLockWaitOfTheRun(int milliseconds);

// The diagnostic line of a failure, with its line feed.
Text diagnosticLine(int number, int cause, Circumstance circumstance);

// Writes diagnosticLine to standard error; a failing write is lost.
void writeDiagnostic(int number, int cause, Circumstance circumstance);

// What the file layer calls of a rewrite journal (files/file_access.h's
// JournalNotices): the lines above, and, for a journal left, its path for
// the cause of the 75 that follows.
void noticeRewriteUndone() noexcept;
void noticeJournalLeft(const char* journal) noexcept;
void noticeOldTextKept(const char* journal, int cause) noexcept;

// What the file layer calls when a lock has not come within about half a
// second: the waiting line, once in a run, when standard error is a
// terminal, and again after each stop while the wait goes on.
void noticeLockWait() noexcept;

}  // namespace kelvndr
