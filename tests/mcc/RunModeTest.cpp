// How pmcount-mcc runs pmcount, checked with a stand-in pmcount (a shell
// script named through $PMCOUNT) that reports what it was given.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <thread>

#include "McTestUtil.h"

using namespace pmc;
using namespace pmc::mcctest;

namespace {

// Prints its arguments one per line and the side files they name, copies
// its standard input to $FAKE_STDIN when its file is "-", then acts as
// $FAKE_MODE says ("wait": records its pid in $FAKE_READY and sleeps).
const char* kFakePmcount = R"SH(#!/bin/sh
for a; do echo "arg $a"; done
for a; do case $a in -fpv=*|-wFile=*) f=${a#*=}; echo "== $f"; cat "$f";; esac; done
if [ "$1" = - ]; then cat > "$FAKE_STDIN"; fi
echo "to stderr" >&2
case "$FAKE_MODE" in
  exit*) exit ${FAKE_MODE#exit} ;;
  kill) kill -TERM $$ ;;
  wait) echo $$ > "$FAKE_READY.new"; mv "$FAKE_READY.new" "$FAKE_READY"; exec sleep 20 ;;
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
        return {{"PMCOUNT", fake_},
                {"TMPDIR", dir_ / "tmp"},
                {"FAKE_MODE", mode},
                {"FAKE_READY", dir_ / "ready"},
                {"FAKE_STDIN", dir_ / "stdin"}};
    }

    // OUT with every /dev/fd/NUMBER written /dev/fd/N.
    static std::string anyFd(const std::string& out) {
        std::string r;
        for (size_t i = 0; i < out.size();) {
            size_t digits = out.compare(i, 8, "/dev/fd/") == 0 ? i + 8 : i;
            while (digits > i && digits < out.size() && std::isdigit(static_cast<unsigned char>(out[digits]))) digits++;
            if (digits > i + 8) {
                r += "/dev/fd/N";
                i = digits;
            } else {
                r += out[i++];
            }
        }
        return r;
    }

    bool tmpIsEmpty() const { return std::filesystem::is_empty(dir_ / "tmp"); }

    ScratchDir dir_;
    std::string fake_, cnf_;
};

// The side files are anonymous files that pmcount opens through /dev/fd:
// nothing of them is ever on disk.
TEST_F(RunMode, PmcountGetsTheFileTheSideFilesAndTheUserOptions) {
    RunResult r = runProgram({PMCOUNT_MCC_BIN, "-vh=DLCS", cnf_, "-no-optCache"}, env("exit0"));
    ASSERT_EQ(r.exitCode(), 0) << r.err;
    std::string expected = "arg " + cnf_ +
                           "\narg -fpv=/dev/fd/N\narg -wFile=/dev/fd/N\narg -exactWeights\narg -mccOutput\narg -vh=DLCS"
                           "\narg -no-optCache\n"
                           "== /dev/fd/N\n1,2\n== /dev/fd/N\n2 0.5\n-2 0.5\n";
    EXPECT_EQ(anyFd(r.out), expected);
    EXPECT_EQ(r.err, "to stderr\n");
    EXPECT_TRUE(tmpIsEmpty());
}

TEST_F(RunMode, WithoutAnnotationsPmcountGetsNoSideFile) {
    writeFile(cnf_, "p cnf 2 1\n1 2 0\n");
    RunResult r = runProgram({PMCOUNT_MCC_BIN, cnf_, "-rp"}, env("exit0"));
    EXPECT_EQ(r.exitCode(), 0);
    EXPECT_EQ(r.out, "arg " + cnf_ + "\narg -exactWeights\narg -mccOutput\narg -rp\n");
    EXPECT_TRUE(tmpIsEmpty());
}

// A weighted problem gets a weight file, empty when every weight is 1, so
// that pmcount names it weighted: weight lines that leave every weight 1, or
// a "c t" line of a weighted type; the type line of an unweighted one, or
// none without weight lines, gives no weight file.
TEST_F(RunMode, WeightedProblemsGetAWeightFileEvenWhenEveryWeightIsOne) {
    const struct {
        const char* text;
        bool weightFile;
    } cases[] = {
        {"p cnf 2 1\nw 1 -1\n1 2 0\n", true},
        {"p cnf 2 1\nc p weight 1 1 0\nc p weight -1 1 0\n1 2 0\n", true},
        {"p cnf 2 1\nc t wmc\n1 2 0\n", true},
        {"p cnf 2 1\nc t mc\n1 2 0\n", false},
    };
    for (const auto& c : cases) {
        writeFile(cnf_, c.text);
        RunResult r = runProgram({PMCOUNT_MCC_BIN, cnf_, "-rp"}, env("exit0"));
        EXPECT_EQ(r.exitCode(), 0) << c.text;
        // The fake lists the (empty) file it was named.
        std::string file = c.weightFile ? "\narg -wFile=/dev/fd/N" : "";
        EXPECT_EQ(anyFd(r.out), "arg " + cnf_ + file + "\narg -exactWeights\narg -mccOutput\narg -rp\n" +
                                    (c.weightFile ? "== /dev/fd/N\n" : ""))
            << c.text;
        EXPECT_TRUE(tmpIsEmpty());
    }
}

