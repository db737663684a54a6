#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "partition/HypergraphBisection.h"
#include "partition/HypergraphFixtures.h"

using namespace pmc;
using namespace pmc::fixtures;

namespace {

struct Result {
    std::vector<int> part;
    int weights[2] = {0, 0};
    int cut = -1;
};

Result bisect(const RawHypergraph& h, int preset = 0, int seed = 0) {
    BisectionParameters params;
    initBisectionParameters(params, 1, preset);
    params.nbParts = 2;
    params.seed = seed;
    Result r;
    r.part.assign(h.nbCells + 1, -1);
    HypergraphBisection b;
    b.alloc(params, h.nbCells, h.nbNets(), h.weights.data(), h.xpins.data(), h.pins.data());
    int cut = -2;
    int ret = b.part(params, h.nbCells, h.nbNets(), h.weights.data(), h.xpins.data(), h.pins.data(), r.part.data(),
                     r.weights, &cut);
    b.free();
    EXPECT_EQ(ret, cut);
    r.cut = cut;
    r.part.resize(h.nbCells);
    return r;
}

int recount(const RawHypergraph& h, const std::vector<int>& part) {
    int cut = 0;
    for (int n = 0; n < h.nbNets(); n++) {
        bool side[2] = {false, false};
        for (int i = h.xpins[n]; i < h.xpins[n + 1]; i++) side[part[h.pins[i]]] = true;
        cut += side[0] && side[1];
    }
    return cut;
}

// Checks what every bisection must satisfy and returns the heavier side's weight.
void checkValid(const RawHypergraph& h, const Result& r, const std::string& name) {
    SCOPED_TRACE(name);
    long long w[2] = {0, 0}, total = 0;
    int heaviest = 0;
    for (int c = 0; c < h.nbCells; c++) {
        ASSERT_TRUE(r.part[c] == 0 || r.part[c] == 1) << "cell " << c;
        w[r.part[c]] += h.weights[c];
        total += h.weights[c];
        heaviest = std::max(heaviest, h.weights[c]);
    }
    EXPECT_EQ(r.weights[0], w[0]);
    EXPECT_EQ(r.weights[1], w[1]);
    EXPECT_EQ(r.cut, recount(h, r.part));
    long long limit = std::max({total * 55 / 100, (total + 1) / 2, (long long)heaviest});
    EXPECT_LE(std::max(w[0], w[1]), limit);
}

RawHypergraph twoGroups(int size, int netsPerGroup, uint64_t seed) {
    FixtureRandom rnd(seed);
    RawHypergraph h(2 * size);
    randomGroup(h, 0, size, netsPerGroup, rnd);
    randomGroup(h, size, size, netsPerGroup, rnd);
    h.addNet({size - 1, size});  // the only net between the groups
    return h;
}

RawHypergraph clique(int size) {
    RawHypergraph h(2 * size);
    for (int g = 0; g < 2; g++)
        for (int i = 0; i < size; i++)
            for (int j = i + 1; j < size; j++) h.addNet({g * size + i, g * size + j});
    h.addNet({size - 1, size});
    return h;
}

}  // namespace

