#pragma once
// Running pmcount in place of pmcount-mcc.
#include <string>
#include <vector>

namespace pmc {

// The pmcount to run: $PMCOUNT when set and not empty, otherwise the file
// pmcount in the directory of the running pmcount-mcc executable.
std::string locatePmcount();

// Replaces this process by PROGRAM with ARGS (ARGS[0] is the program's name
// as it sees it), no shell involved, after making STDIN_FD (when not -1) its
// standard input. pmcount thus gets our signals and our parent directly, and
// its exit status or ending signal is the caller's without a relay; the
// descriptors it must read (side files) are inherited. Returns only by
// throwing McError (MCC_EXIT_RUN) when the program cannot be started.
[[noreturn]] void execPmcount(const std::string& program, const std::vector<std::string>& args, int stdinFd);

}  // namespace pmc
