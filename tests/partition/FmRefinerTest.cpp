#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "partition/FmRefiner.h"
#include "partition/HypergraphFixtures.h"

using namespace pmc;
using namespace pmc::fixtures;

namespace {

void load(const RawHypergraph& raw, Hypergraph& h) {
    h.reset(raw.nbCells);
    for (int c = 0; c < raw.nbCells; c++) h.cellWeight[c] = raw.weights[c];
    std::vector<int> stamp(raw.nbCells, -1);
    for (int n = 0; n < raw.nbNets(); n++) {
        for (int i = raw.xpins[n]; i < raw.xpins[n + 1]; i++)
            if (stamp[raw.pins[i]] != n) {
                stamp[raw.pins[i]] = n;
                h.pins.push(raw.pins[i]);
            }
        h.closeNet(1);
    }
    h.finish();
}

long long limitOf(const Hypergraph& h) { return std::max(h.totalWeight * 55 / 100, (h.totalWeight + 1) / 2); }

}  // namespace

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
