#include <gtest/gtest.h>

#include "counting/CounterHarness.h"

using namespace pmc;
using namespace testutil;

namespace {

// A model counter over (x1 ∨ x2 ∨ x3) with the given literal weights;
// x3 is not projected.
template <class T>
struct WeightedCounter {
    CounterInput input;
    std::unique_ptr<ModelCounter<T> > mc;

    static Instance instance(std::vector<double> w) {
        Instance in;
        in.nbVar = 3;
        in.clauses = {{1, 2, 3}};
        in.projected = {true, true, false};
        in.weights = w;
        return in;
    }
    explicit WeightedCounter(std::vector<double> w)
        : input(instance(w), allConfigs()[0]), mc(makeModelCounter<T>(input)) {}

    // acc times the factor of the units and free variables.
    T unitFree(std::vector<Lit> units, std::vector<int> frees, T acc = 1) {
        vec<Lit> u;
        vec<int> f;
        for (Lit l : units) u.push(l);
        for (int v : frees) f.push(v);
        mc->mulWeightUnitFree(acc, u, f);
        return acc;
    }
};

template <class T>
void checkIntegralWeights() {
    WeightedCounter<T> c({3, 5, 2, -1, 7, 11});
    EXPECT_EQ(c.mc->getWeightVar(0), T(8));
    EXPECT_EQ(c.unitFree({mkLit(0)}, {}), T(3));
    EXPECT_EQ(c.unitFree({mkLit(0, true)}, {}), T(5));
    EXPECT_EQ(c.unitFree({}, {1}), T(1));  // 2 + (-1)
    EXPECT_EQ(c.unitFree({mkLit(1, true)}, {0}), T(-8));
    EXPECT_EQ(c.unitFree({mkLit(1, true)}, {0}, T(7)), T(-56));
    EXPECT_EQ(c.unitFree({}, {}, T(7)), T(7));
    // x3 is not projected: neither its literals nor its variable weigh.
    EXPECT_EQ(c.unitFree({mkLit(2)}, {2}), T(1));
    EXPECT_EQ(c.unitFree({}, {}), T(1));
}

}  // namespace

TEST(WeightFactors, UnitsAndFreeVariablesInBothCountTypes) {
    checkIntegralWeights<IntegerCount>();
    checkIntegralWeights<FloatCount>();
}

TEST(WeightFactors, ZeroWeightMakesTheFactorZero) {
    WeightedCounter<IntegerCount> c({0, 1, 1, 1, 1, 1});
    EXPECT_EQ(c.unitFree({mkLit(0)}, {1}), IntegerCount(0));
    EXPECT_EQ(c.mc->getWeightVar(0), IntegerCount(1));
}

TEST(WeightFactors, FloatWeightsEnterAsTheirExactDoubleValue) {
    WeightedCounter<FloatCount> c({0.1, 0.2, 1, 1, 1, 1});
    // The variable weight is the exact sum of the two doubles, made in the
    // count type: neither the double sum 0.1 + 0.2 = 0.30000000000000004
    // nor 0.3.
    FloatCount expected("0.3000000000000000166533453693773481063544750213623046875");
    EXPECT_EQ(c.mc->getWeightVar(0), expected);
    FloatCount doubleSum;
    mpf_set_d(doubleSum.backend().data(), 0.1 + 0.2);
    EXPECT_NE(c.mc->getWeightVar(0), doubleSum);
    EXPECT_NE(c.mc->getWeightVar(0), FloatCount("0.3"));
    FloatCount tenth;
    mpf_set_d(tenth.backend().data(), 0.1);
    EXPECT_EQ(c.unitFree({mkLit(0)}, {}), tenth);
}

TEST(WeightFactors, IntegerConversionTruncatesTowardZero) {
    EXPECT_EQ(weightToCount<IntegerCount>(2.0), IntegerCount(2));
    EXPECT_EQ(weightToCount<IntegerCount>(-3.0), IntegerCount(-3));
    EXPECT_EQ(weightToCount<IntegerCount>(1e20), IntegerCount("100000000000000000000"));
    EXPECT_EQ(weightToCount<IntegerCount>(-2.75), IntegerCount(-2));
}

// A free variable's two literal weights add exactly in Integer mode, where a
// double sum would round 2^53 + 1 down; in both modes a sum beyond the
// double range is still a number (converting an infinity would raise SIGFPE).
TEST(WeightFactors, FreeVariableWeightIsAnExactSum) {
    WeightedCounter<IntegerCount> exact({9007199254740992.0, 1, 1, 1, 1, 1});
    EXPECT_EQ(exact.mc->getWeightVar(0), IntegerCount("9007199254740993"));
    EXPECT_EQ(exact.unitFree({}, {0}), IntegerCount("9007199254740993"));

    WeightedCounter<IntegerCount> hugeInt({1e308, 1e308, 1, 1, 1, 1});
    EXPECT_EQ(hugeInt.mc->getWeightVar(0), weightToCount<IntegerCount>(1e308) * 2);

    WeightedCounter<FloatCount> hugeFloat({1e308, 1.5e308, 1, 1, 1, 1});
    FloatCount expected = weightToCount<FloatCount>(1e308) + weightToCount<FloatCount>(1.5e308);
    EXPECT_EQ(hugeFloat.mc->getWeightVar(0), expected);
}
