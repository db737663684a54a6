#pragma once
// Runs a piece of code in a child process and collects its exit status and
// everything it wrote to standard output and standard error, separately.
// The readers and the option parser end the process on bad input, so their
// failures can only be observed from outside.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace pmc_test {

struct Captured {
    int status;  // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

inline std::string slurp(const char* path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// fn's return counts as status 0.
template <class F>
Captured runCaptured(F fn) {
    std::fflush(stdout);
    std::fflush(stderr);
    char outName[] = "/tmp/pmc-test-outXXXXXX";
    char errName[] = "/tmp/pmc-test-errXXXXXX";
    int outFd = mkstemp(outName);
    int errFd = mkstemp(errName);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, 1);
        dup2(errFd, 2);
        fn();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(0);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    Captured r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = slurp(outName);
    r.err = slurp(errName);
    close(outFd);
    close(errFd);
    unlink(outName);
    unlink(errName);
    return r;
}

}  // namespace pmc_test