TEST(HypergraphBisection, ValidOnAVarietyOfShapes) {
    struct Case {
        std::string name;
        RawHypergraph h;
    };
    std::vector<Case> cases;
    cases.push_back({"single cell", RawHypergraph(1)});
    cases.push_back({"two cells one net", [] {
                         RawHypergraph h(2);
                         h.addNet({0, 1});
                         return h;
                     }()});
    cases.push_back({"grid 7x9", grid(7, 9)});
    cases.push_back({"grid 30x40", grid(30, 40)});
    cases.push_back({"random small", randomHypergraph(37, 60, 4, 1)});
    cases.push_back({"random 3-pin", randomHypergraph(800, 1200, 3, 2)});
    cases.push_back({"random long nets", randomHypergraph(500, 300, 120, 3)});
    cases.push_back({"weighted random", [] {
                         RawHypergraph h = randomHypergraph(400, 900, 5, 4);
                         FixtureRandom rnd(9);
                         for (int& w : h.weights) w = 1 + rnd.below(4);
                         return h;
                     }()});
    cases.push_back({"repeated pins and lone pins", [] {
                         RawHypergraph h(6);
                         h.addNet({0, 0, 1});
                         h.addNet({2});
                         h.addNet({3, 3});
                         h.addNet({});
                         h.addNet({4, 5, 4, 5});
                         h.addNet({1, 2, 3, 1});
                         return h;
                     }()});
    cases.push_back({"one net holding everything", [] {
                         RawHypergraph h(300);
                         std::vector<int> all;
                         for (int c = 0; c < 300; c++) all.push_back(c);
                         h.addNet(all);
                         return h;
                     }()});
    cases.push_back({"disconnected unequal pieces", [] {
                         RawHypergraph h(500);
                         FixtureRandom rnd(5);
                         randomGroup(h, 0, 40, 60, rnd);
                         randomGroup(h, 40, 300, 500, rnd);
                         randomGroup(h, 340, 7, 5, rnd);
                         randomGroup(h, 347, 153, 200, rnd);
                         return h;
                     }()});
    cases.push_back({"isolated cells only", RawHypergraph(251)});
    for (int preset : {0, 2})
        for (const Case& c : cases) {
            Result r = bisect(c.h, preset);
            checkValid(c.h, r, c.name + " preset " + std::to_string(preset));
        }
}

TEST(HypergraphBisection, EmptyHypergraphs) {
    Result none = bisect(RawHypergraph(0));
    EXPECT_EQ(none.cut, 0);
    EXPECT_EQ(none.weights[0] + none.weights[1], 0);

    RawHypergraph emptyNets(0);
    emptyNets.addNet({});
    emptyNets.addNet({});
    EXPECT_EQ(bisect(emptyNets).cut, 0);

    // Cells without nets: nothing to cut, the weight is shared evenly.
    RawHypergraph loose(10);
    Result r = bisect(loose);
    EXPECT_EQ(r.cut, 0);
    EXPECT_EQ(r.weights[0], 5);
    EXPECT_EQ(r.weights[1], 5);
}

TEST(HypergraphBisection, HeavyCellStandsAlone) {
    // One cell outweighs all the others together: the only split within the
    // least achievable bound puts it alone on its side.
    for (int n : {5, 150}) {
        RawHypergraph h = randomHypergraph(n, 2 * n, 3, 7);
        h.weights[n / 2] = 3 * n;
        Result r = bisect(h);
        checkValid(h, r, "heavy cell");
        for (int c = 0; c < n; c++)
            if (c != n / 2) { EXPECT_NE(r.part[c], r.part[n / 2]) << "n " << n << " cell " << c; }
    }
}

TEST(HypergraphBisection, FindsTheSingleBridge) {
    struct Case {
        std::string name;
        RawHypergraph h;
        int groupSize;
    };
    std::vector<Case> cases = {
        {"two 10-cliques", clique(10), 10},
        {"two random groups of 40", twoGroups(40, 70, 11), 40},
        {"two random groups of 400", twoGroups(400, 700, 12), 400},
        {"two random groups of 2000", twoGroups(2000, 3500, 13), 2000},
    };
    for (int preset : {0, 2})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + " preset " + std::to_string(preset));
            Result r = bisect(c.h, preset);
            checkValid(c.h, r, c.name);
            EXPECT_EQ(r.cut, 1);
            for (int i = 0; i < 2 * c.groupSize; i++)
                { EXPECT_EQ(r.part[i] == r.part[0], i < c.groupSize) << "cell " << i; }
        }
}

TEST(HypergraphBisection, GridCutIsNearTheStraightLine) {
    // The best balanced cut of a k x k grid is a straight line of k edges.
    for (int k : {8, 20, 50}) {
        RawHypergraph h = grid(k, k);
        Result r = bisect(h, 2);
        checkValid(h, r, "grid");
        EXPECT_LE(r.cut, k + k / 4) << "k " << k;
    }
}

