// Both counters against brute force on structured formulas: rings, chains
// and equivalences that only probing or learning resolve, and gates, in one
// component large enough for the cut-set partitioner and its probing, with
// weights of every kind, in every configuration of the counters.
#include <gtest/gtest.h>

#include <cmath>

#include "counting/CounterHarness.h"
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
    {"integer weights in Float mode, hidden variables", WeightKind::Integer, true, 4, 24, 8},
    {"fractional weights, all projected", WeightKind::Fraction, true, 0, 25, 16},
    {"fractional weights, hidden variables", WeightKind::Fraction, true, 4, 26, 16},
};

enum class Counter { Model, Projected };

// Counts every instance of the family in every configuration with the given
// counter; partitioned counts the instances whose count in the default
// configuration the partitioner took part in.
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
            if (&cfg == &configs[0] && ran) partitioned++;
        }
    }
}

void checkAllFamilies(Counter which) {
    for (const Family& f : kFamilies) {
        if (f.floatMode) FloatCount::default_precision(128);
        int partitioned = 0;
        if (f.floatMode) checkFamily<FloatCount>(f, which, partitioned);
        else checkFamily<IntegerCount>(f, which, partitioned);
        if (::testing::Test::HasFatalFailure()) return;
        // The families are built for the partitioner. With hidden variables
        // the projected counter hands the model counter smaller pieces, so
        // not every count reaches it; a quarter of them at least must.
        EXPECT_GE(4 * partitioned, f.rounds) << f.name;
    }
}

}  // namespace

TEST(StructuredFormulas, ModelCounterAgreesWithBruteForceInEveryConfiguration) {
    checkAllFamilies(Counter::Model);
}

TEST(StructuredFormulas, ProjectedCounterAgreesWithBruteForceInEveryConfiguration) {
    checkAllFamilies(Counter::Projected);
}
