#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "partition/FmRefiner.h"
#include "partition/SmallFmRefiner.h"
#include "partition/HypergraphFixtures.h"

using namespace pmc;
using namespace pmc::fixtures;

TEST(FmRefiner, GainsFollowTheMovesAndEndInALocalOptimum) {
    // Every move keeps the gains of the cells still in the buckets exact, and
    // a refinement run to convergence leaves no single move that keeps the
    // balance and lowers the cut.
    FixtureRandom rnd(41);
    FmRefiner fm;
    fm.selfCheck = true;
    for (int round = 0; round < 150; round++) {
        int cells = 10 + rnd.below(70);
        RawHypergraph raw = randomHypergraph(cells, cells + rnd.below(2 * cells), 2 + rnd.below(5), round);
        for (int& w : raw.weights) w = 1 + (round % 3 == 0 ? rnd.below(3) : 0);
        Hypergraph h;
        load(raw, h);
        fm.reserve(h.nbCells, h.nbNets, h.maxDegree);
        std::vector<int> part(cells);
        long long w[2] = {0, 0};
        for (int c = 0; c < cells; c++) {
            part[c] = w[1] < w[0] ? 1 : 0;
            w[part[c]] += h.cellWeight[c];
        }
        long long limit = limitOf(h);
        BisectionQuality q = fm.refine(h, part.data(), limit, 1000);
        ASSERT_EQ(fm.checkFailures, 0) << "round " << round;
        ASSERT_EQ(q.cut, cutSize(h, part.data())) << "round " << round;
        ASSERT_EQ(q.overweight, 0) << "round " << round;

        w[0] = w[1] = 0;
        for (int c = 0; c < cells; c++) w[part[c]] += h.cellWeight[c];
        for (int c = 0; c < cells; c++) {
            int from = part[c];
            if (w[1 - from] + h.cellWeight[c] > limit) continue;
            part[c] = 1 - from;
            EXPECT_GE(cutSize(h, part.data()), q.cut) << "round " << round << ": moving cell " << c << " helps";
            part[c] = from;
        }
    }
}

TEST(FmRefiner, RestoresBalanceWithoutACutToFollow) {
    // Everything on one side: no net is cut, so no cell is on the boundary,
    // yet refinement must move cells until the limit holds.
    RawHypergraph raw = randomHypergraph(60, 90, 3, 8);
    Hypergraph h;
    load(raw, h);
    FmRefiner fm;
    fm.reserve(h.nbCells, h.nbNets, h.maxDegree);
    std::vector<int> part(60, 0);
    BisectionQuality q = fm.refine(h, part.data(), limitOf(h), 4);
    EXPECT_EQ(q.overweight, 0);
    EXPECT_EQ(q.cut, cutSize(h, part.data()));
    EXPECT_LE(std::count(part.begin(), part.end(), 0), 33);
}

TEST(FmRefiner, GrowingFillsHalfFromTheSeed) {
    // On a path, growing from one end takes the first half of the path.
    RawHypergraph raw(20);
    for (int c = 0; c + 1 < 20; c++) raw.addNet({c, c + 1});
    Hypergraph h;
    load(raw, h);
    FmRefiner fm;
    fm.reserve(h.nbCells, h.nbNets, h.maxDegree);
    std::vector<int> part(20);
    fm.selfCheck = true;
    fm.grow(h, part.data(), 0, limitOf(h));
    EXPECT_EQ(fm.checkFailures, 0);
    for (int c = 0; c < 20; c++) EXPECT_EQ(part[c], c < 10 ? 1 : 0) << "cell " << c;
}

// The refiner for few cells must make exactly the moves of the general one:
// the counter's cut sets, and so its search, depend on every tie.
TEST(SmallFmRefiner, MakesTheSameMovesAsTheGeneralRefiner) {
    FixtureRandom rnd(5);
    FmRefiner fm;
    SmallFmRefiner small;
    for (int round = 0; round < 400; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        int cells = 2 + rnd.below(63);
        RawHypergraph raw = randomHypergraph(cells, 1 + rnd.below(2 * cells), 2 + rnd.below(4), 1000 + round);
        int shape = round % 4;  // unit, small, spread and a few heavy cell weights
        for (int& w : raw.weights)
            w = shape == 0 ? 1 : shape == 1 ? 1 + rnd.below(3) : shape == 2 ? 1 + rnd.below(20)
                                                                            : (rnd.below(8) == 0 ? 15 : 1);
        std::vector<int> costs;
        for (int n = 0; n < raw.nbNets(); n++) costs.push_back(round % 3 == 0 ? 1 + rnd.below(3) : 1);
        Hypergraph h;
        load(raw, h, costs);
        fm.reserve(h.nbCells, h.nbNets, h.maxDegree);
        small.reserve(h.nbNets);
        small.beginTries(h);
        long long limit = std::max(limitOf(h), (long long)h.maxCellWeight);

        for (int seed = 0; seed < cells; seed += 1 + cells / 8) {
            std::vector<int> a(cells), b(cells);
            fm.grow(h, a.data(), seed, limit);
            small.grow(b.data(), seed, limit);
            ASSERT_EQ(a, b) << "grown from " << seed;
            BisectionQuality qa = fm.refineGrown(4), qb = small.refineGrown(4);
            ASSERT_EQ(a, b) << "refined from " << seed;
            ASSERT_EQ(qa.cut, qb.cut);
            ASSERT_EQ(qa.overweight, qb.overweight);
        }
        // From an arbitrary start, possibly over the limit.
        std::vector<int> a(cells), b(cells);
        for (int c = 0; c < cells; c++) a[c] = b[c] = rnd.below(4) == 0;
        BisectionQuality qa = fm.refine(h, a.data(), limit, 4), qb = small.refine(h, b.data(), limit, 4);
        ASSERT_EQ(a, b);
        ASSERT_EQ(qa.cut, qb.cut);
    }
}

