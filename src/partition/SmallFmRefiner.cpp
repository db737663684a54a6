#include "partition/SmallFmRefiner.h"

#include <cstdint>

#include "partition/FmMoveRules.h"

namespace pmc {

static inline int lowestCell(uint64_t x) { return __builtin_ctzll(x); }

void SmallFmRefiner::start(const Hypergraph& h, int* p, long long lim) {
    hg = &h;
    part = p;
    limit = lim;
    pinCount.growTo(2 * h.nbNets);
    side1 = 0;
    weight[0] = weight[1] = 0;
    for (int c = 0; c < h.nbCells; c++) {
        weight[part[c]] += h.cellWeight[c];
        if (part[c]) side1 |= (uint64_t)1 << c;
    }
    cut = fmCountPins(h, part, pinCount);
    freeCells = lockedCells = 0;
    clock = 0;
}

int SmallFmRefiner::computeGain(int c) const { return fmGain(*hg, part, pinCount, c); }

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

// The shared FM move, then the idle cells of the nets it cut come into play,
// as in FmRefiner: the stamps follow the same sequence of gain changes.
void SmallFmRefiner::moveWithin(int c) {
    const Hypergraph& h = *hg;
    int a = part[c];
    fmMove(
        h, part, pinCount, cut, c, [this](int v) { return isFree(v); },
        [this](int v, int delta) { addGain(v, delta); });
    side1 ^= (uint64_t)1 << c;
    weight[a] -= h.cellWeight[c];
    weight[1 - a] += h.cellWeight[c];
}

void SmallFmRefiner::move(int c) {
    moveWithin(c);
    // Nets just cut bring their idle cells into play.
    const Hypergraph& h = *hg;
    fmForNewlyCutPins(h, part, pinCount, c, [this](int v) {
        if (((freeCells | lockedCells) >> v) & 1) return;
        insert(v, computeGain(v));
    });
}

void SmallFmRefiner::undo(int c) {
    int a = part[c];
    fmUndo(*hg, part, pinCount, cut, c);
    side1 ^= (uint64_t)1 << c;
    weight[a] -= hg->cellWeight[c];
    weight[1 - a] += hg->cellWeight[c];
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
            int g = fmGain(h, part, pinCount, c, &boundary);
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
            freeCells &= ~((uint64_t)1 << c);
            lockedCells |= (uint64_t)1 << c;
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
void SmallFmRefiner::grow(const Hypergraph& h, int* p, int seed, long long lim) {
    hg = &h;
    part = p;
    limit = lim;
    pinCount.growTo(2 * h.nbNets);
    cut = fmSeedAlone(h, p, pinCount, seed, weight);
    side1 = (uint64_t)1 << seed;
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
            freeCells &= ~((uint64_t)1 << c);
            lockedCells |= (uint64_t)1 << c;
            moveWithin(c);
        });
    freeCells = lockedCells = 0;
}

}  // namespace pmc
