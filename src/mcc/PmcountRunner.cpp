#include "mcc/PmcountRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "mcc/McError.h"
#include "mcc/TempDir.h"

namespace pmc {

namespace {

const int kForwarded[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
volatile sig_atomic_t g_child = 0;

void onSignal(int sig) {
    int saved = errno;
    if (g_child > 0) {
        // pmcount decides how to end; we report its end once waitpid returns.
        kill(static_cast<pid_t>(g_child), sig);
        errno = saved;
        return;
    }
    removeTempDirFromSignal();
    signal(sig, SIG_DFL);
    raise(sig);  // delivered when the handler returns
    errno = saved;
}

void blockForwarded(sigset_t& old) {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kForwarded) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &old);
}

}  // namespace

std::string locatePmcount() {
    const char* env = std::getenv("PMCOUNT");
    if (env != nullptr && *env != '\0') return env;
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) throw McError(MCC_EXIT_RUN, std::string("cannot find the pmcount-mcc executable: ") + std::strerror(errno));
    std::string path(self, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return path.substr(0, slash + 1) + "pmcount";
}

void installSignalForwarding() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onSignal;
    sigfillset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: waitpid returns EINTR and loops
    for (int s : kForwarded) {
        struct sigaction old;
        sigaction(s, nullptr, &old);
        // A signal ignored by whoever started us stays ignored, as a shell
        // expects for background jobs.
        if (old.sa_handler == SIG_IGN) continue;
        sigaction(s, &sa, nullptr);
    }
}

int runChild(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The child reports a failed execv through this pipe; a successful one
    // closes it (close-on-exec), so the parent reads end of file.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) throw McError(MCC_EXIT_RUN, std::string("pipe: ") + std::strerror(errno));

    // Signals stay blocked from fork until the child is known to the handler:
    // otherwise a signal in between would be neither forwarded nor acted on.
    sigset_t old;
    blockForwarded(old);
    pid_t pid = fork();
    if (pid < 0) {
        int err = errno;
        sigprocmask(SIG_SETMASK, &old, nullptr);
        close(report[0]);
        close(report[1]);
        throw McError(MCC_EXIT_RUN, std::string("fork: ") + std::strerror(err));
    }
    if (pid == 0) {
        // Our handlers must not run in the child: they would remove the
        // parent's files. Default actions are restored before unblocking.
        for (int s : kForwarded) {
            struct sigaction cur;
            sigaction(s, nullptr, &cur);
            if (cur.sa_handler != SIG_IGN) signal(s, SIG_DFL);
        }
        sigprocmask(SIG_SETMASK, &old, nullptr);
        close(report[0]);
        execv(program.c_str(), argv.data());
        int err = errno;
        ssize_t ignored = write(report[1], &err, sizeof err);
        (void)ignored;
        _exit(127);
    }
    g_child = pid;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    close(report[1]);

    int execErr = 0;
    ssize_t got;
    do {
        got = read(report[0], &execErr, sizeof execErr);
    } while (got < 0 && errno == EINTR);
    close(report[0]);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            int err = errno;
            g_child = 0;
            throw McError(MCC_EXIT_RUN, std::string("waitpid: ") + std::strerror(err));
        }
    }
    g_child = 0;
    if (got == static_cast<ssize_t>(sizeof execErr))
        throw McError(MCC_EXIT_RUN, "cannot run " + program + ": " + std::strerror(execErr));
    return status;
}

void exitLike(int status) {
    if (WIFSIGNALED(status)) {
        int sig = WTERMSIG(status);
        signal(sig, SIG_DFL);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, sig);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
        raise(sig);
        std::_Exit(128 + sig);  // only when the signal did not end us
    }
    std::exit(WIFEXITED(status) ? WEXITSTATUS(status) : MCC_EXIT_RUN);
}

}  // namespace pmc
