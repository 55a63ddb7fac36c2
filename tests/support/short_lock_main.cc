// The program with a lock wait short enough for the tests of a lock held
// past it: the same entry as the program's own main, handed the tests' short wait.

#include "app/program.h"
#include "file_access_for_tests.h"

int main(int argc, char** argv) {
  kelvndr::runKelvndr(argc, argv, kelvndr::testing::testLockWaitMilliseconds);
}
