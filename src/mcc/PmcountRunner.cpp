/*
 * Finds the pmcount program and turns the current process into it; a failing system call on the
 * way becomes an McError with the errno text.
 */
#include "mcc/PmcountRunner.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "mcc/McError.h"

namespace pmc {

std::string locatePmcount() {
    const char* env = std::getenv("PMCOUNT");
    if (env != nullptr && *env != '\0') return env;
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) throw McError(MCC_EXIT_RUN, std::string("cannot find the pmcount-mcc executable: ") + std::strerror(errno));
    // readlink adds no terminating NUL, so the length it returned bounds the string.
    std::string path(self, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    // Keeps the slash: /opt/bin/pmcount-mcc has its last one at 8, and the first 9 characters give
    // /opt/bin/pmcount.
    return path.substr(0, slash + 1) + "pmcount";
}

void execPmcount(const std::string& program, const std::vector<std::string>& args, int stdinFd) {
    std::vector<char*> argv;
    // The pointers borrow from args, which must stay unchanged until execv.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (stdinFd >= 0 && stdinFd != STDIN_FILENO && dup2(stdinFd, STDIN_FILENO) < 0)
        throw McError(MCC_EXIT_RUN, std::string("cannot hand the formula to pmcount: ") + std::strerror(errno));
    execv(program.c_str(), argv.data());
    throw McError(MCC_EXIT_RUN, "cannot run " + program + ": " + std::strerror(errno));
}

}  // namespace pmc
