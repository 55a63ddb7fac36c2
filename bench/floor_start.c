/* The floor of starting a program: it writes kelvndr's usage text, the
 * screen of a run with no message named, in one write and ends; built with
 * -DVERSION_LINE, the line kelvndr --version writes instead.
 *
 *   floor_start > console
 *
 * Built static as C, it is what any static program costs to start, as the
 * floors do. Built static as C++ (c++ -x c++), it also carries what every
 * C++ program with exceptions starts with: the C++ library's start-up and
 * its larger image. kelvndr's usage run against the two shows what its own
 * start costs, and the C++ build against the C one what the language's
 * runtime costs before a program does anything. */

#ifdef __cplusplus
#include <stdexcept>
#endif
#include <stdio.h>

#include "floor_io.h"

#ifdef VERSION_LINE
static const char text[] = "kelvndr (Kelvander) 1.0\n";
#else
static const char text[] =
    "\r\nPlease State Reply Message In Command line.\r\n---\r\n"
    "KELVNDR [filename] For Quoting\r\n--- or ---\r\n"
    "KELVNDR [filename][+][your name] For Name, Time And Date Stamp\r\n---\r\n"
    "Kelvander 1.0 Should Be Used Within A Batch File. Consult Kelvndr.Doc\r\n";
#endif

int main(int argc, char **argv) {
#ifdef __cplusplus
  /* Never taken: a throw the compiler must keep links the runtime in. */
  try {
    if (argc > 1) throw std::runtime_error(argv[1]);
  } catch (const std::exception &e) {
    fprintf(stderr, "usage: floor_start > console (not %s)\n", e.what());
    return 2;
  }
#else
  if (argc > 1) {
    fprintf(stderr, "usage: floor_start > console (not %s)\n", argv[1]);
    return 2;
  }
#endif
  put(text);
  return 0;
}
