/*
 * Runs the pmcount binary as a child process and checks what a user sees: exit status, the report
 * on standard output and the messages on standard error. Inputs come from the test data directory
 * or are written just before the run, and the resulting Outcome is compared with exact text or
 * searched for marker lines. runPmcount serves the ordinary runs, while runPmcountAfter lets a
 * test replace standard input in the child. The colour test forks by itself, because it needs the
 * child's standard output on a pseudo-terminal rather than in a capture.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/Sanitizer.h"

#include <string>
#include <vector>

#include "cli/RunProgram.h"
#include "common/HelpListing.h"
#include "common/ReportLines.h"
#include "io/TempFiles.h"

using namespace pmc_test;

static const std::string kData = PMCOUNT_TEST_DATA "/io/";

// "prog" stands for the program path in the usage line.
static std::string withProgram(std::string listing) { return listing.replace(listing.find("prog"), 4, PMCOUNT_BIN); }

// Still contains the word "prog"; withProgram swaps its first occurrence for the path of the
// binary and would throw std::out_of_range if there were none.
static const std::string kHelp = testutil::kShortHelpListing;

static const std::string kBenchmark = "c Benchmark Information\n";

// The report without its timing lines (the counters' and preprocessing's),
// which differ from run to run.
static std::string untimed(const std::string& report) {
    // Drops a line only if it starts with "c " and also contains " time: ". Solution lines such as
    // "s 8" therefore stay, and so does a bare "c", which is too short to equal "c ".
    return keptLines(report, [](const std::string& l) { return l.compare(0, 2, "c ") != 0 || l.find(" time: ") == std::string::npos; });
}

// compare clamps the length to the end of s, so a string shorter than the prefix yields false
// instead of throwing.
static bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

TEST(Cli, HelpListsTheSolverAndCountingOptions) {
    Outcome r = runPmcount({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, withProgram(kHelp));
}

TEST(Cli, CommandLineErrors) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out;
        const char* err;
    };
    const std::string cnf = kData + "mixed.cnf";
    // Options without a file name fail just like an empty command line. The precision values probe
    // both bounds and the number parsing: 4294967295 is 2^32 - 1, which would turn into -1 in a
    // signed 32-bit integer, so "too large" shows that it is judged before any such narrowing, and
    // 12abc shows that trailing characters are refused.
    const Case cases[] = {
        {{}, 1, "ERROR! Could not open file: (null)\n", ""},
        {{"-rp", "-vh=DLCS"}, 1, "ERROR! Could not open file: (null)\n", ""},
        {{cnf, "-optCache=0"}, 1, "", "ERROR! Unknown flag \"optCache=0\". Use '--help' for help.\n"},
        {{cnf, "-precision=0"}, 1, "", "ERROR! value <0> is too small for option \"precision\".\n"},
        {{cnf, "-precision=abc"}, 1, "", "ERROR! value <abc> is not a number for option \"precision\".\n"},
        {{cnf, "-precision=-128"}, 1, "", "ERROR! value <-128> is too small for option \"precision\".\n"},
        {{cnf, "-precision=100001"}, 1, "", "ERROR! value <100001> is too large for option \"precision\".\n"},
        {{cnf, "-precision=4294967295"}, 1, "", "ERROR! value <4294967295> is too large for option \"precision\".\n"},
        {{cnf, "-precision=12abc"}, 1, "", "ERROR! value <12abc> is not a number for option \"precision\".\n"},
    };
    for (const Case& c : cases) {
        Outcome r = runPmcount(c.args);
        // The first case has no arguments, and back() on an empty vector is undefined, hence the
        // substitute label.
        std::string what = c.args.empty() ? "(no argument)" : c.args.back();
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(r.out, c.out) << what;
        EXPECT_EQ(r.err, c.err) << what;
    }
}

TEST(Cli, PlainAndGzipInputGiveTheSameReport) {
    Outcome plain = runPmcount({kData + "mixed.cnf"});
    Outcome gz = runPmcount({kData + "mixed.cnf.gz"});
    EXPECT_EQ(plain.status, 0);
    EXPECT_TRUE(startsWith(plain.out, kBenchmark +
                                          "c Number of variables: 4\n"
                                          "c Number of clauses: 3\n"
                                          "c Number of literals: 6\n"
                                          "c Integer mode \n"))
        << plain.out;
    // The exact checks are made on the plain run only; this equality carries them over to the gzip
    // run.
    EXPECT_EQ(untimed(plain.out), untimed(gz.out));
    EXPECT_NE(plain.out.find("\ns 8\n"), std::string::npos) << plain.out;
    EXPECT_EQ(plain.status, gz.status);
    EXPECT_EQ(plain.err, gz.err);
}

TEST(Cli, ModeFollowsTheWeights) {
    struct Case {
        const char* cnf;
        const char* weights;  // null: no weight file
        const char* mode;
    };
    // A weight file holds pairs of a literal and its weight: "1 -2 -1 3" gives literal 1 the
    // weight -2 and literal -1 the weight 3. One weight that is not whole, such as 0.5 or 1e-300,
    // is enough for Float; sign and size do not matter.
    const Case cases[] = {
        {"p cnf 3 1\n1 2 3 0\n", nullptr, "Integer"},
        {"p cnf 3 1\n1 2 3 0\n", "2 0.5\n", "Float"},
        {"p cnf 3 1\n1 2 3 0\n", "1 -2 -1 3 3 0 -3 1e15\n", "Integer"},  // negative and large whole weights
        {"p cnf 3 1\n1 2 3 0\n", "1 2 -1 3 2 1e-300\n", "Float"},
        {"p cnf 0 0\n", nullptr, "Integer"},  // no variable: an empty weight list
        {"p cnf 0 0\n", "", "Integer"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {writeFile("mode.cnf", c.cnf)};
        // Stays empty without a weight file, so the comparison below then takes a substring of
        // length 0 and expects the mode line directly after the literal count.
        std::string weightLine;
        // Null and "" are different cases: "" still passes -wFile, with an empty file.
        if (c.weights != nullptr) {
            std::string w = writeFile("mode.w", c.weights);
            args.push_back("-wFile=" + w);
            weightLine = "c External file to collect weight: " + w + "\n";
        }
        Outcome r = runPmcount(args);
        EXPECT_EQ(r.status, 0) << c.cnf << c.weights;
        size_t endOfBlock = r.out.find("c Number of literals: ");
        // Has to stop the test: with npos, the next search would also give npos, and adding 1
        // would wrap to 0, so the checks would read the start of the report.
        ASSERT_NE(endOfBlock, std::string::npos) << r.out;
        endOfBlock = r.out.find('\n', endOfBlock) + 1;
        EXPECT_EQ(r.out.substr(endOfBlock, weightLine.size()), weightLine);
        EXPECT_TRUE(startsWith(r.out.substr(endOfBlock + weightLine.size()), std::string("c ") + c.mode + " mode \n"))
            << r.out;
    }
}

TEST(Cli, InputErrorsEndBeforeAnyCount) {
    // One case per exit status of the readers; nothing past the failing
    // reader is printed, and never a solution line.
    const std::string cnf = writeFile("ok.cnf", "p cnf 2 1\n1 -2 0\n");
    const std::string badCnf = writeFile("beyond.cnf", "p cnf 2 1\n1 -3 0\n");
    const std::string badWeights = writeFile("bad.w", "1 0.5\n3 2\n");
    const std::string badProj = writeFile("bad.proj", "1,,2\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // The missing weight file is only named through tempPath and not written here; that case
    // expects a silent standard error, so its status 12 is what identifies it. The other cases
    // also pin the file name and the offending item, such as the empty entry between the commas of
    // "1,,2".
    const Case cases[] = {
        {{badCnf}, 3, "PARSE ERROR! " + badCnf + ", line 2: literal -3 is beyond the 2 variables of the header.\n"},
        {{cnf, "-wFile=" + tempPath("missing.w")}, 12, ""},
        {{cnf, "-wFile=" + badWeights}, 13, "ERROR! " + badWeights + ": literal 3 is beyond the 2 variables of the header.\n"},
        {{cnf, "-fpv=" + badProj}, 14, "ERROR! " + badProj + ", line 1: \"\" is not a variable number.\n"},
    };
    for (const Case& c : cases) {
        Outcome r = runPmcount(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back();
        EXPECT_EQ(r.err, c.err) << c.args.back();
        EXPECT_EQ(r.out.find("\ns "), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(" mode "), std::string::npos) << r.out;
    }
}

TEST(Cli, ExtraArgumentsAreReported) {
    Outcome r = runPmcount({kData + "mixed.cnf", "second.cnf"});
    EXPECT_EQ(r.status, 0);
    // Position 0 means that the warning opens standard error; text after it is accepted. The
    // status of 0 shows that the surplus name does not fail the run.
    EXPECT_EQ(r.err.find("WARNING! Extra argument ignored: second.cnf\n"), 0u) << r.err;
}


TEST(Cli, ExhaustedMemoryEndsWithStatusTwenty) {
#ifdef PMC_ASAN
    GTEST_SKIP() << "the sanitizer runtime needs more address space than the cap leaves";
#else
    // 200 million variables need about 90 GB; the cap leaves 1 GB. Refused
    // as soon as the header is read, before any table is made.
    const std::string huge = writeFile("huge.cnf", "p cnf 200000000 1\n1 -2 0\n");
    // 1L << 30 bytes is the 1024 MB quoted in the expected message. The 91552 MB there, spread
    // over 200 million variables, comes to about 480 bytes for each.
    Outcome r = runPmcount({huge}, 1L << 30);
    EXPECT_EQ(r.status, 20);
    EXPECT_EQ(r.err, "ERROR! Out of memory: " + huge +
                         " announces 200000000 variables (line 1), which need about 91552 MB; 1024 MB are available.\n");
    EXPECT_EQ(r.out.find("\ns "), std::string::npos);
#endif
}

// "-" reads the formula from standard input, plain or gzip, with the same
// report and count as the file itself, and names it in messages.
TEST(Cli, FormulaFromStandardInput) {
    const std::string text = "p cnf 4 3\nc a comment\n1 -2 0\n2 3 -4 0\n-1 4 0\n";
    const std::string plain = writeFile("stdin.cnf", text);
    const std::string gz = writeGzFile("stdin.cnf.gz", text);
    const std::string broken = writeFile("stdin-broken.cnf", "p cnf 2 1\n1 x 0\n");
    Outcome fromFile = runPmcount({plain});
    ASSERT_EQ(fromFile.status, 0);
    auto fromStdin = [](const std::string& path, std::vector<std::string> args) {
        // Runs in the child just before execv. Descriptor 0 stays open across the exec, so the
        // program finds the file as its standard input while the test's own input is untouched.
        return runPmcountAfter(args, [&] { dup2(::open(path.c_str(), O_RDONLY), 0); });
    };
    for (const std::string& file : {plain, gz}) {
        Outcome r = fromStdin(file, {"-"});
        EXPECT_EQ(r.status, 0) << file << r.err;
        EXPECT_EQ(untimed(r.out), untimed(fromFile.out)) << file;
        EXPECT_EQ(r.err, "");
    }
    Outcome r = fromStdin(broken, {"-"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err,
              "PARSE ERROR! Unexpected char: 'x' at standard input, line 2 (expected a literal or the 0 that ends the "
              "clause).\n");
}

// Colour escapes belong to a terminal: none in a file or a pipe, and none on
// a terminal when NO_COLOR is set.
TEST(Cli, ColoursOnlyOnATerminal) {
    const std::string cnf = writeFile("colour.cnf", "p cnf 2 1\n1 2 0\n");
    Outcome piped = runPmcount({cnf, "-pre"});
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out.find('\033'), std::string::npos) << piped.out;

    // The same run with standard output on a pseudo-terminal.
    auto onTerminal = [&](const char* noColor) {
        // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test
        // process. grantpt and unlockpt must both come before the other side is opened.
        int master = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master, 0);
        grantpt(master);
        unlockpt(master);
        // ptsname may return a static buffer, so the name is copied at once.
        std::string slave = ptsname(master);
        std::vector<std::string> all = {PMCOUNT_BIN, cnf};
        std::vector<char*> argv;
        // These pointers lead into the strings of all, which must neither change nor go away
        // before execv.
        for (std::string& a : all) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            // Only the child opens this side. If the parent held it open too, the read loop below
            // would not end when the child exits.
            int fd = ::open(slave.c_str(), O_RDWR);
            dup2(fd, 1);
            // The variable is set or removed explicitly in the child, so a NO_COLOR inherited from
            // the developer's shell cannot change the result, and the test's own environment stays
            // as it was.
            if (noColor != nullptr) setenv("NO_COLOR", noColor, 1);
            else unsetenv("NO_COLOR");
            execv(argv[0], argv.data());
            // Reached only if execv fails. _exit skips the exit handlers copied from the test
            // program, and 127 makes the status check in the parent fail.
            _exit(127);
        }
        std::string out;
        char buf[4096];
        for (;;) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) break;  // EIO once the child has closed the terminal
            out.append(buf, n);
        }
        int st = 0;
        // Waiting comes after the reading: a child that filled the terminal's buffer would block,
        // and a parent already waiting would never drain it.
        waitpid(pid, &st, 0);
        close(master);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
        return out;
    };
    std::string tty = onTerminal(nullptr);
    EXPECT_NE(tty.find("Benchmark Information"), std::string::npos) << tty;
    EXPECT_NE(tty.find("\033[33mBenchmark Information\033[0m"), std::string::npos) << tty;
    std::string plainTty = onTerminal("1");
    // Makes sure there was a report at all, since empty output would also contain no escape.
    EXPECT_NE(plainTty.find("Benchmark Information"), std::string::npos) << plainTty;
    EXPECT_EQ(plainTty.find('\033'), std::string::npos) << plainTty;
}
