// The pipeline (countFormula) with the program's report and quietly, as
// the library runs it: the same count and statistics either way, nothing
// printed quietly, and a report whose result lines and statistics are those
// of the outcome; the count is the brute-force one, the factor of variables
// no clause uses included.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "common/ReportLines.h"
#include "counting/CountPipeline.h"
#include "counting/CounterHarness.h"
#include "counting/ResultLines.h"

using namespace pmc;
using namespace testutil;

namespace {

struct PipelineRun {
    CountOutcome out;
    std::string printed;
};

PipelineRun runPipeline(const Instance& in, const OptionManager& opts, const CountSettings& settings) {
    vec<vec<Lit> > clauses;
    vec<double> weights;
    vec<bool> projected;
    toInput(in, clauses, weights, projected);
    PipelineRun r;
    testing::internal::CaptureStdout();
    r.out = countFormula(clauses, weights, projected, opts, settings);
    r.printed = testing::internal::GetCapturedStdout();
    return r;
}

// The sum of a figure over the report's statistics blocks (the projected
// counter's and, after AUTO's restart, the model counter's).
uint64_t summed(const std::string& report, const std::string& prefix) {
    uint64_t sum = 0;
    pmc_test::keptLines(report, [&](const std::string& l) {
        if (l.compare(0, prefix.size(), prefix) == 0) sum += std::stoull(l.substr(prefix.size()));
        return false;
    });
    return sum;
}

}  // namespace

TEST(CountPipeline, ReportAndQuietGiveTheOutcomeOfTheCount) {
    struct Case {
        const char* name;
        std::function<void(OptionManager&, CountSettings&)> set;
        const char* reportLine;  // a line the report holds in this way of counting
    };
    const Case cases[] = {
        {"preprocessing, AUTO", [](OptionManager&, CountSettings&) {}, "c Preprocessing \n"},
        {"model counter alone", [](OptionManager& o, CountSettings& s) { o.hiddenSearch = 1, s.preprocess = false; },
         "c Option list \n"},
        {"AUTO restarted after 2 calls",
         [](OptionManager& o, CountSettings& s) { o.hiddenAutoCalls = 2, s.preprocess = false; },
         "c The projected counter reached 2 recursive calls: the count starts again with the model counter "
         "alone\n"},
        {"2 threads, depth 2, projected counter",
         [](OptionManager& o, CountSettings& s) { o.hiddenSearch = 0, s.parallel.threads = 2, s.parallel.cubeDepth = 2; },
         "c Threads: 2\n"},
        {"Float mode", [](OptionManager&, CountSettings& s) { s.integerMode = false, s.precision = 128; },
         "c Option list \n"},
    };
    ASSERT_EQ(OptionManager::kHiddenDirect, 1);
    ASSERT_EQ(OptionManager::kHiddenSelectors, 0);
    int restarts = 0;
    std::mt19937 rng(21);
    for (int round = 0; round < 6; round++) {
        Instance in = randomDefinedInstance(rng, 10, 8);
        // Integer weights, and two projected variables that no clause uses
        // (their factors 2 + 3 and 1 + 4).
        for (double& w : in.weights) w = (double)(1 + rng() % 3);
        in.nbVar += 2;
        in.projected.push_back(true);
        in.projected.push_back(true);
        for (double w : {2.0, 3.0, 1.0, 4.0}) in.weights.push_back(w);
        Exact expected = bruteForceCount<Exact>(in);
        for (const Case& c : cases) {
            OptionManager opts(true, true, false, true, true, "VSADS", "TRUE", "YES");
            opts.partitionMinVars = 11;
            opts.projectedFile = opts.weightFile = true;
            CountSettings settings;
            c.set(opts, settings);
            std::string what = std::string(c.name) + ", round " + std::to_string(round);
            PipelineRun quiet = runPipeline(in, opts, settings);
            settings.report = true;
            PipelineRun report = runPipeline(in, opts, settings);
            EXPECT_EQ(quiet.printed, "") << what;
            ASSERT_FALSE(quiet.out.stopped) << what;
            EXPECT_EQ(quiet.out.count, expected) << what << "\n" << describe(in);
            EXPECT_EQ(report.out.count, quiet.out.count) << what;
            EXPECT_EQ(report.out.statistics.decisionNodes, quiet.out.statistics.decisionNodes) << what;
            EXPECT_EQ(report.out.statistics.projectedCalls, quiet.out.statistics.projectedCalls) << what;
            EXPECT_EQ(report.out.restarted, quiet.out.restarted) << what;
            EXPECT_EQ(report.out.split, quiet.out.split) << what;
            // The report prints the outcome: its result lines, the decision
            // nodes of its statistics, the lines of its way of counting.
            std::string lines = settings.integerMode
                                    ? resultBlock(IntegerCount(numerator(report.out.count)), opts, true)
                                    : resultBlock(FloatCount(report.out.count), opts, true);
            EXPECT_EQ(pmc_test::resultLines(report.printed), lines) << what;
            EXPECT_EQ(summed(report.printed, "c Number of decision nodes: "), report.out.statistics.decisionNodes)
                << what;
            // A restart only when the count needs more than 2 calls.
            bool restartCase = std::string(c.reportLine).find("starts again") != std::string::npos;
            EXPECT_EQ(report.printed.find(c.reportLine) != std::string::npos, !restartCase || report.out.restarted)
                << what << "\n"
                << report.printed;
            restarts += report.out.restarted;
        }
    }
    EXPECT_GT(restarts, 0);
}
