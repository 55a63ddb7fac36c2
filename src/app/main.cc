// kelvndr: quotes a captured message for a reply, or signs a reply with the
// user's name and the date and time.

#include "app/program.h"

namespace {

// A lock not had within 10 seconds: another run is stuck, or holds the file
// for far longer than any of this program's jobs takes.
constexpr int lockWaitMilliseconds = 10000;

}  // namespace

int main(int argc, char** argv) {
  kelvndr::runKelvndr(argc, argv, lockWaitMilliseconds);
}
