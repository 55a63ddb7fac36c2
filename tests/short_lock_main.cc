// The program with a lock wait short enough for the tests of a lock held
// past it: the same entry as the program's own main, handed 1.5 seconds.

#include "app/program.h"

int main(int argc, char** argv) {
  kelvndr::runKelvndr(argc, argv, 1500);
}
