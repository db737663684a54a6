#pragma once
// Small hypergraphs in the compressed form taken by the bisection.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "partition/Hypergraph.h"

namespace pmc {
namespace fixtures {

struct RawHypergraph {
    int nbCells = 0;
    std::vector<int> weights;
    std::vector<int> xpins{0};
    std::vector<int> pins;

    explicit RawHypergraph(int cells = 0, int weight = 1) : nbCells(cells), weights(cells, weight) {}
    int nbNets() const { return (int)xpins.size() - 1; }
    void addNet(const std::vector<int>& cells) {
        pins.insert(pins.end(), cells.begin(), cells.end());
        xpins.push_back((int)pins.size());
    }
};

// Deterministic generator for the fixtures (any fixed sequence will do).
struct FixtureRandom {
    uint64_t s;
    explicit FixtureRandom(uint64_t seed) : s(seed * 2654435761ULL + 1) {}
    int below(int n) {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return (int)((s >> 33) % (uint64_t)n);
    }
};

// Grid graph: cells are the nodes of a rows x cols grid, nets its edges.
inline RawHypergraph grid(int rows, int cols) {
    RawHypergraph h(rows * cols);
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < cols; c++) {
            if (c + 1 < cols) h.addNet({r * cols + c, r * cols + c + 1});
            if (r + 1 < rows) h.addNet({r * cols + c, (r + 1) * cols + c});
        }
    return h;
}

// Cells first..first+size-1 tied together by `nets` random nets of 2 to 4 pins,
// plus a chain so that the group is connected.
inline void randomGroup(RawHypergraph& h, int first, int size, int nets, FixtureRandom& rnd) {
    for (int i = 0; i + 1 < size; i++) h.addNet({first + i, first + i + 1});
    for (int k = 0; k < nets; k++) {
        int len = 2 + rnd.below(3);
        std::vector<int> net;
        for (int j = 0; j < len; j++) net.push_back(first + rnd.below(size));
        h.addNet(net);
    }
}

// Random hypergraph: `cells` cells, `nets` nets of 2 to `maxLen` random pins.
inline RawHypergraph randomHypergraph(int cells, int nets, int maxLen, uint64_t seed) {
    FixtureRandom rnd(seed);
    RawHypergraph h(cells);
    for (int k = 0; k < nets; k++) {
        int len = 2 + rnd.below(maxLen - 1);
        std::vector<int> net;
        for (int j = 0; j < len; j++) net.push_back(rnd.below(cells));
        h.addNet(net);
    }
    return h;
}

// raw as the bisection's level 0 holds it: repeated pins of a net dropped.
// costs: net costs, one per net of raw (all 1 when empty), as coarse levels have.
inline void load(const RawHypergraph& raw, Hypergraph& h, const std::vector<int>& costs = {}) {
    vec<int> stamp;
    h.build(raw.nbCells, raw.nbNets(), raw.weights.data(), raw.xpins.data(), raw.pins.data(),
            costs.empty() ? nullptr : costs.data(), stamp);
}

inline long long limitOf(const Hypergraph& h) {
    return std::max(h.totalWeight * 55 / 100, (h.totalWeight + 1) / 2);
}

}  // namespace fixtures
}  // namespace pmc
