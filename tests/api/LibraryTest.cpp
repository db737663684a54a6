// libpmcount's C++ interface: exact counts against the brute force in every
// option set that changes how the count is made, the README's examples with
// the command line's result lines, the errors and their messages, silence,
// and the stop flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/CacheBeyondIndexRange.h"
#include "common/RandomFormula.h"
#include "core/RationalWeight.h"
#include "pmcount/pmcount.hpp"

namespace {

using testutil::Instance;
using testutil::WeightKind;

// Rebuilds a test instance through the public interface. With projectAll no projection is set at
// all, rather than one listing every variable, so the unprojected path is covered too.
pmcount::Problem toProblem(const Instance& in, bool projectAll) {
    pmcount::Problem p(in.nbVar);
    for (const auto& c : in.clauses) p.addClause(c);
    if (!projectAll) {
        std::vector<int> projected;
        for (int v = 0; v < in.nbVar; v++)
            if (in.projected[v]) projected.push_back(v + 1);
        p.setProjection(projected);
    }
    // Weights are indexed by literal, two per variable, the positive one first: l = 0, 1, 2, 3
    // stand for the literals 1, -1, 2, -2.
    for (int l = 0; l < 2 * in.nbVar; l++) {
        int lit = (l & 1) ? -(l / 2 + 1) : l / 2 + 1;
        // Where the instance has weight texts they are passed as written, so the library parses
        // them itself. Otherwise the integers are used, and a weight of 1 is left out because it
        // is what an unset literal weighs.
        if (!in.weightTexts.empty()) p.setWeight(lit, in.weightTexts[l]);
        else if (in.weights[l] != 1) p.setWeight(lit, (long)in.weights[l]);
    }
    return p;
}

// The reference value, in the type the library returns. mpq_set copies the number into r, which
// therefore stays valid after q is destroyed on return.
mpq_class expectedCount(const Instance& in) {
    pmc::RationalCount q = testutil::bruteForceCount<pmc::RationalCount>(in);
    mpq_class r;
    mpq_set(r.get_mpq_t(), q.backend().data());
    return r;
}

// A named option set; the name goes into the failure messages to tell which set disagreed.
struct OptionCase {
    const char* name;
    pmcount::Options options;
};

std::vector<OptionCase> optionCases() {
    // Each entry starts from the default options, so a case states only what it changes. The size
    // must grow with the cases: an index past it would write outside the vector.
    std::vector<OptionCase> cases(8);
    cases[0].name = "default";
    cases[1].name = "no preprocessing, pvmin 11";
    cases[1].options.preprocessing = false;
    cases[1].options.partitionMinVariables = 11;
    cases[2].name = "2 threads";
    cases[2].options.threads = 2;
    cases[3].name = "cube depth 3, no preprocessing";
    cases[3].options.cubeDepth = 3;
    cases[3].options.preprocessing = false;
    cases[4].name = "DLCS, OCCURRENCE, no cache, no partitioner";
    cases[4].options.variableHeuristic = "DLCS";
    cases[4].options.phaseHeuristic = "OCCURRENCE";
    cases[4].options.cache = false;
    cases[4].options.partitioning = false;
    cases[5].name = "reverse polarity, MOM, caches of 1 MB";
    cases[5].options.reversePolarity = true;
    cases[5].options.variableHeuristic = "MOM";
    cases[5].options.cacheMegabytes = 1;
    cases[6].name = "model counter alone";
    cases[6].options.hiddenSearch = "DIRECT";
    cases[7].name = "projected counter for 2 calls, then the model counter, 2 threads";
    cases[7].options.hiddenCalls = 2;
    cases[7].options.threads = 2;
    cases[7].options.preprocessing = false;
    return cases;
}

// Integer weights, exact rational weights, projected or not: the count is
// the brute force's, whatever the options.
TEST(Library, CountsAgreeWithBruteForceInEveryOptionSet) {
    // The fixed seed gives the same formulas on every run with the same generator, so a round
    // number in a failure can be reproduced.
    std::mt19937 rng(42);
    std::vector<OptionCase> cases = optionCases();
    for (int r = 0; r < 24; r++) {
        // The weight kind has period 3 and projectAll period 4, so each pairing comes up once in
        // 12 rounds and twice in 24. Rounds 0, 4 and 8, for example, project everything with no,
        // integer and rational weights.
        WeightKind kind = r % 3 == 0 ? WeightKind::None : r % 3 == 1 ? WeightKind::Integer : WeightKind::Rational;
        bool projectAll = r % 4 == 0;
        Instance in = testutil::randomInstance(rng, 14, kind, projectAll);
        pmcount::Problem p = toProblem(in, projectAll);
        mpq_class expected = expectedCount(in);
        // All option sets count the same Problem object, so this also requires that a count leaves
        // its problem unchanged.
        for (const OptionCase& c : cases) {
            pmcount::Result res = pmcount::count(p, c.options);
            // The assertion ends the test at the first mismatch and prints the formula, since
            // later rounds would add little to it.
            ASSERT_EQ(res.count, expected) << "round " << r << ", " << c.name << "\n" << testutil::describe(in);
        }
    }
}

// The type, estimate and scientific lines are those the command line
// prints for the same problem (-exactWeights for the weighted ones).
TEST(Library, ResultLinesAreTheCommandLines) {
    // One problem with the strings expected for it. The results are compared as text, so digits,
    // exponent form and the spelling of minus infinity all matter.
    struct Case {
        const char* what;
        pmcount::Problem problem;
        const char* count;
        const char* type;
        const char* log10;
        const char* scientific;
    };
    pmcount::Problem plain(2);
    plain.addClause({1, 2});
    pmcount::Problem weighted(3);
    weighted.addClause({1, 2});
    weighted.setWeight(1, "0.5");
    weighted.setWeight(-1, "0.5");
    weighted.setWeight(2, "0.25");
    weighted.setWeight(-2, "0.75");
    // Weights can be given as integers as well as text; both forms meet in this one problem.
    // Variable 3 is in no clause and multiplies the count by 2 + 1, so 0.625 becomes 1.875.
    weighted.setWeight(3, 2L);
    weighted.setWeight(-3, 1L);
    // With no variables there is just the empty assignment, so the count is 1 and its logarithm 0.
    pmcount::Problem none(0);
    // A contradiction is a normal result and not an error: count 0, with -inf as its logarithm.
    pmcount::Problem unsat(1);
    unsat.addClause({1});
    unsat.addClause({-1});
    pmcount::Problem negative(1);
    // Literal -1 keeps weight 1, so the count is -3/2 + 1 = -1/2. The estimate is the logarithm of
    // the absolute value, log10(0.5) = -0.301; the sign is only seen in the count and the
    // scientific form.
    negative.setWeight(1, "-3/2");
    std::vector<Case> cases = {
        {"plain", plain, "3", "mc", "4.7712125471966244e-01", "3e+00"},
        {"weighted", weighted, "15/8", "wmc", "2.7300127206373764e-01", "1.875e+00"},
        {"no variable", none, "1", "mc", "0.0000000000000000e+00", "1e+00"},
        {"unsatisfiable", unsat, "0", "mc", "-inf", "0e+00"},
        {"negative weight", negative, "-1/2", "wmc", "-3.0102999566398120e-01", "-5e-01"},
    };
    for (const Case& c : cases) {
        pmcount::Result r = pmcount::count(c.problem);
        EXPECT_EQ(r.text(), c.count) << c.what;
        EXPECT_EQ(r.type, c.type) << c.what;
        EXPECT_EQ(r.log10Estimate, c.log10) << c.what;
        EXPECT_EQ(r.scientific, c.scientific) << c.what;
    }
}

// Every fault ends in an Error with the command line's status and message,
// and nothing is printed.
TEST(Library, ErrorsCarryTheStatusAndMessage) {
    // The run function holds the whole scenario, from building the problem on, because some faults
    // are raised while it is being filled and others by the count.
    struct Case {
        const char* what;
        pmcount::ErrorCode code;
        const char* message;
        std::function<void()> run;
    };
    // Turns a change of options into a scenario on a valid one-clause problem, so the option is
    // the only possible fault. The setter is captured by copy, because the returned function runs
    // long after this call has ended.
    auto withOptions = [](std::function<void(pmcount::Options&)> set) {
        return [set] {
            pmcount::Problem p(1);
            p.addClause({1});
            pmcount::Options o;
            set(o);
            pmcount::count(p, o);
        };
    };
    std::vector<Case> cases = {
        {"literal 0", pmcount::ErrorCode::BadClause, "ERROR! literal 0 in a clause (a clause is its non-zero literals).",
         [] { pmcount::Problem(2).addClause({1, 0}); }},
        {"projection beyond", pmcount::ErrorCode::BadProjection,
         "ERROR! projected variable 3 is not a variable of the problem (1 to 2).",
         [] {
             pmcount::Problem p(2);
             p.setProjection({1, 3});
             pmcount::count(p);
         }},
        {"weight beyond", pmcount::ErrorCode::BadWeight,
         "ERROR! weight of literal -4: not a literal of the problem's 2 variables.",
         [] {
             pmcount::Problem p(2);
             p.setWeight(-4, 2L);
             pmcount::count(p);
         }},
        {"weight text", pmcount::ErrorCode::BadWeight, "ERROR! weight 0x1p3 of literal 1 is not a number.",
         [] { pmcount::Problem(1).setWeight(1, "0x1p3"); }},
        {"zero denominator", pmcount::ErrorCode::BadWeight, "ERROR! weight 1/0 of literal 1 has a zero denominator.",
         [] { pmcount::Problem(1).setWeight(1, "1/0"); }},
        {"weights too far apart", pmcount::ErrorCode::BadWeight,
         "ERROR! the weights of variable 1 are too far apart (their ratio, in lowest terms, needs integers of more "
         "than 53 bits).",
         [] {
             pmcount::Problem p(1);
             // Literal -1 weighs 1, so the ratio is 1 to 10^30, far above 2^53, which is about 9 *
             // 10^15.
             p.setWeight(1, "1e-30");
             pmcount::count(p);
         }},
        {"threads 0", pmcount::ErrorCode::Usage, "ERROR! value <0> is too small for option \"threads\".",
         withOptions([](pmcount::Options& o) { o.threads = 0; })},
        {"cache budget", pmcount::ErrorCode::Usage, "ERROR! value <-1> is too small for option \"cacheMB\".",
         withOptions([](pmcount::Options& o) { o.cacheMegabytes = -1; })},
        {"precision", pmcount::ErrorCode::Usage, "ERROR! value <100001> is too large for option \"precision\".",
         withOptions([](pmcount::Options& o) { o.precision = 100001; })},
        {"variable heuristic", pmcount::ErrorCode::UnknownVariableHeuristic, "vsads: this variable heuristic is unknow",
         withOptions([](pmcount::Options& o) { o.variableHeuristic = "vsads"; })},
        {"hidden search", pmcount::ErrorCode::Usage,
         "ERROR! value <auto> is not one of SELECTORS, DIRECT, AUTO for option \"hidden\".",
         withOptions([](pmcount::Options& o) { o.hiddenSearch = "auto"; })},
        {"phase heuristic", pmcount::ErrorCode::UnknownPhaseHeuristic, "X: this phase heuristic is unknow",
         withOptions([](pmcount::Options& o) { o.phaseHeuristic = "X"; })},
        {"a cache array that cannot grow", pmcount::ErrorCode::CacheMemory,
         "ERROR! Memory out bufferFormula 34401681408: a cache cannot grow to that many bytes.",
         [] {
             // The size in the message is 34401681408 / 8 = 4300210176 words of 64 bits, just over
             // the 2^32 = 4294967296 that a 32-bit index can address.
             pmcount::Problem p(testutil::kBeyondIndexRangeVariables);
             for (const std::vector<int>& c : testutil::beyondIndexRangeClauses()) p.addClause(c);
             pmcount::Options o;
             o.preprocessing = false;
             o.hiddenSearch = "DIRECT";
             pmcount::count(p, o);
         }},
        {"stopped before", pmcount::ErrorCode::Interrupted, "Stop requested: no count",
         withOptions([](pmcount::Options& o) {
             // The options hold only a pointer to the flag, and the count reads it after this
             // lambda has returned, so the flag must be static. It stays requested from then on,
             // which is harmless as no other case uses it.
             static pmcount::StopFlag stop;
             stop.request();
             o.stop = &stop;
         })},
    };
    for (const Case& c : cases) {
        // The capture starts before the scenario, so output from building the problem is caught as
        // well. GoogleTest allows one capture per stream at a time, so each must be closed before
        // the next pass.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        try {
            c.run();
            // Reached only when nothing was thrown. The failure is recorded without leaving the
            // loop body, so the captures below are still closed.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const pmcount::Error& e) {
            // The fields are checked separately, so a right message with a wrong code, or the
            // reverse, is still reported.
            EXPECT_EQ(e.code(), c.code) << c.what;
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
    }
}

// A count prints nothing, with preprocessing and with threads, and hands
// back the figures of the report instead.
TEST(Library, CountsSilentlyWithStatistics) {
    std::mt19937 rng(7);
    Instance in = testutil::randomInstance(rng, 14, WeightKind::Integer, false);
    pmcount::Problem p = toProblem(in, false);
    for (const OptionCase& c : optionCases()) {
        // The capture surrounds just the count, so failures reported by the checks afterwards
        // reach the real output.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        pmcount::Result r = pmcount::count(p, c.options);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
        std::vector<std::string> names;
        for (const pmcount::Statistic& s : r.statistics) names.push_back(s.name);
        // These three must be there in every option set, including those that skip preprocessing
        // or the cache; their order and values are left open.
        for (const char* n : {"decision_nodes", "projected_calls", "seconds"})
            EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << c.name << ": " << n;
        // Compares two booleans, so it fails both when the figure is missing after preprocessing
        // and when it appears although preprocessing was off.
        EXPECT_EQ(std::find(names.begin(), names.end(), "preprocessing_seconds") != names.end(),
                  c.options.preprocessing)
            << c.name;
    }
}

}  // namespace