TEST(HypergraphBisection, SameInputSameParts) {
    RawHypergraph h = randomHypergraph(1500, 2500, 4, 21);
    for (int preset : {0, 2}) {
        Result a = bisect(h, preset);
        Result b = bisect(h, preset);
        EXPECT_EQ(a.part, b.part);
    }
    // One object reused for several hypergraphs gives what a fresh one gives.
    BisectionParameters params;
    initBisectionParameters(params, 1, 0);
    HypergraphBisection reused;
    RawHypergraph others[] = {grid(20, 20), randomHypergraph(300, 500, 3, 5), h};
    for (const RawHypergraph& o : others) {
        std::vector<int> part(o.nbCells + 1);
        int w[2], cut;
        reused.alloc(params, o.nbCells, o.nbNets(), o.weights.data(), o.xpins.data(), o.pins.data());
        reused.part(params, o.nbCells, o.nbNets(), o.weights.data(), o.xpins.data(), o.pins.data(), part.data(), w,
                    &cut);
        reused.free();
        part.resize(o.nbCells);
        EXPECT_EQ(part, bisect(o).part);
    }
}

// Small inputs are answered from the results of earlier calls: a reused
// object must still answer each input exactly as a fresh one does, also when
// inputs differ only in a weight or in the effort preset, and when many
// inputs compete for the remembered results.
TEST(HypergraphBisection, RepeatedSmallInputsGiveWhatAFreshObjectGives) {
    std::vector<RawHypergraph> inputs;
    for (int k = 0; k < 300; k++) {
        RawHypergraph h = randomHypergraph(4 + k % 40, 3 + k % 50, 4, 100 + k);
        FixtureRandom rnd(k);
        for (int& w : h.weights) w = 1 + rnd.below(3);
        inputs.push_back(h);
        RawHypergraph heavier = h;
        heavier.weights[0] += 5;  // same nets, one weight apart
        inputs.push_back(heavier);
    }
    HypergraphBisection reused;
    FixtureRandom order(7);
    for (int round = 0; round < 3000; round++) {
        const RawHypergraph& h = inputs[order.below((int)inputs.size())];
        int preset = order.below(2) * 2;
        BisectionParameters params;
        initBisectionParameters(params, 1, preset);
        std::vector<int> part(h.nbCells + 1);
        int w[2], cut;
        reused.part(params, h.nbCells, h.nbNets(), h.weights.data(), h.xpins.data(), h.pins.data(), part.data(), w,
                    &cut);
        part.resize(h.nbCells);
        Result fresh = bisect(h, preset);
        ASSERT_EQ(part, fresh.part) << "round " << round;
        ASSERT_EQ(cut, fresh.cut);
        ASSERT_EQ(w[0], fresh.weights[0]);
        ASSERT_EQ(w[1], fresh.weights[1]);
    }
}

// The least cut the connectivity test promises is never above the true least
// cut with both sides non-empty, and it is 0 exactly when that one is 0.
TEST(HypergraphBisection, LeastNonEmptyCutIsALowerBound) {
    FixtureRandom rnd(23);
    vec<int> mark, queue;
    int connected = 0, disconnected = 0;
    for (int round = 0; round < 400; round++) {
        int cells = 1 + rnd.below(12);
        RawHypergraph raw = randomHypergraph(cells, rnd.below(cells + 2), 2 + rnd.below(2), 900 + round);
        std::vector<int> costs;
        for (int n = 0; n < raw.nbNets(); n++) costs.push_back(round % 3 ? 1 : 1 + rnd.below(3));
        Hypergraph h;
        load(raw, h, costs);
        int least = leastNonEmptyCut(h, mark, queue);

        int best = -1;  // -1: no bisection with two non-empty sides
        std::vector<int> part(cells);
        for (uint32_t m = 1; m + 1 < (1u << cells); m++) {
            for (int c = 0; c < cells; c++) part[c] = (m >> c) & 1;
            int cut = cutSize(h, part.data());
            if (best < 0 || cut < best) best = cut;
        }
        SCOPED_TRACE("round " + std::to_string(round));
        if (best < 0) {
            EXPECT_EQ(least, 0);
            continue;
        }
        EXPECT_LE(least, best);
        EXPECT_EQ(least == 0, best == 0);
        (best > 0 ? connected : disconnected)++;
    }
    EXPECT_GT(connected, 50);
    EXPECT_GT(disconnected, 50);
}

