// The library counts as the program does, step for step: on the same files
// and options, the same count and the same number of decision nodes (summed
// over the report's statistics blocks: the projected counter's and, after
// an AUTO restart, the model counter's alone), so that a change to how the
// program counts that the library misses is caught here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/RandomFormula.h"
#include "pmcount/pmcount.hpp"

namespace {

struct ProgramRun {
    std::string count;     // its exact line's value
    double decisions = 0;  // summed over the statistics blocks
};

ProgramRun runProgram(const std::string& args) {
    ProgramRun run;
    std::string cmd = std::string(PMCOUNT_BIN) + " " + args + " 2>/dev/null";
    FILE* out = popen(cmd.c_str(), "r");
    char line[4096];
    const std::string decisions = "c Number of decision nodes: ", exact = "c s exact arb int ";
    while (out != nullptr && std::fgets(line, sizeof line, out) != nullptr) {
        std::string l(line);
        while (!l.empty() && l.back() == '\n') l.pop_back();
        if (l.compare(0, decisions.size(), decisions) == 0) run.decisions += std::stod(l.substr(decisions.size()));
        if (l.compare(0, exact.size(), exact) == 0) run.count = l.substr(exact.size());
    }
    if (out != nullptr) pclose(out);
    return run;
}

double statistic(const pmcount::Result& r, const std::string& name) {
    for (const pmcount::Statistic& s : r.statistics)
        if (s.name == name) return s.value;
    return -1;
}

TEST(SameCountAsTheProgram, CountAndDecisionNodesInEveryWayOfCounting) {
    struct Case {
        const char* args;
        void (*set)(pmcount::Options&);
    };
    const Case cases[] = {
        {"", [](pmcount::Options&) {}},
        {"-no-pre -pvmin=11", [](pmcount::Options& o) { o.preprocessing = false, o.partitionMinVariables = 11; }},
        {"-no-pre -hidden=DIRECT",
         [](pmcount::Options& o) { o.preprocessing = false, o.hiddenSearch = "DIRECT"; }},
        {"-hidden=SELECTORS -vh=DLCS",
         [](pmcount::Options& o) { o.hiddenSearch = "SELECTORS", o.variableHeuristic = "DLCS"; }},
        {"-no-pre -hiddenCalls=3", [](pmcount::Options& o) { o.preprocessing = false, o.hiddenCalls = 3; }},
        {"-threads=2 -cubeDepth=2", [](pmcount::Options& o) { o.threads = 2, o.cubeDepth = 2; }},
    };
    std::mt19937 rng(9);
    std::string dir = testing::TempDir();
    std::string cnf = dir + "/same-count-" + std::to_string(getpid()) + ".cnf", proj = cnf + ".proj";
    // Two formulas: each case runs the program once per formula, which the
    // sanitizer build makes the cost of this test.
    for (int r = 0; r < 2; r++) {
        testutil::Instance in = testutil::randomDefinedInstance(rng, 14, 10);
        pmcount::Problem p(in.nbVar);
        {
            std::ofstream f(cnf), g(proj);
            f << "p cnf " << in.nbVar << " " << in.clauses.size() << "\n";
            for (const auto& c : in.clauses) {
                for (int l : c) f << l << " ";
                f << "0\n";
                p.addClause(c);
            }
            std::vector<int> projected;
            for (int v = 0; v < in.nbVar; v++)
                if (in.projected[v]) {
                    g << (projected.empty() ? "" : ",") << v + 1;
                    projected.push_back(v + 1);
                }
            p.setProjection(projected);
        }
        for (const Case& c : cases) {
            ProgramRun program = runProgram(cnf + " -fpv=" + proj + " " + c.args);
            pmcount::Options o;
            c.set(o);
            pmcount::Result lib = pmcount::count(p, o);
            ASSERT_FALSE(program.count.empty()) << c.args;
            EXPECT_EQ(lib.text(), program.count) << "round " << r << ": " << c.args;
            EXPECT_EQ(statistic(lib, "decision_nodes"), program.decisions) << "round " << r << ": " << c.args;
        }
    }
    std::remove(cnf.c_str());
    std::remove(proj.c_str());
}

}  // namespace
