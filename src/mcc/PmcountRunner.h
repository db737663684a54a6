#pragma once
// Starting pmcount as a child process and waiting for it, with the signals
// that would end pmcount-mcc forwarded to it instead.
#include <string>
#include <vector>

namespace pmc {

// The pmcount to run: $PMCOUNT when set and not empty, otherwise the file
// pmcount in the directory of the running pmcount-mcc executable.
std::string locatePmcount();

// Routes SIGINT, SIGTERM, SIGHUP and SIGQUIT to a handler that forwards them
// to the running child, or, while no child runs, removes the temporary
// directory (removeTempDirFromSignal) and lets the signal end the process.
void installSignalForwarding();

// Runs PROGRAM with ARGS (ARGS[0] is the program's name as it sees it) via
// fork and execv, no shell involved, sharing our standard streams. Returns
// the raw wait status. Throws McError (MCC_EXIT_RUN) when the program cannot
// be started.
int runChild(const std::string& program, const std::vector<std::string>& args);

// Ends the process the way a child with wait status STATUS ended: the same
// exit status, or the same signal.
[[noreturn]] void exitLike(int status);

}  // namespace pmc
