// The report with -pre: the preprocessing block follows the mode line, and
// the count lines are those of the run without it.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "cli/RunProgram.h"
#include "e2e/OptionBlock.h"

using namespace pmc_test;

namespace {

const std::string kData = PMCOUNT_TEST_DATA "/e2e/";

// The lines from the first "c s " line on: the result lines and the solution line.
std::string countLines(const std::string& out) {
    size_t at = out.find("c s ");
    return at == std::string::npos ? out.substr(out.rfind("s ")) : out.substr(at);
}

std::string maskedTime(const std::string& out) {
    return std::regex_replace(out, std::regex("c (Preprocessing|Definability) time: [0-9]+\\.[0-9]{6}\n"),
                              "c $1 time: T\n");
}

}  // namespace

TEST(PreprocessingReport, SameCountLinesWithAndWithoutIt) {
    const std::vector<std::vector<std::string> > runs = {
        {kData + "or.cnf"},
        {kData + "or3.cnf", "-fpv=" + kData + "proj1.txt"},
        {kData + "ring12-hidden.cnf", "-fpv=" + kData + "ring-proj.txt", "-wFile=" + kData + "ring-int.w"},
        {kData + "ring12-hidden.cnf", "-fpv=" + kData + "ring-proj.txt", "-wFile=" + kData + "ring-frac.w"},
        {kData + "ring11.cnf", "-wFile=" + kData + "ring-frac.w"},
        {kData + "two-selectors.cnf", "-fpv=" + kData + "proj12.txt"},
        {kData + "one-mixed.cnf", "-fpv=" + kData + "proj1.txt", "-wFile=" + kData + "negative.w"},
        {kData + "unsat.cnf", "-wFile=" + kData + "half.w"},
    };
    for (const auto& args : runs) {
        std::string what = args[0] + (args.size() > 1 ? " " + args[1] : "");
        std::vector<std::string> withoutPre = args;
        withoutPre.push_back("-no-pre");
        Outcome plain = runPmcount(withoutPre);
        std::vector<std::string> withPre = args;
        withPre.push_back("-pre");
        Outcome pre = runPmcount(withPre);
        ASSERT_EQ(plain.status, 0) << what;
        ASSERT_EQ(pre.status, 0) << what;
        EXPECT_EQ(countLines(pre.out), countLines(plain.out)) << what;
        EXPECT_EQ(plain.out.find("Preprocessing"), std::string::npos) << what;
        // The block sits between the mode line and the option block.
        size_t mode = pre.out.find(" mode \n");
        size_t block = pre.out.find("c Preprocessing \n");
        size_t options = pre.out.find("Option list");
        EXPECT_TRUE(mode < block && block < options) << what << "\n" << pre.out;
    }
}

// A formula that preprocessing finds without a model ends like any
// unsatisfiable one: option block, no statistics, a zero count.
TEST(PreprocessingReport, NoModelFoundByPreprocessing) {
    Outcome r = runPmcount({kData + "unsat.cnf", "-pre"});
    EXPECT_EQ(r.status, 0);
    const std::string expected =
        "c Benchmark Information\n"
        "c Number of variables: 2\n"
        "c Number of clauses: 3\n"
        "c Number of literals: 4\n"
        "c Integer mode \n"
        "c\n"
        "c Preprocessing \n"
        "c Variables: 2 -> 2\n"
        "c Clauses: 3 -> 1\n"
        "c Projected variables: 2 -> 2\n"
        "c Fixed literals: 0 (0 projected)\n"
        "c Eliminated variables: 0\n"
        "c Merged projected variables: 0\n"
        "c Defined projected variables: 0\n"
        "c Definability time: T\n"
        "c The formula has no model\n"
        "c Preprocessing time: T\n" +
        kOptionBlock +
        "c s type mc\n"
        "c s log10-estimate -inf\n"
        "c s exact arb int 0\n"
        "s 0\n";
    EXPECT_EQ(maskedTime(r.out), expected);
}
