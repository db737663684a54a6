/*
 * Runs pmcount on the example formulas and checks the printed result and the list of options in
 * the report. One test pins the count of the example inputs, the other varies the command line on
 * a single formula and expects the matching option block with an unchanged count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/RunProgram.h"

using namespace pmc_test;

static const std::string kExamples = PMCOUNT_TEST_DATA "/../../examples/";

static std::string solutionLine(const std::string& out) {
    size_t at = out.rfind("\ns ");
    // Takes everything from the last line starting with "s " to the end of the output, so text
    // printed after the solution also fails the comparison. Without such a line the result is
    // empty.
    return at == std::string::npos ? "" : out.substr(at + 1);
}

TEST(Report, ExamplesGiveTheCountsOfTheReadme) {
    struct Case {
        std::vector<std::string> args;
        const char* solution;
    };
    // The same projected.cnf gives 3 with its projection file and 5 without it. Results are
    // compared as text, so the six decimals of 1.875000 count.
    const Case cases[] = {
        {{kExamples + "projected.cnf", "-fpv=" + kExamples + "projected.proj"}, "s 3\n"},
        {{kExamples + "projected.cnf"}, "s 5\n"},
        {{kExamples + "plain.cnf"}, "s 4\n"},
        {{kExamples + "weighted.cnf", "-wFile=" + kExamples + "weighted.w"}, "s 1.875000\n"},
    };
    for (const Case& c : cases) {
        Outcome r = runPmcount(c.args);
        EXPECT_EQ(r.status, 0) << c.args[0];
        EXPECT_EQ(solutionLine(r.out), c.solution) << r.out;
    }
}

TEST(Report, OptionBlockShowsTheCommandLineChoices) {
    struct Case {
        std::vector<std::string> options;
        const char* block;
    };
    // The first case is the default block that the others depart from. -no-rpg removes "graph
    // reduction", and -pvmin=11 next to it adds the component bound, whereas -pvmin=30 with graph
    // reduction on leaves the default block unchanged. Spelling and spaces must match the
    // program's output exactly.
    const Case cases[] = {
        {{},
         "c Caching: 1\n"
         "c Variable heuristic: VSADS\n"
         "c Phase heuristic: TRUE\n"
         "c Partitioning heuristic: YES + graph reduction + equivalence simplication\n"},
        {{"-rp", "-no-optCache"},
         "c Caching: 0\n"
         "c Variable heuristic: VSADS\n"
         "c Phase heuristic: reverse TRUE\n"
         "c Partitioning heuristic: YES + graph reduction + equivalence simplication\n"},
        {{"-no-rpg", "-vh=DLCS", "-ph=FALSE", "-pv=NO"},
         "c Caching: 1\n"
         "c Variable heuristic: DLCS\n"
         "c Phase heuristic: FALSE\n"
         "c Partitioning heuristic: NO + equivalence simplication\n"},
        {{"-no-eqs", "-no-optAnd"},
         "c Caching: 1\n"
         "c Variable heuristic: VSADS\n"
         "c Phase heuristic: TRUE\n"
         "c Partitioning heuristic: YES + graph reduction\n"},
        {{"-pvmin=11", "-no-rpg"},
         "c Caching: 1\n"
         "c Variable heuristic: VSADS\n"
         "c Phase heuristic: TRUE\n"
         "c Partitioning heuristic: YES + equivalence simplication + components of 11 variables or more\n"},
        {{"-pvmin=30"},
         "c Caching: 1\n"
         "c Variable heuristic: VSADS\n"
         "c Phase heuristic: TRUE\n"
         "c Partitioning heuristic: YES + graph reduction + equivalence simplication\n"},
        {{"-phaseModel"},
         "c Caching: 1\n"
         "c Variable heuristic: VSADS\n"
         "c Phase heuristic: TRUE\n"
         "c Partitioning heuristic: YES + graph reduction + equivalence simplication\n"
         "c Saved phases tried as a model before each search\n"},
    };
    for (const Case& c : cases) {
        // The block follows the mode line when nothing is preprocessed.
        std::vector<std::string> args = {kExamples + "plain.cnf", "-no-pre"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        Outcome r = runPmcount(args);
        EXPECT_EQ(r.status, 0);
        // The closing "c" line is part of the search, so an unexpected extra line at the end of a
        // block makes the case fail.
        std::string expected = std::string("c Integer mode \nc\nc Option list \n") + c.block + "c\n";
        EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
        // Options may change the search but not the count.
        EXPECT_EQ(solutionLine(r.out), "s 4\n");
    }
}
