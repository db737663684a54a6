#pragma once
// Runs the pmcount program with arguments and collects its exit status and
// its standard output and standard error, separately.
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "io/Capture.h"

namespace pmc_test {

typedef Captured Outcome;

inline std::string readAll(const char* path) { return slurp(path); }

// Runs the program after setup() ran in the child, past the capture of
// its outputs (to redirect a descriptor, cap a resource).
template <class F>
Outcome runPmcountAfter(const std::vector<std::string>& args, F setup) {
    std::vector<std::string> all = {PMCOUNT_BIN};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : all) argv.push_back(&s[0]);
    argv.push_back(nullptr);
    return runCaptured([&] {
        setup();
        execv(argv[0], argv.data());
        _exit(127);
    });
}

// addressSpace > 0 caps the program's virtual memory (bytes).
inline Outcome runPmcount(const std::vector<std::string>& args, long addressSpace = 0) {
    return runPmcountAfter(args, [&] {
        if (addressSpace > 0) {
            struct rlimit lim = {(rlim_t)addressSpace, (rlim_t)addressSpace};
            setrlimit(RLIMIT_AS, &lim);
        }
    });
}

}  // namespace pmc_test
