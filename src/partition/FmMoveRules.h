#pragma once
// Rules of an FM pass, shared by FmRefiner and SmallFmRefiner: the two must
// make the same moves.

#include "partition/Hypergraph.h"

namespace pmc {

// Candidates of one part examined for a move before that part is given up
// for the current step: the best-gain cells are usually movable, and a long
// scan past heavy cells would make a step cost as much as a whole pass.
static const int kFmMaxChecks = 32;

// A pass stops after this many moves without a new best prefix; later moves
// rarely climb out of the hole and only cost time.
inline int fmStallLimit(int cells) { return cells / 8 > 40 ? cells / 8 : 40; }

// Whether some cell may change part at all under the weight limit. A move
// from side a is allowed when the other side stays within the limit or gets
// lighter than a was; the lightest cell of a is the most likely to pass both.
inline bool fmAnyMoveAllowed(const Hypergraph& h, const int* part, const long long weight[2], long long limit) {
    long long lightest[2] = {-1, -1};
    for (int c = 0; c < h.nbCells; c++) {
        int a = part[c];
        if (lightest[a] < 0 || h.cellWeight[c] < lightest[a]) lightest[a] = h.cellWeight[c];
    }
    for (int a = 0; a < 2; a++) {
        if (lightest[a] < 0) continue;
        long long after = weight[1 - a] + lightest[a];
        if (after <= limit || after < weight[a]) return true;
    }
    return false;
}

}  // namespace pmc
