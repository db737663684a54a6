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
