// Runs stopped before their count: by the time limit, by SIGTERM and by
// SIGINT. Each ends soon after with status 5, the statistics as far as the
// search got and the reason, and no result line that a script could take
// for a count.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "cli/RunProgram.h"
#include "io/TempFiles.h"

using namespace pmc_test;

namespace {

const std::string kData = PMCOUNT_TEST_DATA "/e2e/";

// Runs pmcount on a formula that takes about a minute to count; after
// `after` seconds sends sig (0: none), and again `again` seconds later when
// that is not negative. Returns the outcome and the wall time.
Outcome runStopped(const std::vector<std::string>& extra, int sig, double after, double& seconds,
                   double again = -1) {
    // The projected counter keeps it long (AUTO would turn to the model
    // counter alone, which counts it in seconds).
    std::vector<std::string> all = {PMCOUNT_BIN, kData + "long-count.cnf", "-fpv=" + kData + "long-count.proj",
                                    "-hidden=SELECTORS"};
    all.insert(all.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    const std::string out = tempPath("stopped.out"), err = tempPath("stopped.err");
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        freopen(out.c_str(), "w", stdout);
        freopen(err.c_str(), "w", stderr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (sig != 0) {
        usleep(static_cast<useconds_t>(after * 1e6));
        kill(pid, sig);
        if (again >= 0) {
            usleep(static_cast<useconds_t>(again * 1e6));
            kill(pid, sig);
        }
    }
    int st = 0;
    waitpid(pid, &st, 0);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Outcome r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = readAll(out.c_str());
    r.err = readAll(err.c_str());
    return r;
}

}  // namespace

TEST(StopWithoutCount, TimeLimitAndSignalsEndTheRunWithStatusFive) {
    struct Case {
        const char* what;
        std::vector<std::string> extra;
        int sig;
        const char* reason;
    } cases[] = {
        {"time limit", {"-timeout=1"}, 0, "c Time limit of 1 seconds reached: no count\n"},
        {"SIGTERM", {}, SIGTERM, "c Interrupted by signal 15 (Terminated): no count\n"},
        {"SIGINT", {}, SIGINT, "c Interrupted by signal 2 (Interrupt): no count\n"},
        {"SIGHUP", {"-timeout=100"}, SIGHUP, "c Interrupted by signal 1 (Hangup): no count\n"},
    };
    for (const Case& c : cases) {
        double seconds = 0;
        Outcome r = runStopped(c.extra, c.sig, 1.0, seconds);
        EXPECT_EQ(r.status, 5) << c.what << "\n" << r.out << r.err;
        // The stop is noticed at the next recursive call: well within a
        // second even in a sanitizer build; the bound only guards a hang.
        EXPECT_LT(seconds, 20) << c.what;
        EXPECT_NE(r.out.find("c Statistics"), std::string::npos) << c.what << "\n" << r.out;
        EXPECT_NE(r.out.find("c Number of decision nodes: "), std::string::npos) << c.what;
        size_t at = r.out.find(c.reason);
        EXPECT_NE(at, std::string::npos) << c.what << "\n" << r.out;
        EXPECT_EQ(at + std::string(c.reason).size(), r.out.size()) << c.what << ": the reason is the last line";
        EXPECT_EQ(r.out.find("\ns "), std::string::npos) << c.what;
        EXPECT_EQ(r.out.find("c s "), std::string::npos) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
    }
}

// A limit the count finishes within changes nothing.
TEST(StopWithoutCount, ALimitNotReachedLeavesTheCount) {
    Outcome r = runPmcount({writeFile("quick.cnf", "p cnf 3 1\n1 2 0\n"), "-timeout=30"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\ns 6\n"), std::string::npos) << r.out;
}

// `timeout` sends SIGTERM to the run and at once to its process group, so
// the run gets it twice: that is still one stop, with its report.
TEST(StopWithoutCount, OneStopSentTwiceAtOnce) {
    double seconds = 0;
    Outcome twice = runStopped({}, SIGTERM, 1.0, seconds, 0.0);
    EXPECT_EQ(twice.status, 5) << twice.out << twice.err;
    EXPECT_NE(twice.out.find("c Interrupted by signal 15 (Terminated): no count\n"), std::string::npos) << twice.out;
    EXPECT_NE(twice.out.find("c Statistics"), std::string::npos) << twice.out;
}
