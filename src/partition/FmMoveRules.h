#pragma once
// The rules and steps of an FM pass. FmRefiner takes them all;
// SmallFmRefiner shares the limits, the growing loop and the balance test,
// and restates the pin-count steps over bit sets, move for move the same (a
// test holds the two to the same moves): the counter's cut sets, and so its
// search, depend on every tie. pinCount holds, per net n, the pins in part 0
// at 2n and in part 1 at 2n+1.
#include "partition/Hypergraph.h"

namespace pmc {

// Candidates of one part examined for a move before that part is given up
// for the current step: the best-gain cells are usually movable, and a long
// scan past heavy cells would make a step cost as much as a whole pass.
static const int kFmMaxChecks = 32;

// A pass stops after this many moves without a new best prefix; later moves
// rarely climb out of the hole and only cost time.
inline int fmStallLimit(int cells) { return cells / 8 > 40 ? cells / 8 : 40; }

// Fills pinCount for the bisection part and returns its cut.
inline int fmCountPins(const Hypergraph& h, const int* part, int* pinCount) {
    int cut = 0;
    for (int n = 0; n < h.nbNets; n++) {
        int count[2] = {0, 0};
        for (int i = h.netStart[n]; i < h.netStart[n + 1]; i++) count[part[h.pins[i]]]++;
        pinCount[2 * n] = count[0];
        pinCount[2 * n + 1] = count[1];
        if (count[0] && count[1]) cut += h.netCost[n];
    }
    return cut;
}

// How much the cut shrinks if c changes part. With `boundary`, also tells
// whether some net of c has pins on both sides.
inline int fmGain(const Hypergraph& h, const int* part, const int* pinCount, int c, bool* boundary = nullptr) {
    int a = part[c], g = 0;
    bool cutNet = false;
    for (int i = h.cellStart[c]; i < h.cellStart[c + 1]; i++) {
        int n = h.cellNets[i];
        if (pinCount[2 * n + a] == 1) g += h.netCost[n];
        if (pinCount[2 * n + 1 - a] == 0) g -= h.netCost[n];
        else cutNet = true;  // c's own part holds c: the net has pins on both sides
    }
    if (boundary) *boundary = cutNet;
    return g;
}

// Moves c to the other part: pin counts, cut and part. changeGain(v, delta)
// is called for every free cell v (isFree(v)) whose gain the move changes,
// in the order of c's nets and of their pins. Only the nets whose pin count
// on either side drops to 0 or 1, or rises from 0 or 1, change any gain.
template <class IsFree, class ChangeGain>
inline void fmMove(const Hypergraph& h, int* part, int* pinCount, int& cut, int c, IsFree isFree,
                   ChangeGain changeGain) {
    int a = part[c], b = 1 - a;
    for (int i = h.cellStart[c]; i < h.cellStart[c + 1]; i++) {
        int n = h.cellNets[i], cost = h.netCost[n];
        int* pc = &pinCount[2 * n];
        const int* p = &h.pins[h.netStart[n]];
        int size = h.netSize(n);

        if (pc[b] == 0) {
            cut += cost;
            for (int j = 0; j < size; j++)
                if (isFree(p[j])) changeGain(p[j], cost);
        } else if (pc[b] == 1) {
            for (int j = 0; j < size; j++)
                if (part[p[j]] == b) {
                    if (isFree(p[j])) changeGain(p[j], -cost);
                    break;
                }
        }
        pc[a]--;
        pc[b]++;
        if (pc[a] == 0) {
            cut -= cost;
            for (int j = 0; j < size; j++)
                if (isFree(p[j])) changeGain(p[j], -cost);
        } else if (pc[a] == 1) {
            for (int j = 0; j < size; j++)
                if (part[p[j]] == a && p[j] != c) {
                    if (isFree(p[j])) changeGain(p[j], cost);
                    break;
                }
        }
    }
    part[c] = b;
}

// After c's move: visit(v) for every pin v of the nets that the move has
// just cut (c alone on its new side), in the order of c's nets and their
// pins. Those pins join the boundary.
template <class Visit>
inline void fmForNewlyCutPins(const Hypergraph& h, const int* part, const int* pinCount, int c, Visit visit) {
    int b = part[c];
    for (int i = h.cellStart[c]; i < h.cellStart[c + 1]; i++) {
        int n = h.cellNets[i];
        if (pinCount[2 * n + b] != 1) continue;
        for (int j = h.netStart[n]; j < h.netStart[n + 1]; j++) visit(h.pins[j]);
    }
}

// Takes a move back (pin counts, cut and part) without touching gains.
inline void fmUndo(const Hypergraph& h, int* part, int* pinCount, int& cut, int c) {
    int a = part[c], b = 1 - a;
    for (int i = h.cellStart[c]; i < h.cellStart[c + 1]; i++) {
        int n = h.cellNets[i];
        int* pc = &pinCount[2 * n];
        if (pc[b] == 0) cut += h.netCost[n];
        pc[a]--;
        pc[b]++;
        if (pc[a] == 0) cut -= h.netCost[n];
    }
    part[c] = b;
}

// The bisection a growing starts from, the seed alone in part 1: fills part,
// pinCount and weight, and returns its cut (the seed's nets).
inline int fmSeedAlone(const Hypergraph& h, int* part, int* pinCount, int seed, long long weight[2]) {
    for (int c = 0; c < h.nbCells; c++) part[c] = 0;
    part[seed] = 1;
    weight[1] = h.cellWeight[seed];
    weight[0] = h.totalWeight - weight[1];
    for (int n = 0; n < h.nbNets; n++) {
        pinCount[2 * n] = h.netSize(n);
        pinCount[2 * n + 1] = 0;
    }
    int cut = 0;
    for (int i = h.cellStart[seed]; i < h.cellStart[seed + 1]; i++) {
        int n = h.cellNets[i];
        pinCount[2 * n]--;
        pinCount[2 * n + 1]++;
        cut += h.netCost[n];
    }
    return cut;
}

// The growing from fmSeedAlone's bisection: every other cell enters with
// its gain (enter), then the best cell of part 0 (bestFromZero, -1 when none
// may move) is locked and moved (take) until part 1 holds half the weight.
template <class Enter, class BestFromZero, class Take>
inline void fmGrowFromSeed(const Hypergraph& h, int seed, const long long weight[2], Enter enter,
                           BestFromZero bestFromZero, Take take) {
    for (int c = 0; c < h.nbCells; c++)
        if (c != seed) enter(c);
    while (2 * weight[1] < h.totalWeight) {
        int c = bestFromZero();
        if (c < 0) break;
        take(c);
    }
}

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
