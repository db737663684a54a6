// Both counters against brute force on structured formulas: rings, chains
// and equivalences that only probing or learning resolve, and gates, in one
// component large enough for the cut-set partitioner and its probing, with
// weights of every kind, in every configuration of the counters.
#include <gtest/gtest.h>

#include <cmath>

#include "counting/CounterHarness.h"
#include "counting/ExactHarness.h"
#include "partition/MultiLevelPartition.h"

using namespace pmc;
using namespace testutil;

namespace {

// Whether the counter's partitioner has computed at least one cut set.
template <class T>
bool partitionerRan(ModelCounter<T>& mc) {
    auto* ml = dynamic_cast<MultiLevelPartition*>(mc.pv);
    return ml != nullptr && ml->getLastPreset() != -1;
}

struct Family {
    const char* name;
    WeightKind weights;
    bool floatMode;
    int maxHidden;  // 0: every variable projected
    unsigned seed;
    int rounds;
};

const Family kFamilies[] = {
    {"unweighted, all projected", WeightKind::None, false, 0, 21, 12},
    {"integer weights, all projected", WeightKind::Integer, false, 0, 22, 16},
    {"integer weights, hidden variables", WeightKind::Integer, false, 4, 23, 16},
    {"integer weights in Float mode, hidden variables", WeightKind::Integer, true, 3, 24, 12},
    {"fractional weights, all projected", WeightKind::Fraction, true, 0, 25, 16},
    {"fractional weights, hidden variables", WeightKind::Fraction, true, 4, 26, 16},
};

// -exactWeights on the same structures: decimal and fraction weights.
const Family kExactFamilies[] = {
    {"exact weights, all projected", WeightKind::Rational, false, 0, 27, 10},
    {"exact weights, hidden variables", WeightKind::Rational, false, 4, 28, 10},
};

enum class Counter { Model, Projected };

// Counts every instance of the family in every configuration with the given
// counter; partitioned counts the instances whose count the partitioner
// took part in, in at least one configuration.
template <class T>
void checkFamily(const Family& f, Counter which, int& partitioned) {
    std::mt19937 rng(f.seed + (which == Counter::Projected ? 1000 : 0));
    auto configs = allConfigs();
    for (int r = 0; r < f.rounds; r++) {
        Instance in = structuredInstance(rng, 12, 24, f.weights, f.maxHidden);
        Exact expected = bruteForceCount<Exact>(in);
        Exact tolerance = f.weights == WeightKind::Fraction ? floatTolerance(in) : Exact(0);
        if (which == Counter::Model) {
            Instance all = in;
            all.projected.assign(in.nbVar, false);
            if (bruteForceCount<Exact>(all) == 0) continue;  // the model counter ends the process on these
        }
        bool reached = false;
        for (const Config& cfg : configs) {
            CounterInput input(in, cfg);
            T count;
            bool ran;
            if (which == Counter::Model) {
                auto mc = makeModelCounter<T>(input);
                StdoutSilencer quiet;
                count = countAll(*mc, in.nbVar);
                ran = partitionerRan(*mc);
            } else {
                auto pmc = makeProjectedCounter<T>(input);
                StdoutSilencer quiet;
                count = pmc->computeNbModel();
                ran = pmc->mc != nullptr && partitionerRan(*pmc->mc);
            }
            std::string d = disagreement(count, expected, tolerance);
            ASSERT_TRUE(d.empty()) << f.name << ", round " << r << ", config " << cfg.name << ": " << d << "\n"
                                   << describe(in);
            reached = reached || ran;
        }
        if (reached) partitioned++;
    }
}

void checkAllFamilies(Counter which) {
    int partitionedTotal = 0, roundsTotal = 0;
    for (const Family& f : kFamilies) {
        if (f.floatMode) FloatCount::default_precision(128);
        int partitioned = 0;
        if (f.floatMode) checkFamily<FloatCount>(f, which, partitioned);
        else checkFamily<IntegerCount>(f, which, partitioned);
        if (::testing::Test::HasFatalFailure()) return;
        // The families are built for the partitioner. With hidden variables
        // the projected counter hands the model counter smaller pieces (and
        // preprocessing forgets the variables that others define), so not
        // every count reaches it: every family must, and a quarter of all
        // the counts.
        EXPECT_GE(partitioned, 1) << f.name;
        partitionedTotal += partitioned;
        roundsTotal += f.rounds;
    }
    EXPECT_GE(4 * partitionedTotal, roundsTotal);
}

}  // namespace

