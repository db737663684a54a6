// The program counting on threads: the result lines of -threads=N are those
// of the one-process count, the report adds the split; a run killed part-way
// (SIGKILL) and started again with its checkpoint prints the same count; a
// checkpoint of another count is refused with its own status.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "cli/RunProgram.h"
#include "common/ReportLines.h"
#include "core/ExitStatus.h"
#include "io/TempFiles.h"

using namespace pmc_test;

namespace {

const std::string kData = PMCOUNT_TEST_DATA "/e2e/";

// The lines of the report that carry the count: "c s ..." and "s ...";
// without exactDigits only the type line of the "c s" ones.
std::string resultLines(const std::string& out, bool exactDigits) {
    if (exactDigits) return pmc_test::resultLines(out);
    return keptLines(out, [](const std::string& l) { return l.rfind("s ", 0) == 0 || l.rfind("c s type ", 0) == 0; });
}

int countLines(const std::string& path) {
    std::ifstream in(path);
    int n = 0;
    for (std::string l; std::getline(in, l);) n++;
    return n;
}

}  // namespace

TEST(Threads, ResultLinesOfTheOneProcessCount) {
    struct Case {
        std::vector<std::string> args;
        bool exact;  // Integer mode: every result line identical
    };
    const std::vector<Case> cases = {
        {{kData + "ring11.cnf", "-wFile=" + kData + "ring-int.w"}, true},
        {{kData + "ring11.cnf", "-wFile=" + kData + "negative.w"}, true},
        {{kData + "ring12-hidden.cnf", "-fpv=" + kData + "ring-proj.txt"}, true},
        {{kData + "two-selectors.cnf", "-fpv=" + kData + "proj12.txt"}, true},
        {{kData + "or3.cnf", "-fpv=" + kData + "none.txt"}, true},
        {{kData + "unsat.cnf"}, true},
        // Float mode: the split may change the last bits of the float.
        {{kData + "ring11.cnf", "-wFile=" + kData + "ring-frac.w"}, false},
        {{kData + "or.cnf", "-wFile=" + kData + "negative-float.w"}, false},
    };
    // With -hidden=AUTO (the default) a formula the projected counter counts
    // within its budget is not split: the others split every formula.
    const std::vector<std::vector<std::string> > parallel = {{"-threads=2"},
                                                             {"-threads=2", "-hidden=SELECTORS"},
                                                             {"-threads=4", "-cubeDepth=4", "-hidden=DIRECT"},
                                                             {"-threads=2", "-no-pre", "-cubeDepth=3", "-hidden=SELECTORS"},
                                                             {"-threads=3", "-cubeDepth=6", "-hidden=DIRECT"}};
    for (const Case& c : cases) {
        Outcome one = runPmcount(c.args);
        ASSERT_EQ(one.status, 0) << c.args[0] << one.err;
        for (const auto& p : parallel) {
            std::vector<std::string> args = c.args;
            args.insert(args.end(), p.begin(), p.end());
            Outcome r = runPmcount(args);
            std::string what = c.args[0];
            for (const std::string& a : p) what += " " + a;
            ASSERT_EQ(r.status, 0) << what << r.err;
            EXPECT_EQ(resultLines(r.out, c.exact), resultLines(one.out, c.exact)) << what;
            EXPECT_NE(r.out.find("c Number of cubes: "), std::string::npos) << what;
            if (p.size() > 1) EXPECT_NE(r.out.find("c Worker 0 busy time: "), std::string::npos) << what;
        }
    }
}

TEST(Threads, KilledRunResumesFromItsCheckpoint) {
    const std::string checkpoint = tempPath("killed.ckpt");
    std::remove(checkpoint.c_str());
    // -hidden=DIRECT: cubes from the start (AUTO would first count the whole
    // formula within its budget, and then not split it).
    std::vector<std::string> args = {kData + "long-count.cnf", "-threads=2", "-cubeDepth=8", "-hidden=DIRECT",
                                     "-checkpoint=" + checkpoint};
    std::vector<std::string> all = {PMCOUNT_BIN};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // Killed once a few cubes are recorded (or when it ends first: then the
    // resumed run has nothing left to count, and must still agree).
    int st = 0;
    while (waitpid(pid, &st, WNOHANG) == 0) {
        if (countLines(checkpoint) > 10) {
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            break;
        }
        usleep(2000);
    }
    int recorded = countLines(checkpoint) - 1;
    ASSERT_GT(recorded, 0);

    Outcome resumed = runPmcount(args);
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    // The count of the one-process run (2.8 s of it, not repeated here).
    EXPECT_EQ(resultLines(resumed.out, true),
              "c s type mc\nc s log10-estimate 6.8604422846292801e+00\nc s exact arb int 7251741\ns 7251741\n");
    EXPECT_NE(resumed.out.find("from the checkpoint)"), std::string::npos);
    EXPECT_EQ(countLines(checkpoint), 1 + 256);
    std::remove(checkpoint.c_str());
}

TEST(Threads, CheckpointOfAnotherCountIsRefused) {
    const std::string checkpoint = tempPath("other.ckpt");
    std::remove(checkpoint.c_str());
    ASSERT_EQ(runPmcount({kData + "ring11.cnf", "-hidden=SELECTORS", "-checkpoint=" + checkpoint}).status, 0);
    for (const std::vector<std::string>& other :
         {std::vector<std::string>{kData + "ring11.cnf", "-wFile=" + kData + "ring-int.w"},
          std::vector<std::string>{kData + "ring11.cnf", "-no-pre"},
          std::vector<std::string>{kData + "or.cnf"}}) {
        std::vector<std::string> args = other;
        args.push_back("-hidden=SELECTORS");
        args.push_back("-checkpoint=" + checkpoint);
        Outcome r = runPmcount(args);
        EXPECT_EQ(r.status, pmc::EXIT_CHECKPOINT) << other.back();
        EXPECT_NE(r.err.find("ERROR! Checkpoint " + checkpoint +
                             ": was written for another formula, projection, weights or options"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.out.find("\ns "), std::string::npos);
    }
    std::remove(checkpoint.c_str());
}
