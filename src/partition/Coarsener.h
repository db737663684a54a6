#pragma once
// One coarsening step of the multilevel bisection: cells that share many small
// nets are clustered, each cluster becomes one cell of the coarser hypergraph
// (weights added) and each net is carried over on the clusters of its pins.
#include "mtl/Vec.h"
#include "partition/Hypergraph.h"
#include "partition/Random.h"

namespace pmc {

class Coarsener {
public:
    // Nets with more pins than this do not count towards the connectivity of
    // two cells: they tie almost everything together and say little.
    int maxScoredNetSize = 50;
    // No cluster may grow heavier than this.
    long long maxClusterWeight = 1;
    // When set, a cell may join a cluster that already holds several cells;
    // otherwise clusters are pairs (a matching).
    bool agglomerative = true;

    void reserve(int maxCells);
    void release();

    // Builds `coarse` from `fine` and writes the coarse cell of every fine cell
    // into toCoarse. Returns the number of coarse cells.
    int coarsen(const Hypergraph& fine, Hypergraph& coarse, vec<int>& toCoarse, Random& rng);

private:
    vec<int> order;          // fine cells in visiting order
    vec<int> root;           // fine cell -> representative cell of its cluster
    vec<char> matched;       // fine cell: already in a cluster of two or more cells
    vec<long long> clusterWeight;  // per representative
    vec<double> score;       // per representative: connectivity to the cell being placed
    vec<int> touched;        // representatives whose score is not zero
    vec<int> stamp;          // per coarse cell: last net that received it as a pin
};

}  // namespace pmc
