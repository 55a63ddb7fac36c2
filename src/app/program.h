// The program from its first step to its exit, with the settings that the
// entry point (main) hands in.
#pragma once

#include "platform/host_files.h"

namespace kelvndr {

// Guards the standard descriptors, starts the console and the keyboard (not
// for --help and --version, which only write a text), makes the file access
// on the host's file system with a lock wait of `lockWaitMilliseconds`, and
// runs the program under the error trap, which ends the process.
[[noreturn]] void runKelvndr(int argc, const char* const* argv, int lockWaitMilliseconds);
// The same on the file system `files` (a test's build that stops itself at
// a chosen call).
[[noreturn]] void runKelvndr(int argc, const char* const* argv, int lockWaitMilliseconds,
                             host::FileSystem& files);

}  // namespace kelvndr
