#include "files/file_locks.h"

namespace kelvndr {

// A lock not had within 10 seconds: another run is stuck, or holds the file
// for far longer than any of this program's jobs takes.
extern const int lockWaitMilliseconds = 10000;

}  // namespace kelvndr