// A formula that cannot be read twice is read once: pmcount gets, as its
// standard input with file "-", the very bytes that came in (still gzip when
// gzip). A regular file as standard input is read where it stands, by both.
TEST_F(RunMode, FormulaFromAStreamReachesPmcountWhole) {
    enum Source { PIPE, FIFO, REGULAR_STDIN };
    struct Case {
        const char* name;
        Source source;
        const char* file;  // pmcount-mcc's file argument; nullptr: a FIFO
        bool gzip;
    };
    const Case cases[] = {
        {"pipe as -", PIPE, "-", false},
        {"gzip pipe as -", PIPE, "-", true},
        {"pipe as /dev/stdin", PIPE, "/dev/stdin", false},
        {"FIFO", FIFO, nullptr, false},
        {"gzip FIFO", FIFO, nullptr, true},
        {"regular file as -, partly read", REGULAR_STDIN, "-", false},
    };
    std::string formula = readFile(cnf_);
    writeGzip(dir_ / "in.cnf.gz", formula);
    std::string gzipped = readFile(dir_ / "in.cnf.gz");
    for (const Case& c : cases) {
        std::remove((dir_ / "stdin").c_str());
        const std::string& sent = c.gzip ? gzipped : formula;
        ScratchDir io;
        RunResult r;
        if (c.source == PIPE) {
            r = runWithPipedInput({PMCOUNT_MCC_BIN, c.file}, sent, env("exit0"));
        } else if (c.source == FIFO) {
            r = runWithFifoInput({PMCOUNT_MCC_BIN, io / "fifo"}, io / "fifo", sent, env("exit0"));
        } else {
            // A line already read by someone else before pmcount-mcc starts;
            // read again, it would project a variable beyond the header.
            writeFile(io / "stdin.cnf", "c p show 9 0\n" + sent);
            int fd = open((io / "stdin.cnf").c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(lseek(fd, 13, SEEK_SET), 13);
            r = runProgram({PMCOUNT_MCC_BIN, c.file}, env("exit0"), Streams{fd, ""});
            close(fd);
        }
        EXPECT_EQ(r.exitCode(), 0) << c.name << ": " << r.err;
        EXPECT_EQ(anyFd(r.out), "arg -\narg -fpv=/dev/fd/N\narg -wFile=/dev/fd/N\narg -exactWeights\narg -mccOutput\n"
                                "== /dev/fd/N\n1,2\n== /dev/fd/N\n2 0.5\n-2 0.5\n")
            << c.name;
        EXPECT_TRUE(readFile(dir_ / "stdin") == sent) << c.name;
        EXPECT_TRUE(tmpIsEmpty()) << c.name;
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

// A signal to pmcount-mcc while pmcount runs, SIGKILL included, ends pmcount
// the same way and at once, and leaves no file behind: not while it runs,
// not afterwards. The formula comes through a pipe, so that its copy is on
// disk too.
TEST_F(RunMode, SignalWhilePmcountRunsEndsItAndLeavesNothing) {
    std::string formula = readFile(cnf_);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        std::remove((dir_ / "ready").c_str());
        ScratchDir io;
        int p[2];
        ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
        auto start = std::chrono::steady_clock::now();
        pid_t pid = startProgram({PMCOUNT_MCC_BIN, "-"}, env("wait"), io, Streams{p[0], ""});
        close(p[0]);
        writeAll(p[1], formula);
        close(p[1]);
        while (!fileExists(dir_ / "ready") && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(fileExists(dir_ / "ready")) << sig;
        pid_t fake = static_cast<pid_t>(std::stol(readFile(dir_ / "ready")));
        EXPECT_TRUE(tmpIsEmpty()) << sig;
        kill(pid, sig);
        RunResult r = finishProgram(pid, io);
        EXPECT_EQ(r.termSignal(), sig);
        // The fake pmcount is gone within a couple of seconds.
        auto killed = std::chrono::steady_clock::now();
        while (kill(fake, 0) == 0 && std::chrono::steady_clock::now() - killed < std::chrono::seconds(2))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        bool alive = kill(fake, 0) == 0;
        EXPECT_FALSE(alive) << "pmcount outlived pmcount-mcc, signal " << sig;
        if (alive) kill(fake, SIGKILL);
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
