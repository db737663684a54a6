#pragma once
// Bisections of small hypergraphs already computed, looked up by their exact
// input. The counter asks for a cut set of the same residual hypergraph again
// and again in sibling branches of its search (about a fifth of the calls on
// some competition files), and a bisection is a pure function of its input
// and parameters, so a stored answer is the answer the bisection would give.
//
// The table is direct-mapped: a new input takes the slot of its hash, so the
// memory stays bounded and recent inputs are kept.
#include <cstdint>

#include "mtl/Vec.h"
#include "partition/BisectionParameters.h"

namespace pmc {

class BisectionMemo {
public:
    // Inputs larger than this are not kept: they are rare, and their
    // bisection costs far more than a lookup anyway.
    static const int kMaxCells = 64;
    static const int kMaxPins = 256;

    static bool fits(int nbCells, int nbPins) { return nbCells <= kMaxCells && nbPins <= kMaxPins; }

    // On a hit, writes the stored sides into partvec, the cut into *cut and
    // the number of levels the bisection built into *nbLevels. Either way
    // the input is remembered for a following store.
    bool find(const BisectionParameters& params, int nbCells, int nbNets, const int* cwghts, const int* xpins,
              const int* pins, int* partvec, int* cut, int* nbLevels);
    // Stores the result for the input of the last find.
    void store(const int* partvec, int cut, int nbLevels);
    // Forgets everything and drops the storage.
    void release();

private:
    static const int kSlots = 1 << 14;
    vec<vec<int> > slots;  // key words, then the sides of the cells, the cut and the levels
    vec<int> key;          // the input of the last find, as key words
    int lastSlot = -1;
    int lastCells = 0;
};

}  // namespace pmc
