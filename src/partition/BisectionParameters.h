#pragma once
// What a bisection is asked for and how much effort it may spend.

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

}  // namespace pmc
