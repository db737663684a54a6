// How pmcount-mcc runs pmcount, checked with a stand-in pmcount (a shell
// script named through $PMCOUNT) that reports what it was given.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "McTestUtil.h"

using namespace pmc;
using namespace pmc::mcctest;

namespace {

// Prints its arguments one per line, the mode of the side files' directory
// and the side files, then acts as $FAKE_MODE says.
const char* kFakePmcount = R"SH(#!/bin/sh
for a; do echo "arg $a"; done
for a; do case $a in -fpv=*|-wFile=*) f=${a#*=}; echo "dir $(dirname "$f") $(stat -c %a "$(dirname "$f")")"; echo "== $f"; cat "$f";; esac; done
echo "to stderr" >&2
case "$FAKE_MODE" in
  exit*) exit ${FAKE_MODE#exit} ;;
  kill) kill -TERM $$ ;;
  wait) : > "$FAKE_READY"; exec sleep 20 ;;
esac
)SH";

class RunMode : public ::testing::Test {
protected:
    void SetUp() override {
        fake_ = dir_ / "fake-pmcount";
        writeFile(fake_, kFakePmcount);
        chmod(fake_.c_str(), 0700);
        mkdir((dir_ / "tmp").c_str(), 0700);
        cnf_ = dir_ / "in.cnf";
        writeFile(cnf_, "p cnf 4 2\nc p show 1 2 0\nc p weight 2 0.5 0\n1 2 0\n-3 4 0\n");
    }

    std::vector<std::pair<std::string, std::string>> env(const std::string& mode) const {
        return {{"PMCOUNT", fake_}, {"TMPDIR", dir_ / "tmp"}, {"FAKE_MODE", mode}, {"FAKE_READY", dir_ / "ready"}};
    }

    // The temporary directory the fake saw, from its "dir PATH MODE" line.
    static std::string sideDir(const std::string& out) {
        size_t at = out.find("dir ");
        if (at == std::string::npos) return "";
        size_t end = out.find(' ', at + 4);
        return out.substr(at + 4, end - at - 4);
    }

    bool tmpIsEmpty() const { return std::filesystem::is_empty(dir_ / "tmp"); }

    ScratchDir dir_;
    std::string fake_, cnf_;
};

TEST_F(RunMode, PmcountGetsTheFileTheSideFilesAndTheUserOptions) {
    RunResult r = runProgram({PMCOUNT_MCC_BIN, "-vh=DLCS", cnf_, "-no-optCache"}, env("exit0"));
    ASSERT_EQ(r.exitCode(), 0) << r.err;
    std::string side = sideDir(r.out);
    ASSERT_EQ(side.rfind(dir_ / "tmp/pmcount-mcc.", 0), 0u) << r.out;
    std::string expected = "arg " + cnf_ + "\narg -fpv=" + side + "/proj.txt\narg -wFile=" + side +
                           "/weights.txt\narg -vh=DLCS\narg -no-optCache\n" + "dir " + side + " 700\n== " + side +
                           "/proj.txt\n1,2\n" + "dir " + side + " 700\n== " + side + "/weights.txt\n2 0.5\n-2 0.5\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "to stderr\n");
    EXPECT_FALSE(fileExists(side));
    EXPECT_TRUE(tmpIsEmpty());
}

TEST_F(RunMode, WithoutAnnotationsPmcountGetsNoSideFile) {
    writeFile(cnf_, "p cnf 2 1\n1 2 0\n");
    RunResult r = runProgram({PMCOUNT_MCC_BIN, cnf_, "-rp"}, env("exit0"));
    EXPECT_EQ(r.exitCode(), 0);
    EXPECT_EQ(r.out, "arg " + cnf_ + "\narg -rp\n");
    EXPECT_TRUE(tmpIsEmpty());
}

// Weight lines that leave every weight 1 need no weight file; pmcount is told
// that there is none, so that it does not warn about lines it does not read.
TEST_F(RunMode, NeutralWeightLinesGiveAnExplicitNoWeightFile) {
    for (const char* text : {"p cnf 2 1\nw 1 -1\n1 2 0\n", "p cnf 2 1\nc p weight 1 1 0\nc p weight -1 1 0\n1 2 0\n"}) {
        writeFile(cnf_, text);
        RunResult r = runProgram({PMCOUNT_MCC_BIN, cnf_, "-rp"}, env("exit0"));
        EXPECT_EQ(r.exitCode(), 0) << text;
        // The fake lists the (empty) file it was named.
        EXPECT_EQ(r.out, "arg " + cnf_ + "\narg -wFile=/dev/null\narg -rp\ndir /dev 755\n== /dev/null\n") << text;
        EXPECT_TRUE(tmpIsEmpty());
    }
}

TEST_F(RunMode, RealPmcountDoesNotWarnAboutAnnotationsItWasGiven) {
    for (const char* text : {"p cnf 2 1\nw 1 -1\n1 2 0\n", "p cnf 2 1\nc p show 1 0\nc p weight 2 0.5 0\n1 2 0\n"}) {
        writeFile(cnf_, text);
        RunResult r = runProgram({PMCOUNT_MCC_BIN, cnf_}, {{"PMCOUNT", PMCOUNT_BIN}, {"TMPDIR", dir_ / "tmp"}});
        EXPECT_EQ(r.exitCode(), 0) << text << r.err;
        EXPECT_EQ(r.err, "") << text;
    }
}

TEST_F(RunMode, ExitStatusAndStreamsPassThrough) {
    for (int status : {0, 1, 3, 12, 20, 31}) {
        RunResult r = runProgram({PMCOUNT_MCC_BIN, cnf_}, env("exit" + std::to_string(status)));
        EXPECT_EQ(r.exitCode(), status);
        EXPECT_EQ(r.err, "to stderr\n");
        EXPECT_NE(r.out.find("== "), std::string::npos);
        EXPECT_TRUE(tmpIsEmpty()) << status;
    }
}

TEST_F(RunMode, PmcountEndedBySignalEndsUsTheSameWay) {
    RunResult r = runProgram({PMCOUNT_MCC_BIN, cnf_}, env("kill"));
    EXPECT_EQ(r.termSignal(), SIGTERM);
    EXPECT_TRUE(tmpIsEmpty());
}

TEST_F(RunMode, SignalWhilePmcountRunsIsForwardedAndFilesRemoved) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        std::remove((dir_ / "ready").c_str());
        ScratchDir io;
        auto start = std::chrono::steady_clock::now();
        pid_t pid = startProgram({PMCOUNT_MCC_BIN, cnf_}, env("wait"), io);
        while (!fileExists(dir_ / "ready") && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(fileExists(dir_ / "ready"));
        EXPECT_FALSE(tmpIsEmpty());
        kill(pid, sig);
        RunResult r = finishProgram(pid, io);
        EXPECT_EQ(r.termSignal(), sig);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_TRUE(tmpIsEmpty()) << sig;
    }
}

TEST_F(RunMode, MissingPmcountIsReported) {
    for (const char* text : {"p cnf 2 1\nc p show 1 0\n1 2 0\n", "p cnf 2 1\n1 2 0\n"}) {
        writeFile(cnf_, text);
        auto e = env("exit0");
        e[0].second = dir_ / "no-such-pmcount";
        RunResult r = runProgram({PMCOUNT_MCC_BIN, cnf_}, e);
        EXPECT_EQ(r.exitCode(), 41) << text;
        EXPECT_EQ(r.err, "pmcount-mcc: cannot run " + (dir_ / "no-such-pmcount") + ": No such file or directory\n");
        EXPECT_TRUE(tmpIsEmpty());
    }
}

}  // namespace
