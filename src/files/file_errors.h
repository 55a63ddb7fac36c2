// The error numbers of the host's file failures: which errno gives which
// number, for opening in each mode and for moving bytes; and the two causes
// of 70 that no errno tells.
#pragma once

#include "base/errors.h"

namespace kelvndr {

enum class Opening { reading = 0, writing = 1, appending = 2 };

// Opening or creating a file failed with `hostError`.
ErrorNumber openRefusal(int hostError, Opening opening);

// Reading, writing, syncing, renaming into place or locking failed.
ErrorNumber transferFailure(int hostError);

// Raise the number of the failure, with the host's errno as its cause.
[[noreturn]] void raiseOpenRefusal(int hostError, Opening opening);
[[noreturn]] void raiseTransferFailure(int hostError);

// 70, Permission denied, for another run that held the file's lock for the
// whole wait.
[[noreturn]] void raiseLockNotHad();
// 70, Permission denied, for a file that changed or went since it was read
// (while the question was asked).
[[noreturn]] void raiseChangedMeanwhile();

}  // namespace kelvndr
