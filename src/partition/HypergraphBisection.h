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
#include "partition/Coarsener.h"
#include "partition/FmRefiner.h"
#include "partition/Hypergraph.h"

namespace pmc {

struct BisectionParameters {
    int cutType = 1;  // 1: the cut counts the nets with pins on both sides
    int preset = 0;   // 0: default effort; 2: more effort
    int nbParts = 2;  // only bisection is supported
    int seed = 0;
    int maxPartPercent = 55;  // balance: largest share of the weight one side may hold
    int coarsestSize = 100;   // coarsening stops at this many cells
    int nbInitialTries = 8;   // greedy growings from different cells on the coarsest level
    int nbRefinePasses = 4;   // refinement passes per level, at most
    int nbRuns = 1;           // whole multilevel runs with different random streams; best kept
};

// Fills every field with the defaults of the preset for the given cut type.
void initBisectionParameters(BisectionParameters& params, int cutType, int preset);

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
    vec<int> stamp;
    vec<int> seeds;             // seed cells of the greedy growings of the current level
    FmRefiner fm;
    Coarsener coarsener;
    int nbLevels = 0;

    void ensureLevels(int n);
    void buildInput(int nbCells, int nbNets, const int* cwghts, const int* xpins, const int* pins);
    BisectionQuality multilevel(const BisectionParameters& params, long long limit, Random& rng);
};

}  // namespace pmc
