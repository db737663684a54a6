#pragma once
// Sends the process's standard output to /dev/null while alive, so that
// in-process counter runs do not flood the test log with their reports.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace testutil {

class StdoutSilencer {
    int saved;

public:
    StdoutSilencer() {
        std::cout.flush();
        std::fflush(stdout);
        saved = dup(1);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        close(devnull);
    }
    ~StdoutSilencer() {
        std::cout.flush();
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }
};

}  // namespace testutil
