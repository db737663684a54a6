#pragma once
// How the readers end the run on input they reject. By default the process
// exits at once with the status, after the reader printed its message. A
// fuzz target or a test that feeds many inputs to the readers in one process
// installs a handler that unwinds instead (by throwing); the readers release
// what they hold when unwound.
namespace pmc {

// Must not return: it ends the process or throws.
typedef void (*RejectionHandler)(int status);

// Installs handler (nullptr: exit at once) for the calling thread and
// returns the previous one.
RejectionHandler setRejectionHandler(RejectionHandler handler);

// Ends the reading with the given exit status: through the installed
// handler, or by exiting the process.
[[noreturn]] void rejectInput(int status);

}  // namespace pmc