namespace {

// The bisection of a hypergraph of at most 64 cells (no coarsening) as it
// is when every growing runs: the best bisection over all of them.
std::vector<int> bisectWithEveryTry(const RawHypergraph& raw, int preset, int seed, BisectionQuality& best) {
    BisectionParameters params;
    initBisectionParameters(params, 1, preset);
    Hypergraph h;
    load(raw, h);
    long long limit = std::max(limitOf(h), (long long)h.maxCellWeight);
    Random rng((uint64_t)(unsigned)seed);
    SmallFmRefiner fm;
    fm.reserve(h.nbNets);
    std::vector<int> part(h.nbCells), bestPart;
    for (int r = 0; r < params.nbRuns; r++) {
        fm.beginTries(h);
        std::vector<int> seeds, runPart;
        BisectionQuality runBest;
        for (int t = 0; t < params.nbInitialTries; t++) {
            int seedCell = rng.below(h.nbCells);
            if (std::find(seeds.begin(), seeds.end(), seedCell) != seeds.end()) continue;
            seeds.push_back(seedCell);
            fm.grow(part.data(), seedCell, limit);
            BisectionQuality q;
            if (!fm.refineGrownUnlessRepeated(params.nbRefinePasses, q)) continue;
            if (t == 0 || q.betterThan(runBest)) {
                runBest = q;
                runPart = part;
            }
        }
        if (r == 0 || runBest.betterThan(best)) {
            best = runBest;
            bestPart = runPart;
        }
    }
    return bestPart;
}

}  // namespace

// Once the best growing cannot be beaten the bisection skips the growings
// left. It must give what running all of them gives, on both presets (the
// second run goes on with the random stream of the first), with odd and even
// totals, cells of weight 0, a cell heavy enough to stand alone, weights
// so small that a side may be empty (and so cut nothing), and hypergraphs in
// pieces, where a cut of 0 beats the connected bound.
TEST(HypergraphBisection, SkippingTriesAfterAnUnbeatableBestChangesNothing) {
    // All the weight on one cell, whose side then holds the total: every
    // bisection is within the limit, and a later growing finds the one that
    // leaves a side empty and cuts nothing, after a cut of 1 with both sides
    // non-empty. Connectivity bounds no cut here.
    {
        RawHypergraph raw(7, 0);
        raw.weights[4] = 1;
        for (const std::vector<int>& net :
             std::vector<std::vector<int> >{{3, 2}, {3, 3, 2}, {2, 2}, {2, 5, 3, 3}, {0, 2}, {6, 3, 1, 4}})
            raw.addNet(net);
        BisectionQuality every;
        std::vector<int> expected = bisectWithEveryTry(raw, 0, 2, every);
        EXPECT_EQ(every.cut, 0);
        EXPECT_EQ(bisect(raw, 0, 2).part, expected);
    }

    FixtureRandom rnd(31);
    int unbeatable = 0;
    for (int round = 0; round < 1500; round++) {
        int shape = round % 5;
        int cells = 2 + rnd.below(40);
        RawHypergraph raw(cells);
        if (shape == 0) {
            int half = cells / 2 > 0 ? cells / 2 : 1;
            randomGroup(raw, 0, half, rnd.below(half + 1), rnd);
            randomGroup(raw, half, cells - half, rnd.below(cells - half + 1), rnd);
            if (cells - half > 0 && rnd.below(4)) raw.addNet({half - 1, half});  // one bridge, or none
        } else {
            RawHypergraph r = randomHypergraph(cells, 1 + rnd.below(2 * cells), 2 + rnd.below(3), 3000 + round);
            raw = r;
        }
        for (int& w : raw.weights) {
            if (shape == 1) w = 1 + rnd.below(3);
            if (shape == 2) w = rnd.below(3);
        }
        if (shape == 3 && rnd.below(2)) raw.weights[rnd.below(cells)] = 2 * cells;
        if (shape == 4) {
            // No weight, or all of it on one cell: a side may then be empty.
            for (int& w : raw.weights) w = 0;
            if (rnd.below(2)) raw.weights[rnd.below(cells)] = 1;
        }

        int preset = round % 3 == 0 ? 2 : 0;
        int seed = rnd.below(5);
        BisectionQuality every;
        std::vector<int> expected = bisectWithEveryTry(raw, preset, seed, every);
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(bisect(raw, preset, seed).part, expected);
        Hypergraph h;
        load(raw, h);
        if (every.overweight == 0 && every.imbalance <= (h.totalWeight & 1) && every.cut <= 1) unbeatable++;
    }
    EXPECT_GT(unbeatable, 300);
}
