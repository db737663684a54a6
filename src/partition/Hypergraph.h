#pragma once
// A hypergraph held both ways round: the pins (cells) of every net and the
// nets of every cell. Every net has at least two distinct pins: a net with a
// single cell can never be cut, so it is dropped when the net is closed.
#include "mtl/Vec.h"

namespace pmc {

struct Hypergraph {
    int nbCells = 0;
    int nbNets = 0;
    vec<int> cellWeight;  // per cell
    vec<int> netStart;    // nbNets + 1 offsets into pins
    vec<int> pins;
    vec<int> netCost;     // per net
    vec<int> cellStart;   // nbCells + 1 offsets into cellNets
    vec<int> cellNets;
    vec<int> cellDegree;  // per cell: total cost of its nets
    long long totalWeight = 0;
    int maxCellWeight = 0;
    int maxDegree = 0;  // largest total net cost around one cell: bounds every move gain
    int minNetCost = 0;  // 0 without nets

    int netSize(int n) const { return netStart[n + 1] - netStart[n]; }

    // Empties the hypergraph, keeping the storage, and sets the cell count.
    void reset(int cells);
    // The hypergraph of the compressed form: the pins of net n are
    // pins[xpins[n] .. xpins[n+1]-1]. Repeated pins of a net are dropped, and
    // nets with fewer than two distinct cells with them; negative weights
    // count as 0. costs: one per net, or null for unit costs. stamp is scratch.
    void build(int cells, int nets, const int* weights, const int* xpins, const int* pins, const int* costs,
               vec<int>& stamp);
    // Closes the net whose pins were appended to `pins` since the last close.
    // The caller appends each cell at most once per net.
    void closeNet(int cost);
    // Builds the cell-to-net lists and the weight and degree summaries.
    void finish();
    // Drops the storage.
    void release();
};

// Sum of the costs of the nets that have pins in both parts.
int cutSize(const Hypergraph& h, const int* part);

// The most weight one side of a bisection of h may hold: percent of the
// total, but at least half of it (rounded up) and at least the heaviest cell.
long long sideWeightLimit(const Hypergraph& h, int percent);

// The least cut of a bisection of h that leaves no side empty: the least
// net cost when the nets connect every cell, else 0. `mark` and `queue` are
// scratch.
int leastNonEmptyCut(const Hypergraph& h, vec<int>& mark, vec<int>& queue);

}  // namespace pmc
