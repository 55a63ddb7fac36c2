// Appending: the write position, the line ends of the file, and putting the
// file back when the append cannot be finished.
//
// The write position of a file of s bytes: 0 when it is empty, otherwise
// the first byte 26 among its last 128 bytes, or s when there is none. The
// bytes written overwrite what lies there; the file is never shortened. An
// existing LF file gets LF line ends; a new, empty or CR LF file gets CR LF.
#pragma once

#include <functional>

#include "files/open_file.h"

namespace kelvndr {

// Opens f.path for appending under an exclusive lock, creating it when it is
// not there; `check` is given the status of a file that is there before it
// is locked.
void startAppend(OpenFile& f, const std::function<void(const host::FileStatus&)>& check);

// Writes out what is pending and syncs the file.
void finishAppend(OpenFile& f);

// Puts the file back as it was. Async-signal-safe: the fatal-signal
// clean-up uses it.
void undoAppend(OpenFile& f);

}  // namespace kelvndr
