// The program from its first step to its exit, with the settings that the
// entry point (main) hands in.
#pragma once

namespace kelvndr {

// Guards the standard descriptors, starts the console and the keyboard, makes
// the file access on the host's file system with a lock wait of
// `lockWaitMilliseconds`, and runs the program under the error trap, which
// ends the process.
[[noreturn]] void runKelvndr(int argc, const char* const* argv, int lockWaitMilliseconds);

}  // namespace kelvndr
