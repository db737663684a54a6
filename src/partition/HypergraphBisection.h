#pragma once
// Multilevel bisection of a hypergraph with weighted cells and unit net costs.
//
// Usage, once per hypergraph: initBisectionParameters, set nbParts = 2 and
// the seed, alloc, part, free. The hypergraph is given in compressed form:
// the pins of net i are pins[xpins[i] .. xpins[i+1]-1], cwghts holds the
// weight of every cell. part writes the side (0 or 1) of every cell into
// partvec and minimises the number of nets with pins on both sides while no
// side gets more than maxPartPercent of the total weight (or the least it can
// reach when a single cell is heavier). The same input and seed always give
// the same parts. Empty hypergraphs (no cell, or no net) are accepted.
#include "mtl/Vec.h"
#include "partition/BisectionMemo.h"
#include "partition/BisectionParameters.h"
#include "partition/Coarsener.h"
#include "partition/FmRefiner.h"
#include "partition/Hypergraph.h"
#include "partition/SmallFmRefiner.h"

namespace pmc {

class HypergraphBisection {
public:
    ~HypergraphBisection() { free(); }

    // Reserves the memory that part needs for a hypergraph of this size.
    void alloc(const BisectionParameters& params, int nbCells, int nbNets, const int* cwghts, const int* xpins,
               const int* pins);
    // Bisects; fills partvec (one entry per cell), partweights (two entries)
    // and *cutsize. Returns the cut size.
    int part(const BisectionParameters& params, int nbCells, int nbNets, const int* cwghts, const int* xpins,
             const int* pins, int* partvec, int* partweights, int* cutsize);
    // Releases what alloc and part reserved.
    void free();

    // Levels of the hierarchy built by the last part, the input included.
    int lastNbLevels() const { return nbLevels; }

private:
    vec<Hypergraph> levels;     // levels[0] is the input, without duplicate pins and single-pin nets
    vec<vec<int> > toCoarse;    // toCoarse[l][c]: cell of level l + 1 holding cell c of level l
    vec<vec<int> > parts;       // side of every cell, per level
    vec<int> bestPart;
    vec<int> stamp;             // scratch of building level 0 and of the connectivity test
    vec<int> queue;             // scratch of the connectivity test
    vec<int> seeds;             // seed cells of the greedy growings of the current level
    FmRefiner fm;
    SmallFmRefiner smallFm;  // the same growing and refinement, for few cells
    BisectionMemo memo;  // results of recent small inputs
    Coarsener coarsener;
    int nbLevels = 0;

    void ensureLevels(int n);
    BisectionQuality multilevel(const BisectionParameters& params, long long limit, Random& rng);
    int bisect(const BisectionParameters& params, int nbCells, int nbNets, const int* cwghts, const int* xpins,
               const int* pins, int* partvec);
};

}  // namespace pmc