TEST(StructuredFormulas, ModelCounterAgreesWithBruteForceInEveryConfiguration) {
    checkAllFamilies(Counter::Model);
}

TEST(StructuredFormulas, ProjectedCounterAgreesWithBruteForceInEveryConfiguration) {
    checkAllFamilies(Counter::Projected);
}

TEST(StructuredFormulas, ExactWeightsAgreeWithBruteForceInRationalsInEveryConfiguration) {
    auto configs = allConfigs();
    for (const Family& f : kExactFamilies) {
        std::mt19937 rng(f.seed);
        for (int r = 0; r < f.rounds; r++) {
            Instance in = structuredInstance(rng, 12, 24, f.weights, f.maxHidden);
            Exact expected = bruteForceCount<Exact>(in);
            for (const Config& cfg : configs)
                ASSERT_EQ(exactModeCount(in, cfg), expected)
                    << f.name << ", round " << r << ", config " << cfg.name << "\n"
                    << describe(in);
        }
    }
}

TEST(StructuredFormulas, RingFixedOnlyByProbingWeighsItsLiterals) {
    // (¬i ∨ j) and (¬i ∨ ¬j) for j = i mod 11 + 1 force every variable false;
    // unit propagation fixes none of them, the partitioner's probing all.
    Instance ring;
    ring.nbVar = 11;
    for (int i = 1; i <= 11; i++) {
        int j = i % 11 + 1;
        ring.clauses.push_back({-i, j});
        ring.clauses.push_back({-i, -j});
    }
    ring.projected.assign(11, true);
    ring.weights.clear();
    for (int v = 0; v < 11; v++) ring.weights.insert(ring.weights.end(), {1.0, 2.0});
    // The same ring projected on its variables, with a hidden twelfth
    // variable that it forces true.
    Instance hidden = ring;
    hidden.nbVar = 12;
    hidden.clauses.push_back({1, 12});
    hidden.projected.push_back(false);
    hidden.weights.insert(hidden.weights.end(), {5.0, 7.0});
    Instance fractional = ring;
    for (int v = 0; v < 11; v++) fractional.weights[2 * v] = 0.5, fractional.weights[2 * v + 1] = 0.25;

    FloatCount::default_precision(128);
    for (const Config& cfg : allConfigs()) {
        EXPECT_EQ(projectedCount<IntegerCount>(ring, cfg), IntegerCount(2048)) << cfg.name;
        EXPECT_EQ(projectedCount<IntegerCount>(hidden, cfg), IntegerCount(2048)) << cfg.name;
        EXPECT_EQ(projectedCount<FloatCount>(fractional, cfg), FloatCount(std::ldexp(1.0, -22))) << cfg.name;
        CounterInput input(ring, cfg);
        auto mc = makeModelCounter<IntegerCount>(input);
        EXPECT_EQ(countAll(*mc, 11), IntegerCount(2048)) << cfg.name;
        EXPECT_EQ(partitionerRan(*mc), std::string(cfg.pv) != "NO" && cfg.pvmin <= 11) << cfg.name;
    }
    // With cut sets only from twelve variables up, the ring of eleven is
    // decided by the variable heuristic alone, and still weighs its literals.
    Config bigOnly = allConfigs()[0];
    bigOnly.pvmin = 12;
    EXPECT_EQ(projectedCount<FloatCount>(fractional, bigOnly), FloatCount(std::ldexp(1.0, -22)));
    CounterInput input(ring, bigOnly);
    auto mc = makeModelCounter<IntegerCount>(input);
    EXPECT_EQ(countAll(*mc, 11), IntegerCount(2048));
    EXPECT_FALSE(partitionerRan(*mc));
}
