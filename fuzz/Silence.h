#pragma once
// Sends standard output and standard error to /dev/null while alive: the
// readers print a message for every input they refuse, which would drown a
// fuzzing run's own report. The failure messages of the checks are printed
// after the silence ends.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace pmc_fuzz {

class Silence {
public:
    Silence() {
        flush();
        savedOut = dup(1);
        savedErr = dup(2);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        close(devnull);
    }
    ~Silence() {
        flush();
        dup2(savedOut, 1);
        dup2(savedErr, 2);
        close(savedOut);
        close(savedErr);
    }

private:
    int savedOut, savedErr;

    static void flush() {
        std::cout.flush();
        std::fflush(stdout);
        std::fflush(stderr);
    }

    Silence(const Silence&) = delete;
    Silence& operator=(const Silence&) = delete;
};

}  // namespace pmc_fuzz
