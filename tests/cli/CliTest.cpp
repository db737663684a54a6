#include <gtest/gtest.h>

#include "common/Sanitizer.h"

#include <string>
#include <vector>

#include "cli/RunProgram.h"
#include "common/HelpListing.h"
#include "io/TempFiles.h"

using namespace pmc_test;

static const std::string kData = PMCOUNT_TEST_DATA "/io/";

// "prog" stands for the program path in the usage line.
static std::string withProgram(std::string listing) { return listing.replace(listing.find("prog"), 4, PMCOUNT_BIN); }

static const std::string kHelp = testutil::kShortHelpListing;

static const std::string kBenchmark = "c \033[33mBenchmark Information\033[0m\n";

// The report without its timing line, which differs from run to run.
static std::string untimed(std::string report) {
    size_t at = report.find("c Final time: ");
    if (at != std::string::npos) report.erase(at, report.find('\n', at) + 1 - at);
    return report;
}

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
        std::string weightLine;
        if (c.weights != nullptr) {
            std::string w = writeFile("mode.w", c.weights);
            args.push_back("-wFile=" + w);
            weightLine = "c External file to collect weight: " + w + "\n";
        }
        Outcome r = runPmcount(args);
        EXPECT_EQ(r.status, 0) << c.cnf << c.weights;
        size_t endOfBlock = r.out.find("c Number of literals: ");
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
    const Case cases[] = {
        {{badCnf}, 3, "PARSE ERROR! " + badCnf + ": literal -3 is beyond the 2 variables of the header.\n"},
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
    EXPECT_EQ(r.err.find("WARNING! Extra argument ignored: second.cnf\n"), 0u) << r.err;
}


TEST(Cli, ExhaustedMemoryEndsWithStatusTwenty) {
#ifdef PMC_ASAN
    GTEST_SKIP() << "the sanitizer runtime needs more address space than the cap leaves";
#else
    // 200 million variables need 3.2 GB of weights; the cap leaves 1 GB.
    Outcome r = runPmcount({writeFile("huge.cnf", "p cnf 200000000 1\n1 -2 0\n")}, 1L << 30);
    EXPECT_EQ(r.status, 20);
    EXPECT_EQ(r.err, "ERROR! Out of memory.\n");
    EXPECT_EQ(r.out.find("\ns "), std::string::npos);
#endif
}
