// Runs the program on small inputs and compares its whole standard output,
// with only the timing line masked.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "cli/RunProgram.h"
#include "e2e/OptionBlock.h"

using namespace pmc_test;

namespace {

// PMCOUNT_TEST_DATA must expand to a string literal, since it is joined to "/e2e/" at compile
// time. The closing slash lets a file name be appended directly.
const std::string kData = PMCOUNT_TEST_DATA "/e2e/";

// The pattern asks for exactly six decimals and the line end, so a timing line in any other form
// stays unmasked and makes the comparison fail. "c Final time: 0.012345" becomes "c Final time:
// T", the text that statistics() writes; output without a timing line passes through unchanged.
std::string masked(const std::string& out) {
    return std::regex_replace(out, std::regex("c Final time: [0-9]+\\.[0-9]{6}\n"), "c Final time: T\n");
}

// Here a weight file name stands for Float mode and an empty one for Integer mode. That fits the
// cases that call this helper, but it is no general rule: negative.w, used in the second test,
// gives an Integer count.
std::string benchmark(int vars, int clauses, int literals, const std::string& weightFile = "") {
    std::string s = "c Benchmark Information\n";
    s += "c Number of variables: " + std::to_string(vars) + "\n";
    s += "c Number of clauses: " + std::to_string(clauses) + "\n";
    s += "c Number of literals: " + std::to_string(literals) + "\n";
    if (!weightFile.empty()) s += "c External file to collect weight: " + weightFile + "\n";
    // The blank before the line end is part of the expected output, which is compared byte for
    // byte.
    s += weightFile.empty() ? "c Integer mode \n" : "c Float mode \n";
    return s;
}

// The first three numbers belong to the model counter, the last four to the projected one. All are
// plain ints, so swapped arguments still compile. Both eviction counts are fixed at 0: a case that
// evicts cache entries cannot be described with this helper.
std::string statistics(int mcCalls, int mcAnd, int decisions, int calls, int andNodes, int unsat, int hits) {
    std::string s = "c\nc Statistics \nc Model Counter Information\n";
    s += "c Number of recursive calls: " + std::to_string(mcCalls) + "\n";
    s += "c Number of decomposable AND nodes: " + std::to_string(mcAnd) + "\n";
    s += "c Number of decision nodes: " + std::to_string(decisions) + "\n";
    s += "c Number of cache evictions: 0\n";
    s += "c \n";
    s += "c Projected Model Counter Information\n";
    s += "c Number of recursive calls: " + std::to_string(calls) + "\n";
    s += "c Number of decomposable AND nodes: " + std::to_string(andNodes) + "\n";
    s += "c Number of UNSAT subproblems: " + std::to_string(unsat) + "\n";
    s += "c Number of positive hits: " + std::to_string(hits) + "\n";
    s += "c Number of cache evictions: 0\n";
    // The T matches only output that has gone through masked().
    s += "c \nc Final time: T\nc \n";
    return s;
}

// The lines before the solution line: kind of problem, decimal logarithm,
// the count in full.
std::string result(const char* type, const char* estimate, const std::string& exact) {
    // The estimate is passed as text, so all its printed digits must match: a count of 3 needs
    // "4.7712125471966244e-01", not merely a close value.
    return std::string("c s type ") + type + "\nc s log10-estimate " + estimate + "\nc s exact arb " + exact + "\n";
}

// The same lines for a negative count.
std::string negative(const char* type, const char* estimate, const std::string& exact) {
    // The sign shows in the label and in the exact count, while the estimate may have either sign:
    // -5 gives about 0.699, and -0.5 gives about -0.301.
    return std::string("c s type ") + type + "\nc s neglog10-estimate " + estimate + "\nc s exact arb " + exact +
           "\n";
}

}  // namespace

