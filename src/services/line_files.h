// Line files: the program's only access to files.
//
// A file is opened by name under a file number (1 to 255) for reading,
// writing or appending. Lines end with CR LF; when reading, a CR ends a line
// (an LF right after it belongs to the line end), an LF is a character, a
// NUL is dropped and the byte 26 ends the data. All bytes pass through a
// 512-byte buffer. Every failure raises the error number of its kind.
//
// Names: trailing blanks are dropped; `\` and `/` both separate components.
// Each component is found whatever its letter case: the exact name wins,
// otherwise the entry equal to it with ASCII letters compared without
// regard to case, and of several such entries the one whose name sorts
// first byte by byte (strcmp). Drive letters and device names give 68, as
// does anything that is not a regular file or a directory.
//
// A file opened for writing is written to a new file in the same directory
// (a symbolic link: in its target's) and renamed over the old one when it
// is closed; a failure at any point leaves the old file as it was. The new
// file keeps the old one's permission bits and, where it may, its owner; a
// hard link to the old file keeps the old content. An append that fails
// puts the file back as it was before it.
#pragma once

#include "base/vocabulary.h"

namespace kelvndr {

void openForReading(const Text& name, int fileNumber);
void openForWriting(const Text& name, int fileNumber);
// `spelling` is the name as the user typed it: a file that appending creates
// takes that case. By default the name itself.
void openForAppending(const Text& name, int fileNumber);
void openForAppending(const Text& name, int fileNumber, const Text& spelling);

bool atEnd(int fileNumber);
Text readLine(int fileNumber);
void writeText(int fileNumber, const Text& t);
void writeLine(int fileNumber, const Text& t);
void closeFile(int fileNumber);
void closeAllFiles();

// Used on the error trap's way out: every file still open is closed without
// finishing what was under way, so a file being rewritten or appended to is
// left exactly as it was before the run.
void abandonAllFiles();

}  // namespace kelvndr
