#include "cli/Interruption.h"

#include <sys/time.h>
#include <time.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace pmc {

namespace {

// The one piece of process state here: a signal handler can reach nothing
// else. The counters only read it, through OptionManager::stopRequested.
StopSignal stopSignal{0};
// When the first stop signal came, in milliseconds of the monotonic clock.
// Only the handler touches it, and the handler blocks every stop signal
// while it runs, so it never interrupts itself.
volatile long firstStopMs = 0;

long monotonicMs() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);  // async-signal-safe
    return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Only sets the flag (async-signal-safe). A second stop signal, the user
// insisting, gets the default action at once, unless it comes within a
// second of the first: `timeout` and job schedulers send SIGTERM to the
// process and then to its whole group, so one stop arrives twice at once.
void onStop(int sig) {
    if (stopSignal.load() == 0) {
        stopSignal.store(sig);
        firstStopMs = monotonicMs();
        return;
    }
    if (sig == SIGALRM || sig == SIGXCPU) return;
    if (monotonicMs() - firstStopMs < kRepeatedStopMs) return;
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

const StopSignal* installStopHandlers(int timeoutSeconds) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onStop;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGXCPU, SIGHUP, SIGALRM}) sigaddset(&sa.sa_mask, sig);
    sa.sa_flags = SA_RESTART;  // reads and writes go on; the flag is polled
    const int signals[] = {SIGINT, SIGTERM, SIGXCPU, SIGHUP, SIGALRM};
    for (int sig : signals) {
        struct sigaction old;
        sigaction(sig, nullptr, &old);
        // A signal ignored by whoever started the run (nohup, a background
        // job) stays ignored.
        if (old.sa_handler == SIG_IGN && sig != SIGALRM) continue;
        sigaction(sig, &sa, nullptr);
    }
    if (timeoutSeconds > 0) {
        struct itimerval timer;
        std::memset(&timer, 0, sizeof timer);
        timer.it_value.tv_sec = timeoutSeconds;
        setitimer(ITIMER_REAL, &timer, nullptr);
    }
    return &stopSignal;
}

void printStopReason(int signal, int timeoutSeconds) {
    if (signal == SIGALRM)
        std::printf("c Time limit of %d seconds reached: no count\n", timeoutSeconds);
    else
        std::printf("c Interrupted by signal %d (%s): no count\n", signal, strsignal(signal));
    std::fflush(stdout);
}

}  // namespace pmc