// Each expectation is put together in printing order: benchmark, options, statistics, result,
// solution line. Unsatisfiable inputs have no statistics part, hence no timing line either. The
// counts can be checked by hand: for (1 or 3), (2 or -3) projected on 1 and 2, only both false
// fails, because 3 would have to be true and false at once, which leaves 3 of 4.
TEST(WholeReport, SmallInputs) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {"unsatisfiable: option block, no statistics",
         {kData + "unsat.cnf"},
         benchmark(2, 3, 4) + kOptionBlock + result("mc", "-inf", "int 0") + "s 0\n"},
        {"unsatisfiable in Float mode",
         {kData + "unsat.cnf", "-wFile=" + kData + "half.w"},
         benchmark(2, 3, 4, kData + "half.w") + kOptionBlock + result("wmc", "-inf", "prec-sci 0e+00") + "s 0.000000\n"},
        {"all projected: one decision, three model-counter calls",
         {kData + "or.cnf"},
         benchmark(2, 1, 2) + kOptionBlock + statistics(3, 0, 1, 1, 0, 0, 0) +
             result("mc", "4.7712125471966244e-01", "int 3") + "s 3\n"},
        {"nothing projected: the model counter is never asked",
         {kData + "or.cnf", "-fpv=" + kData + "none.txt"},
         benchmark(2, 1, 2) + kOptionBlock + statistics(0, 0, 0, 1, 0, 0, 0) +
             result("pmc", "0.0000000000000000e+00", "int 1") + "s 1\n"},
        {"(1 or 2) projected on 1: one selector, no branch",
         {kData + "one-mixed.cnf", "-fpv=" + kData + "proj1.txt"},
         benchmark(2, 1, 2) + kOptionBlock + statistics(1, 0, 0, 1, 0, 0, 0) +
             result("pmc", "3.0102999566398120e-01", "int 2") + "s 2\n"},
        {"(1 or 3), (2 or -3) projected on 1, 2: one branch",
         {kData + "two-selectors.cnf", "-fpv=" + kData + "proj12.txt"},
         benchmark(3, 2, 4) + kOptionBlock + statistics(1, 0, 0, 2, 0, 0, 0) +
             result("pmc", "4.7712125471966244e-01", "int 3") + "s 3\n"},
        {"weighted, Float mode",
         {kData + "or.cnf", "-wFile=" + kData + "half.w"},
         benchmark(2, 1, 2, kData + "half.w") + kOptionBlock + statistics(3, 0, 1, 1, 0, 0, 0) +
             result("wmc", "-1.2493873660829993e-01", "prec-sci 7.5e-01") + "s 0.750000\n"},
    };
    for (const Case& c : cases) {
        // The counters' own report: preprocessing would add its block.
        std::vector<std::string> args = c.args;
        // The cases are const, so the option is added to a copy of the arguments.
        args.push_back("-no-pre");
        Outcome r = runPmcount(args);
        // A wrong status does not stop the test, so the output is still compared and the later
        // cases still run.
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(masked(r.out), c.expected) << c.what;
    }
}

// The lines that close the report, on counts that the six decimals of the
// solution line cannot show: tiny, negative, zero. The solution line stays
// as it always was.
TEST(WholeReport, ResultLinesCarryTheWholeCount) {
    const std::string or2 = kData + "or.cnf";
    // (1 or 2) with 1e-20 on every literal: three models of 1e-40 each,
    // with the double nearest 1e-20 as the weight.
    const std::string threeE40 =
        "2.9999999999999996709196287252574389348679187435922600707084094515347329771720661124058957606295692911526185"
        "211476241826920263375e-40";
    // The precision option changes only the digits of the exact count: the three tiny cases share
    // one estimate. Projected on variable 1, both its values extend to a model and weigh 1e-20
    // each, hence 2e-20 and a logarithm near -19.699.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string tail;  // from "c s type" to the end
    } cases[] = {
        {"tiny probability: every digit of the precision",
         {or2, "-wFile=" + kData + "tiny.w"},
         result("wmc", "-3.9522878745280337e+01", "prec-sci " + threeE40) + "s 0.000000\n"},
        {"tiny probability at 20 digits",
         {or2, "-wFile=" + kData + "tiny.w", "-precision=20"},
         result("wmc", "-3.9522878745280337e+01", "prec-sci 2.9999999999999996709e-40") + "s 0.000000\n"},
        {"tiny probability at 5 digits: trailing zeros dropped",
         {or2, "-wFile=" + kData + "tiny.w", "-precision=5"},
         result("wmc", "-3.9522878745280337e+01", "prec-sci 3e-40") + "s 0.000000\n"},
        {"projected and weighted",
         {or2, "-wFile=" + kData + "tiny.w", "-fpv=" + kData + "proj1.txt", "-precision=20"},
         result("pwmc", "-1.9698970004336019e+01", "prec-sci 1.9999999999999998903e-20") + "s 0.000000\n"},
        {"negative Integer count: the logarithm of its absolute value",
         {or2, "-wFile=" + kData + "negative.w"},
         negative("wmc", "6.9897000433601886e-01", "int -5") + "s -5\n"},
        {"negative Float count",
         {or2, "-wFile=" + kData + "negative-float.w", "-precision=10"},
         negative("wmc", "-3.0102999566398120e-01", "prec-sci -5e-01") + "s -0.500000\n"},
        {"zero Float count of a satisfiable formula",
         {or2, "-wFile=" + kData + "zero.w", "-fpv=" + kData + "proj1.txt"},
         result("pwmc", "-inf", "prec-sci 0e+00") + "s 0.000000\n"},
        {"unsatisfiable, projected",
         {kData + "unsat.cnf", "-fpv=" + kData + "proj1.txt"},
         result("pmc", "-inf", "int 0") + "s 0\n"},
    };
    for (const Case& c : cases) {
        // Preprocessing stays on here, unlike in SmallInputs: only the tail is compared, so what
        // is printed before it does not matter, and no masking is needed because the timing line
        // comes earlier.
        Outcome r = runPmcount(c.args);
        EXPECT_EQ(r.status, 0) << c.what;
        size_t at = r.out.find("c s type ");
        // This must be an ASSERT: substr() throws when given npos. A failure here ends the whole
        // test, so later cases do not run.
        ASSERT_NE(at, std::string::npos) << c.what << "\n" << r.out;
        // The comparison runs to the end of the output, so an extra line after the solution line
        // fails too.
        EXPECT_EQ(r.out.substr(at), c.tail) << c.what;
    }
}
