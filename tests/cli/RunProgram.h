#pragma once
// Runs the pmcount program with arguments and collects its exit status and
// its standard output and standard error, separately.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pmc_test {

struct Outcome {
    int status;  // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

inline std::string readAll(const char* path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// addressSpace > 0 caps the program's virtual memory (bytes).
inline Outcome runPmcount(const std::vector<std::string>& args, long addressSpace = 0) {
    char outName[] = "/tmp/pmc-cli-outXXXXXX";
    char errName[] = "/tmp/pmc-cli-errXXXXXX";
    int outFd = mkstemp(outName);
    int errFd = mkstemp(errName);
    std::vector<std::string> all = {PMCOUNT_BIN};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : all) argv.push_back(&s[0]);
    argv.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, 1);
        dup2(errFd, 2);
        if (addressSpace > 0) {
            struct rlimit lim = {(rlim_t)addressSpace, (rlim_t)addressSpace};
            setrlimit(RLIMIT_AS, &lim);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    Outcome r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = readAll(outName);
    r.err = readAll(errName);
    close(outFd);
    close(errFd);
    unlink(outName);
    unlink(errName);
    return r;
}

}  // namespace pmc_test
