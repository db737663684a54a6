// Runs the program on small inputs and compares its whole standard output,
// with only the timing line masked.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "cli/RunProgram.h"

using namespace pmc_test;

namespace {

const std::string kData = PMCOUNT_TEST_DATA "/e2e/";

std::string masked(const std::string& out) {
    return std::regex_replace(out, std::regex("c Final time: [0-9]+\\.[0-9]{6}\n"), "c Final time: T\n");
}

std::string benchmark(int vars, int clauses, int literals, const std::string& weightFile = "") {
    std::string s = "c \033[33mBenchmark Information\033[0m\n";
    s += "c Number of variables: " + std::to_string(vars) + "\n";
    s += "c Number of clauses: " + std::to_string(clauses) + "\n";
    s += "c Number of literals: " + std::to_string(literals) + "\n";
    if (!weightFile.empty()) s += "c External file to collect weight: " + weightFile + "\n";
    s += weightFile.empty() ? "c Integer mode \n" : "c Float mode \n";
    return s;
}

const std::string kOptionBlock =
    "c\n"
    "c \033[1m\033[32mOption list \033[0m\n"
    "c Caching: 1\n"
    "c Variable heuristic: VSADS\n"
    "c Phase heuristic: TRUE\n"
    "c Partitioning heuristic: YES + graph reduction + equivalence simplication\n"
    "c\n";

std::string statistics(int mcCalls, int mcAnd, int decisions, int calls, int andNodes, int unsat, int hits) {
    std::string s = "c\nc \033[1m\033[31mStatistics \033[0m\nc \033[33mModel Counter Information\033[0m\n";
    s += "c Number of recursive calls: " + std::to_string(mcCalls) + "\n";
    s += "c Number of decomposable AND nodes: " + std::to_string(mcAnd) + "\n";
    s += "c Number of decision nodes: " + std::to_string(decisions) + "\n";
    s += "c \n";
    s += "c \033[1m\033[34mProjected Model Counter Information\033[0m\n";
    s += "c Number of recursive calls: " + std::to_string(calls) + "\n";
    s += "c Number of decomposable AND nodes: " + std::to_string(andNodes) + "\n";
    s += "c Number of UNSAT subproblems: " + std::to_string(unsat) + "\n";
    s += "c Number of positive hits: " + std::to_string(hits) + "\n";
    s += "c \nc Final time: T\nc \n";
    return s;
}

}  // namespace

TEST(WholeReport, SmallInputs) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {"unsatisfiable: option block, no statistics",
         {kData + "unsat.cnf"},
         benchmark(2, 3, 4) + kOptionBlock + "s 0\n"},
        {"unsatisfiable in Float mode",
         {kData + "unsat.cnf", "-wFile=" + kData + "half.w"},
         benchmark(2, 3, 4, kData + "half.w") + kOptionBlock + "s 0.000000\n"},
        {"all projected: one decision, three model-counter calls",
         {kData + "or.cnf"},
         benchmark(2, 1, 2) + kOptionBlock + statistics(3, 0, 1, 1, 0, 0, 0) + "s 3\n"},
        {"nothing projected: the model counter is never asked",
         {kData + "or.cnf", "-fpv=" + kData + "none.txt"},
         benchmark(2, 1, 2) + kOptionBlock + statistics(0, 0, 0, 1, 0, 0, 0) + "s 1\n"},
        {"(1 or 2) projected on 1: one selector, no branch",
         {kData + "one-mixed.cnf", "-fpv=" + kData + "proj1.txt"},
         benchmark(2, 1, 2) + kOptionBlock + statistics(1, 0, 0, 1, 0, 0, 0) + "s 2\n"},
        {"(1 or 3), (2 or -3) projected on 1, 2: one branch",
         {kData + "two-selectors.cnf", "-fpv=" + kData + "proj12.txt"},
         benchmark(3, 2, 4) + kOptionBlock + statistics(1, 0, 0, 2, 0, 0, 0) + "s 3\n"},
        {"weighted, Float mode",
         {kData + "or.cnf", "-wFile=" + kData + "half.w"},
         benchmark(2, 1, 2, kData + "half.w") + kOptionBlock + statistics(3, 0, 1, 1, 0, 0, 0) + "s 0.750000\n"},
    };
    for (const Case& c : cases) {
        Outcome r = runPmcount(c.args);
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(masked(r.out), c.expected) << c.what;
    }
}
