#pragma once
// Stopping a run before its count: a wall-clock time limit, and the signals
// by which users and schedulers end a job (SIGINT, SIGTERM, SIGXCPU,
// SIGHUP). Each sets a flag that preprocessing and the counters poll at
// their safe points; the run then prints its statistics as far as it got and
// the reason, and ends with its own status, without a count. A second
// SIGINT, SIGTERM or SIGHUP, a second or more after the first, ends the
// process at once.
#include "core/StopSignal.h"

namespace pmc {

// Stop signals this close together are one stop, sent twice.
const long kRepeatedStopMs = 1000;

// Installs the handlers and, when timeoutSeconds > 0, a timer of that many
// wall-clock seconds. Returns the flag: 0 while the run may go on, else the
// number of the signal that stopped it (SIGALRM for the time limit).
const StopSignal* installStopHandlers(int timeoutSeconds);

// Prints the comment line that says why the run stopped, on standard output.
void printStopReason(int signal, int timeoutSeconds);

}  // namespace pmc
