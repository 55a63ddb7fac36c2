// Signals: which are ignored, which end the program after putting the
// terminal back, and the stop and continue of job control.
#pragma once

namespace kelvndr {

// SIGPIPE, SIGINT and SIGXFSZ ignored; SIGTERM, SIGHUP and SIGQUIT (and the
// crash signals) write out the console output gathered so far, restore the
// terminal, run the file clean-up, then end the process with the signal's
// default action; SIGTSTP restores the terminal while stopped, SIGCONT puts
// single-key mode and the colours back and shows again what the program
// asked. A signal the program was started with ignored (nohup) stays ignored.
// Without jobControl SIGTSTP and SIGCONT keep their actions: with no
// terminal there is nothing to put back at a stop.
void installSignalHandlers(bool jobControl = true);

// A clean-up the fatal-signal handlers run before the process ends (the
// clean-up registry undoes every change to a file under way). Must be
// async-signal-safe.
void setSignalCleanup(void (*cleanup)());

// What the fatal-signal handlers write out before the terminal is put back
// (the console's gathered output). Must be async-signal-safe.
void setSignalOutput(void (*writeOut)());

// What the program shows again when it continues after a stop (the question
// it waits on). Must be async-signal-safe.
void setContinueOutput(void (*showAgain)());

// The keys a shell user reaches for, taken at the question as the terminal
// would take them with its signals on. Both go to the program's own process
// group, as the terminal sends them to the foreground job.
// Stops the job by SIGTSTP (the stop handler puts the terminal back and
// single-key mode comes back when it continues).
void stopAsJob();
// Ends the job by SIGINT with its default action, so that a shell running
// the program in a loop stops the loop. Call after the terminal is put back.
[[noreturn]] void endByInterrupt();

// While on, SIGINT is a fatal signal as SIGTERM is (output written out, the
// terminal and the files put back, then the end by SIGINT); while off it is
// ignored again. A SIGINT ignored when the program started stays ignored.
void letInterruptEndTheProgram(bool on);

// How many times the program has been continued after a stop, so that a
// wait can leave out the time it was stopped.
int continuesSoFar();

}  // namespace kelvndr
