// Counts under a cache budget small enough that the caches evict all the
// time must equal the counts with unbounded caches. The formulas are larger
// than brute force allows (random 3-CNF of 25 to 39 variables with few
// clauses: many decisions, many components, many cache entries), so the
// reference is the count with unbounded caches, which the brute-force
// suites check on smaller formulas.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "counting/CounterHarness.h"

using namespace pmc;
using namespace testutil;

namespace {

Instance wideInstance(std::mt19937& rng) {
    Instance in;
    in.nbVar = 25 + (int)(rng() % 15);
    int nbClause = in.nbVar + (int)(rng() % (in.nbVar + 1));
    for (int i = 0; i < nbClause; i++) {
        std::vector<int> c;
        for (int j = 0; j < 3; j++) {
            int v = 1 + (int)(rng() % in.nbVar);
            c.push_back(rng() % 2 ? v : -v);
        }
        in.clauses.push_back(c);
    }
    in.projected.assign(in.nbVar, true);
    for (int v = 0; v < in.nbVar; v++) in.projected[v] = rng() % 3 != 0;
    in.weights.assign(2 * in.nbVar, 1.0);
    for (int l = 0; l < 2 * in.nbVar; l++)
        if (rng() % 4 == 0) in.weights[l] = (double)(rng() % 4);
    return in;
}

}  // namespace

// Both counters, with and without cut sets and saved phases as models, and
// the model counter alone on the whole formula (-hidden=DIRECT),
// under a budget of one byte (every entry whose count is in is evicted
// before each key) and of 64 KB (batches that leave entries to be found):
// every count equals the unbounded one, and both counters' caches did evict.
TEST(CacheBudget, CountsUnderTinyBudgetsEqualUnboundedCounts) {
    std::mt19937 rng(39);
    Config unbounded = allConfigs()[0];
    std::vector<Config> bounded;
    for (unsigned long long budget : {1ull, 65536ull})
        for (int variant = 0; variant < 3; variant++) {
            Config c = unbounded;
            c.name = variant == 0 ? "default" : variant == 1 ? "small cuts, phase model" : "model counter alone";
            c.pvmin = variant == 1 ? 2 : c.pvmin;
            c.phaseModel = variant == 1;
            if (variant == 2) c.hidden = OptionManager::kHiddenDirect;
            c.cacheBudget = budget;
            bounded.push_back(c);
        }
    uint64_t mcEvictions = 0, projectedEvictions = 0;
    for (int r = 0; r < 40; r++) {
        Instance in = wideInstance(rng);
        IntegerCount expected = projectedCount<IntegerCount>(in, unbounded);
        for (const Config& cfg : bounded) {
            CounterInput input(in, cfg);
            IntegerCount count;
            if (cfg.hidden == OptionManager::kHiddenDirect) {
                StdoutSilencer quiet;
                DirectCount<IntegerCount> direct(input.clauses, input.weights, input.opts, input.projected);
                count = direct.count();
                if (direct.mc) mcEvictions += direct.mc->cache->evictions();
            } else {
                auto counter = makeProjectedCounter<IntegerCount>(input);
                StdoutSilencer quiet;
                count = counter->computeNbModel();
                mcEvictions += counter->mc->cache->evictions();
                projectedEvictions += counter->cache->evictions();
            }
            ASSERT_EQ(count, expected) << "round " << r << ", " << cfg.name << ", budget " << cfg.cacheBudget
                                       << " bytes\n"
                                       << describe(in);
        }
    }
    EXPECT_GT(mcEvictions, 10000u) << mcEvictions;
    EXPECT_GT(projectedEvictions, 1000u) << projectedEvictions;
}

namespace {
int reallocsLeft = 0;  // successful growths before the word arrays fail
int reallocsDone = 0;
void* failingRealloc(void* p, size_t bytes) {
    if (reallocsLeft-- <= 0) return nullptr;
    reallocsDone++;
    return std::realloc(p, bytes);
}
}  // namespace

// A cache word array that cannot grow in the middle of a count throws out
// of the counter's recursion, whichever cache it is (the projected
// counter's, its model counter's, the model counter's alone), at its first
// growth, a middle one or its last, and the counter is torn down from that
// state without a fault or a leak (the sanitizer build checks). Under a
// budget of 64 KB the arrays grow in steps of 4 KB and give memory back
// after each eviction, so they grow again and again during the count (3 to
// 27 times on this formula).
TEST(CacheBudget, WordArrayThatCannotGrowThrowsOutOfTheCount) {
    struct Case {
        const char* which;
        bool direct, modelCounterCache;
    };
    const Case cases[] = {
        {"projected counter's cache", false, false},
        {"its model counter's cache", false, true},
        {"the model counter alone", true, true},
    };
    std::mt19937 rng(40);
    Instance in;
    for (int k = 0; k < 5; k++) in = wideInstance(rng);
    Config cfg = allConfigs()[0];
    cfg.cacheBudget = 65536;
    for (const Case& c : cases) {
        cfg.hidden = c.direct ? OptionManager::kHiddenDirect : OptionManager::kHiddenSelectors;
        // The growths of the whole count first, then a failure in place of
        // the first, a middle and the last of them.
        int growths = 0;
        for (int round = 0; round < 4; round++) {
            int left = round == 0 ? 1 << 30 : round == 1 ? 0 : round == 2 ? growths / 2 : growths - 1;
            CounterInput input(in, cfg);
            reallocsLeft = left;
            reallocsDone = 0;
            bool thrown = false;
            {
                StdoutSilencer quiet;
                std::unique_ptr<DirectCount<IntegerCount> > direct;
                std::unique_ptr<ProjectedModelCounter<IntegerCount> > projected;
                CacheCNF<IntegerCount>* cache;
                if (c.direct) {
                    direct.reset(new DirectCount<IntegerCount>(input.clauses, input.weights, input.opts,
                                                               input.projected));
                    ASSERT_TRUE(direct->mc);
                    cache = direct->mc->cache;
                } else {
                    projected.reset(new ProjectedModelCounter<IntegerCount>(input.clauses, input.weights,
                                                                            input.opts, input.projected));
                    cache = c.modelCounterCache ? projected->mc->cache : projected->cache;
                }
                cache->setWordRealloc(failingRealloc);
                try {
                    if (direct) direct->count();
                    else projected->computeNbModel();
                } catch (const CacheMemoryExhausted& e) {
                    thrown = true;
                    EXPECT_EQ(std::string(e.message()).compare(0, 17, "Memory out buffer"), 0) << e.message();
                }
            }
            if (round == 0) {
                ASSERT_FALSE(thrown) << c.which;
                growths = reallocsDone;
                ASSERT_GE(growths, 3) << c.which;
            } else {
                EXPECT_TRUE(thrown) << c.which << ", failing after " << left << " growths";
                EXPECT_EQ(reallocsDone, left) << c.which;
            }
        }
    }
}
