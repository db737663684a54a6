#include "partition/SmallFmRefiner.h"

#include <cstdint>

#include "partition/FmMoveRules.h"

namespace pmc {

static inline int lowestCell(uint64_t x) { return __builtin_ctzll(x); }

// Takes the hypergraph: the pin sets of its nets, and which nets list
// their pins in increasing order.
void SmallFmRefiner::load(const Hypergraph& h) {
    hg = &h;
    netCells.clear();
    netInOrder.clear();
    for (int n = 0; n < h.nbNets; n++) {
        uint64_t cells = 0;
        bool inOrder = true;
        for (int i = h.netStart[n]; i < h.netStart[n + 1]; i++) {
            inOrder &= ((cells >> h.pins[i]) == 0);  // above every pin so far
            cells |= (uint64_t)1 << h.pins[i];
        }
        netCells.push(cells);
        netInOrder.push(inOrder);
    }
}

void SmallFmRefiner::beginTries(const Hypergraph& h) {
    load(h);
    passStarts.clear();
}

void SmallFmRefiner::start(const Hypergraph& h, int* p, long long lim) {
    load(h);
    part = p;
    limit = lim;
    side1 = 0;
    weight[0] = weight[1] = 0;
    for (int c = 0; c < h.nbCells; c++) {
        weight[part[c]] += h.cellWeight[c];
        if (part[c]) side1 |= (uint64_t)1 << c;
    }
    cut = 0;
    for (int n = 0; n < h.nbNets; n++)
        if ((netCells[n] & side1) != 0 && (netCells[n] & ~side1) != 0) cut += h.netCost[n];
    freeCells = lockedCells = 0;
    clock = 0;
}

// fmGain over the pin sets: a net gains its cost when c is its only pin on
// c's side, and loses it when all its pins are there.
inline int SmallFmRefiner::computeGain(int c, bool* boundary) const {
    const Hypergraph& h = *hg;
    uint64_t own = sideOf(c), self = (uint64_t)1 << c;
    int g = 0;
    bool cutNet = false;
    for (int i = h.cellStart[c]; i < h.cellStart[c + 1]; i++) {
        int n = h.cellNets[i];
        uint64_t cells = netCells[n];
        if ((cells & own) == self) g += h.netCost[n];
        if ((cells & ~own) == 0) g -= h.netCost[n];
        else cutNet = true;
    }
    if (boundary) *boundary = cutNet;
    return g;
}

// The free cell of `side` that FmRefiner's buckets would yield: highest gain,
// then latest stamp, among the cells allowed to move; none when the walk in
// that order meets kFmMaxChecks cells that may not move first.
int SmallFmRefiner::bestMoveFrom(int side) const {
    const Hypergraph& h = *hg;
    uint64_t cand = freeCells & (side ? side1 : ~side1);
    if (cand == 0) return -1;
    // A move from `side` is allowed when the cell is light enough for the
    // other side to stay within the limit or to stay lighter than `side` was.
    long long within = limit - weight[1 - side];
    long long lighter = weight[side] - weight[1 - side] - 1;
    long long maxWeight = within > lighter ? within : lighter;
    bool allAllowed = h.maxCellWeight <= maxWeight;

    // Stamps are distinct, so the largest rank is the choice, found
    // without a branch per cell.
    int best = -1;
    int64_t bestRank = INT64_MIN;
    if (allAllowed) {
        for (uint64_t m = cand; m; m &= m - 1) {
            int c = lowestCell(m);
            int64_t r = rank[c];
            bool better = r > bestRank;
            best = better ? c : best;
            bestRank = better ? r : bestRank;
        }
        return best;
    }

    int nbCand = 0;
    for (uint64_t m = cand; m; m &= m - 1) {
        int c = lowestCell(m);
        nbCand++;
        if (h.cellWeight[c] > maxWeight) continue;
        int64_t r = rank[c];
        if (r > bestRank) {
            best = c;
            bestRank = r;
        }
    }
    if (nbCand <= kFmMaxChecks) return best;

    // Count the cells that may not move and come before the choice.
    int refused = 0;
    for (uint64_t m = cand; m; m &= m - 1) {
        int c = lowestCell(m);
        if (h.cellWeight[c] <= maxWeight) continue;
        if (best < 0 || rank[c] > bestRank) refused++;
    }
    return refused >= kFmMaxChecks ? -1 : best;
}

int SmallFmRefiner::pickMove() const {
    int c0 = bestMoveFrom(0), c1 = bestMoveFrom(1);
    if (c0 < 0) return c1;
    if (c1 < 0) return c0;
    if (gainOf(c0) != gainOf(c1)) return gainOf(c0) > gainOf(c1) ? c0 : c1;
    return weight[0] >= weight[1] ? c0 : c1;
}

void SmallFmRefiner::flip(int c) {
    int a = part[c];
    part[c] = 1 - a;
    side1 ^= (uint64_t)1 << c;
    weight[a] -= hg->cellWeight[c];
    weight[1 - a] += hg->cellWeight[c];
}

// fmMove over the pin sets: the same gain changes in the same order (c's
// nets in turn; within a net, the pins in their order), so the stamps
// follow the same sequence. A net's pins on c's new side before the move
// and on its old side after it tell which pins change gain: all of them
// when there are none, the single one when there is one.
void SmallFmRefiner::moveWithin(int c) {
    const Hypergraph& h = *hg;
    uint64_t own = sideOf(c), from = own & ~((uint64_t)1 << c);
    for (int i = h.cellStart[c]; i < h.cellStart[c + 1]; i++) {
        int n = h.cellNets[i], cost = h.netCost[n];
        uint64_t cells = netCells[n];
        uint64_t to = cells & ~own, left = cells & from;
        if (to == 0) {
            cut += cost;
            forEachPinIn(n, freeCells, [&](int v) { addGain(v, cost); });
        } else if ((to & (to - 1)) == 0 && isFree(lowestCell(to)))
            addGain(lowestCell(to), -cost);
        if (left == 0) {
            cut -= cost;
            forEachPinIn(n, freeCells, [&](int v) { addGain(v, -cost); });
        } else if ((left & (left - 1)) == 0 && isFree(lowestCell(left)))
            addGain(lowestCell(left), cost);
    }
    flip(c);
}

// The move, then the idle pins of the nets it cut (c alone on its new
// side) come into play, as in FmRefiner.
void SmallFmRefiner::move(int c) {
    moveWithin(c);
    const Hypergraph& h = *hg;
    uint64_t self = (uint64_t)1 << c, own = sideOf(c);
    for (int i = h.cellStart[c]; i < h.cellStart[c + 1]; i++) {
        int n = h.cellNets[i];
        if ((netCells[n] & own) != self) continue;
        // The idle pins, taken before any of them comes into play: a net
        // holds each cell once, so none is met again in this net.
        forEachPinIn(n, ~(freeCells | lockedCells), [&](int v) { insert(v, computeGain(v)); });
    }
}

// Takes a move back: cut, part and weights, gains untouched.
void SmallFmRefiner::undo(int c) {
    const Hypergraph& h = *hg;
    uint64_t own = sideOf(c), self = (uint64_t)1 << c;
    for (int i = h.cellStart[c]; i < h.cellStart[c + 1]; i++) {
        int n = h.cellNets[i];
        uint64_t cells = netCells[n];
        if ((cells & ~own) == 0) cut += h.netCost[n];
        if ((cells & own) == self) cut -= h.netCost[n];
    }
    flip(c);
}

BisectionQuality SmallFmRefiner::runPasses(int maxPasses, bool remember, bool& repeated) {
    const Hypergraph& h = *hg;
    BisectionQuality current(cut, weight[0], weight[1], limit);
    int stall = fmStallLimit(h.nbCells);
    repeated = false;

    for (int pass = 0; pass < maxPasses; pass++) {
        if (remember) {
            // Only a start the earlier try had at least as many passes left from.
            int left = maxPasses - pass;
            for (int i = 0; i < passStarts.size(); i++)
                if (passStarts[i].side1 == side1 && passStarts[i].passesLeft >= left) {
                    repeated = true;
                    return current;
                }
            passStarts.push(PassStart{side1, left});
        }
        if (!fmAnyMoveAllowed(h, part, weight, limit)) break;
        clock = 0;
        freeCells = lockedCells = 0;
        bool all = current.overweight > 0;
        for (int c = 0; c < h.nbCells; c++) {
            bool boundary;
            int g = computeGain(c, &boundary);
            if (boundary || all) {
                insert(c, g);
            }
        }
        nbMoves = 0;
        BisectionQuality best = current;
        int bestLength = 0;
        for (;;) {
            int c = pickMove();
            if (c < 0) break;
            lock(c);
            move(c);
            moves[nbMoves++] = c;
            BisectionQuality q(cut, weight[0], weight[1], limit);
            if (q.betterThan(best)) {
                best = q;
                bestLength = nbMoves;
            } else if (nbMoves - bestLength >= stall)
                break;
        }
        for (int i = nbMoves - 1; i >= bestLength; i--) undo(moves[i]);
        freeCells = lockedCells = 0;
        bool improved = best.betterThan(current);
        current = best;
        if (!improved) break;
    }
    return current;
}

// A growing moves cells out of part 0 only, and every cell is free or
// locked from the start, so no move brings a cell into play: the moves skip
// that scan. The gains of the seed-alone bisection come from the degrees:
// moving c cuts each of its nets that lacks the seed, leaves cut each that
// holds it, and uncuts a net that is just {c, seed}.
void SmallFmRefiner::grow(int* p, int seed, long long lim) {
    const Hypergraph& h = *hg;
    part = p;
    limit = lim;
    for (int c = 0; c < h.nbCells; c++) part[c] = 0;
    part[seed] = 1;
    side1 = (uint64_t)1 << seed;
    weight[1] = h.cellWeight[seed];
    weight[0] = h.totalWeight - weight[1];
    cut = h.cellDegree[seed];  // every net holds a second pin
    freeCells = 0;
    clock = 0;
    lockedCells = (uint64_t)1 << seed;
    int* gain = seedAloneGain;
    for (int c = 0; c < h.nbCells; c++) gain[c] = -h.cellDegree[c];
    for (int i = h.cellStart[seed]; i < h.cellStart[seed + 1]; i++) {
        int n = h.cellNets[i];
        int bonus = h.netSize(n) == 2 ? 2 * h.netCost[n] : h.netCost[n];
        for (int j = h.netStart[n]; j < h.netStart[n + 1]; j++) gain[h.pins[j]] += bonus;
    }
    fmGrowFromSeed(
        h, seed, weight, [this](int c) { insert(c, seedAloneGain[c]); }, [this] { return bestMoveFrom(0); },
        [this](int c) {
            lock(c);
            moveWithin(c);
        });
    freeCells = lockedCells = 0;
}

}  // namespace pmc
