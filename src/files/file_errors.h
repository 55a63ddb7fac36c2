// The error numbers of the host's file failures: which errno gives which
// number, for opening in each mode and for moving bytes.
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

}  // namespace kelvndr
