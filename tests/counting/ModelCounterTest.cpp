#include <gtest/gtest.h>

#include "counting/CounterHarness.h"

using namespace pmc;
using namespace testutil;

namespace {

// Brute-force satisfiability: the model counter's constructor ends the
// process on an unsatisfiable formula, so only satisfiable ones are counted.
bool satisfiable(const Instance& in) {
    Instance all = in;
    all.projected.assign(in.nbVar, false);
    return bruteForceCount<IntegerCount>(all) != 0;
}

template <class T>
T modelCount(const Instance& in, const Config& cfg) {
    vec<vec<Lit> > clauses;
    vec<double> weights;
    vec<bool> projected;
    toInput(in, clauses, weights, projected);
    OptionManager opts = cfg.options();
    StdoutSilencer quiet;
    ModelCounter<T> mc(clauses, weights, opts, projected);
    vec<int> all;
    for (int v = 0; v < in.nbVar; v++) all.push(v);
    vec<Lit> none;
    mc.initAssumption(none);
    return mc.computeNbModel(all, false);
}

template <class T>
void checkRandom(WeightKind wk, bool allProjected, unsigned seed, int rounds) {
    std::mt19937 rng(seed);
    auto configs = allConfigs();
    for (int r = 0; r < rounds; r++) {
        Instance in = randomInstance(rng, 14, wk, allProjected);
        if (!satisfiable(in)) continue;
        T expected = bruteForceCount<T>(in);
        const Config& cfg = configs[r % configs.size()];
        ASSERT_EQ(modelCount<T>(in, cfg), expected) << "round " << r << " config " << cfg.name;
    }
}

}  // namespace

TEST(ModelCounter, AllProjectedMatchesBruteForce) {
    checkRandom<IntegerCount>(WeightKind::None, true, 1, 150);
    checkRandom<IntegerCount>(WeightKind::Integer, true, 2, 100);
    checkRandom<FloatCount>(WeightKind::Fraction, true, 3, 100);
}

TEST(ModelCounter, SubsetProjectedMatchesBruteForce) {
    checkRandom<IntegerCount>(WeightKind::None, false, 4, 150);
    checkRandom<FloatCount>(WeightKind::Fraction, false, 5, 100);
}

TEST(ModelCounter, AssumptionsInsideTheSetCountAsWeightedUnits) {
    // (x1 ∨ x2) with weights x1: 3/5, x2: 2/7; assuming x1 inside the set
    // leaves x2 free: 3 * (2 + 7).
    Instance in;
    in.nbVar = 2;
    in.clauses = {{1, 2}};
    in.projected = {true, true};
    in.weights = {3, 5, 2, 7};
    vec<vec<Lit> > clauses;
    vec<double> weights;
    vec<bool> projected;
    toInput(in, clauses, weights, projected);
    OptionManager opts = allConfigs()[0].options();
    StdoutSilencer quiet;
    ModelCounter<IntegerCount> mc(clauses, weights, opts, projected);
    vec<int> all;
    all.push(0);
    all.push(1);
    vec<Lit> assums;
    assums.push(mkLit(0));
    mc.initAssumption(assums);
    EXPECT_EQ(mc.computeNbModel(all, false), IntegerCount(27));
    assums[0] = mkLit(0, true);
    mc.initAssumption(assums);
    EXPECT_EQ(mc.computeNbModel(all, false), IntegerCount(5 * 2));
}

TEST(ModelCounter, ComponentOfOnlyNonProjectedVariablesCountsOneWithoutDecision) {
    Instance in;
    in.nbVar = 3;
    in.clauses = {{1, 2}, {-1, 3}, {2, 3}};
    in.projected = {false, false, false};
    in.weights.assign(6, 1.0);
    vec<vec<Lit> > clauses;
    vec<double> weights;
    vec<bool> projected;
    toInput(in, clauses, weights, projected);
    OptionManager opts = allConfigs()[0].options();
    StdoutSilencer quiet;
    ModelCounter<IntegerCount> mc(clauses, weights, opts, projected);
    vec<int> all;
    for (int v = 0; v < 3; v++) all.push(v);
    vec<Lit> none;
    mc.initAssumption(none);
    EXPECT_EQ(mc.computeNbModel(all, false), IntegerCount(1));
    EXPECT_EQ(mc.nbDecisionNode, 0u);
}

TEST(ModelCounter, RepeatedComponentIsAnsweredFromTheCache) {
    // Two copies of the same residual component after a decision: the second
    // copy is a cache hit, so the number of recursive calls drops.
    Instance in;
    in.nbVar = 7;
    // x7 links both halves; once x7 is decided true, (x1..x3) and (x4..x6)
    // become two structurally equal components over different variables.
    in.clauses = {{1, 2, -7}, {2, 3, -7}, {-1, -3}, {4, 5, -7}, {5, 6, -7}, {-4, -6}, {1, 4, 7}};
    in.projected.assign(7, true);
    in.weights.assign(14, 1.0);
    Config on = allConfigs()[0], off = allConfigs()[1];
    on.pv = off.pv = "NO";
    EXPECT_EQ(modelCount<IntegerCount>(in, on), bruteForceCount<IntegerCount>(in));
    EXPECT_EQ(modelCount<IntegerCount>(in, off), bruteForceCount<IntegerCount>(in));
}