// A side whose best cells may not move: the general refiner gives up on the
// side after 32 refusals, even though a light cell further down could move.
TEST(SmallFmRefiner, GivesUpOnASideAfterTheSameNumberOfRefusals) {
    // Part 0: 6 light cells (weight 1) and then 33 heavy cells (weight 8),
    // each tied to one cell of part 1 only, so each would lower the cut by 1.
    // Part 1: 5 cells of weight 65, none of which may move. A heavy cell
    // moving over would push part 1 past the limit; a light one would not.
    // Among equal gains the later cells come first, so the walk down part 0
    // meets the 33 heavy cells before any light one and gives up on part 0:
    // nothing moves.
    const int light = 6, heavy = 33, other = 5;
    RawHypergraph raw(light + heavy + other);
    const int first = light + heavy;
    for (int c = 0; c < light; c++) raw.weights[c] = 1;
    for (int c = light; c < first; c++) raw.weights[c] = 8;
    for (int c = first; c < raw.nbCells; c++) raw.weights[c] = 65;
    for (int c = 0; c < first; c++) raw.addNet({c, first + c % other});
    Hypergraph h;
    load(raw, h);
    FmRefiner fm;
    SmallFmRefiner small;
    fm.reserve(h.nbCells, h.nbNets, h.maxDegree);
    small.reserve(h.nbNets);
    long long limit = limitOf(h);
    std::vector<int> a(h.nbCells), b;
    for (int c = first; c < h.nbCells; c++) a[c] = 1;
    b = a;
    BisectionQuality qa = fm.refine(h, a.data(), limit, 4), qb = small.refine(h, b.data(), limit, 4);
    EXPECT_EQ(qa.cut, first);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qa.cut, qb.cut);
}

// Tries of one bisection that stop when their refinement meets a bisection an
// earlier try's pass started from must end with the same best bisection as
// tries run in full. Few cells and few passes make such meetings common,
// including ones where the earlier try met the bisection at a later pass and
// so stopped refining sooner.
TEST(SmallFmRefiner, TriesThatStopOnARepeatedStartKeepTheSameBest) {
    FixtureRandom rnd(17);
    SmallFmRefiner full, skipping;
    int stopped = 0;
    for (int round = 0; round < 600; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        int cells = 3 + rnd.below(22);
        RawHypergraph raw = randomHypergraph(cells, 1 + rnd.below(2 * cells), 2 + rnd.below(3), 5000 + round);
        for (int& w : raw.weights) w = round % 2 ? 1 : 1 + rnd.below(4);
        Hypergraph h;
        load(raw, h);
        full.reserve(h.nbNets);
        skipping.reserve(h.nbNets);
        long long limit = std::max(limitOf(h), (long long)h.maxCellWeight);
        int passes = 1 + round % 4;

        std::vector<int> seeds(cells);
        for (int c = 0; c < cells; c++) seeds[c] = c;
        for (int c = cells - 1; c > 0; c--) std::swap(seeds[c], seeds[rnd.below(c + 1)]);

        std::vector<int> part(cells), bestFull, bestSkipping;
        BisectionQuality qFull, qSkipping;
        full.beginTries(h);
        skipping.beginTries(h);
        for (int t = 0; t < cells; t++) {
            full.grow(part.data(), seeds[t], limit);
            BisectionQuality q = full.refineGrown(passes);
            if (t == 0 || q.betterThan(qFull)) {
                qFull = q;
                bestFull = part;
            }
            skipping.grow(part.data(), seeds[t], limit);
            if (!skipping.refineGrownUnlessRepeated(passes, q)) {
                stopped++;
                continue;
            }
            if (t == 0 || q.betterThan(qSkipping)) {
                qSkipping = q;
                bestSkipping = part;
            }
        }
        ASSERT_EQ(bestFull, bestSkipping);
        ASSERT_EQ(qFull.cut, qSkipping.cut);
    }
    EXPECT_GT(stopped, 1000);
}

// A start is only a repeat when the earlier try had at least as many passes
// left from it: with fewer, it may have stopped short of where more passes
// lead.
TEST(SmallFmRefiner, ARepeatedStartCountsOnlyWithNoMorePassesLeft) {
    // Two 4-cell cliques joined by one net; every try grows from cell 0.
    RawHypergraph raw(8);
    for (int a = 0; a < 4; a++)
        for (int b = a + 1; b < 4; b++) {
            raw.addNet({a, b});
            raw.addNet({a + 4, b + 4});
        }
    raw.addNet({3, 4});
    Hypergraph h;
    load(raw, h);
    SmallFmRefiner r;
    r.reserve(h.nbNets);
    long long limit = limitOf(h);
    std::vector<int> part(8);
    BisectionQuality q;
    r.beginTries(h);
    r.grow(part.data(), 0, limit);
    ASSERT_TRUE(r.refineGrownUnlessRepeated(1, q));
    r.grow(part.data(), 0, limit);
    EXPECT_TRUE(r.refineGrownUnlessRepeated(2, q)) << "more passes left than the first time";
    r.grow(part.data(), 0, limit);
    EXPECT_FALSE(r.refineGrownUnlessRepeated(1, q));
    r.grow(part.data(), 0, limit);
    EXPECT_FALSE(r.refineGrownUnlessRepeated(2, q));
    r.beginTries(h);
    r.grow(part.data(), 0, limit);
    EXPECT_TRUE(r.refineGrownUnlessRepeated(1, q)) << "forgotten";
}
