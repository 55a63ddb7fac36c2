#include "files/file_locks.h"

namespace kelvndr {

// The tests that wait for a lock held past the limit should not take the
// program's ten seconds.
extern const int lockWaitMilliseconds = 1500;

}  // namespace kelvndr
