#include "partition/FmRefiner.h"

#include "partition/FmMoveRules.h"

namespace pmc {

void FmRefiner::reserve(int maxCells, int maxNets, int maxDegree) {
    pinCount.growTo(2 * maxNets);
    gain.growTo(maxCells);
    next.growTo(maxCells);
    prev.growTo(maxCells);
    state.growTo(maxCells, kIdle);
    heads.growTo(2 * (2 * maxDegree + 1), -1);
    moves.capacity(maxCells);
}

void FmRefiner::release() {
    pinCount.clear(true);
    gain.clear(true);
    next.clear(true);
    prev.clear(true);
    state.clear(true);
    heads.clear(true);
    moves.clear(true);
}

void FmRefiner::begin(const Hypergraph& h, int* p, long long lim) {
    hg = &h;
    part = p;
    limit = lim;
    range = h.maxDegree;
    top[0] = top[1] = -1;
}

void FmRefiner::start(const Hypergraph& h, int* p, long long lim) {
    begin(h, p, lim);
    weight[0] = weight[1] = 0;
    for (int c = 0; c < h.nbCells; c++) weight[part[c]] += h.cellWeight[c];
    cut = fmCountPins(h, part, pinCount);
}

int FmRefiner::computeGain(int c) const { return fmGain(*hg, part, pinCount, c); }

// Sets gain[c] when c is on the boundary or `any` is set, and tells whether
// it did.
bool FmRefiner::boundaryGain(int c, bool any) {
    bool boundary;
    int g = fmGain(*hg, part, pinCount, c, &boundary);
    if (!boundary && !any) return false;
    gain[c] = g;
    return true;
}

bool FmRefiner::onBoundary(int c) const {
    bool boundary;
    fmGain(*hg, part, pinCount, c, &boundary);
    return boundary;
}

void FmRefiner::insert(int c) {
    int side = part[c];
    int idx = gain[c] + range;
    int* row = &heads[side * (2 * range + 1)];
    next[c] = row[idx];
    prev[c] = -1;
    if (row[idx] >= 0) prev[row[idx]] = c;
    row[idx] = c;
    state[c] = kFree;
    if (idx > top[side]) top[side] = idx;
}

void FmRefiner::remove(int c) {
    if (prev[c] >= 0) next[prev[c]] = next[c];
    else heads[part[c] * (2 * range + 1) + gain[c] + range] = next[c];
    if (next[c] >= 0) prev[next[c]] = prev[c];
    state[c] = kLocked;
}

// remove, change the gain, insert: the cell goes to the head of its new
// bucket, as insert would put it.
void FmRefiner::addGain(int c, int delta) {
    int* row = &heads[part[c] * (2 * range + 1)];
    int n = next[c], pv = prev[c];
    if (pv >= 0) next[pv] = n;
    else row[gain[c] + range] = n;
    if (n >= 0) prev[n] = pv;

    int idx = (gain[c] += delta) + range;
    int head = row[idx];
    next[c] = head;
    prev[c] = -1;
    if (head >= 0) prev[head] = c;
    row[idx] = c;
    if (idx > top[part[c]]) top[part[c]] = idx;
}

bool FmRefiner::allowed(int c) const {
    int a = part[c];
    long long after = weight[1 - a] + hg->cellWeight[c];
    // Within the limit, or at least lowering the heavier part when the
    // bisection does not meet the limit yet.
    return after <= limit || after < weight[a];
}

int FmRefiner::bestMoveFrom(int side) {
    const int* row = &heads[side * (2 * range + 1)];
    while (top[side] >= 0 && row[top[side]] < 0) top[side]--;
    int checks = 0;
    for (int g = top[side]; g >= 0; g--)
        for (int c = row[g]; c >= 0; c = next[c]) {
            if (allowed(c)) return c;
            if (++checks >= kFmMaxChecks) return -1;
        }
    return -1;
}

int FmRefiner::pickMove() {
    int c0 = bestMoveFrom(0), c1 = bestMoveFrom(1);
    if (c0 < 0) return c1;
    if (c1 < 0) return c0;
    if (gain[c0] != gain[c1]) return gain[c0] > gain[c1] ? c0 : c1;
    return weight[0] >= weight[1] ? c0 : c1;  // equal gains: even out the parts
}

// Moves c to the other part and updates the gains of the free cells of its
// nets.
void FmRefiner::move(int c) {
    const Hypergraph& h = *hg;
    int a = part[c];
    fmMove(
        h, part, pinCount, cut, c, [this](int v) { return state[v] == kFree; },
        [this](int v, int delta) { addGain(v, delta); });
    weight[a] -= h.cellWeight[c];
    weight[1 - a] += h.cellWeight[c];
    insertNewBoundary(c);
}

// The nets that c's move has just cut (c is alone on its new side) bring
// their other cells to the boundary: idle ones enter the buckets with gains
// computed from the pin counts after the move.
void FmRefiner::insertNewBoundary(int c) {
    fmForNewlyCutPins(*hg, part, pinCount, c, [this](int v) {
        if (state[v] != kIdle) return;
        gain[v] = computeGain(v);
        insert(v);
    });
}

void FmRefiner::checkGains() {
    for (int c = 0; c < hg->nbCells; c++) {
        if (state[c] == kFree && gain[c] != computeGain(c)) checkFailures++;
        if (state[c] == kIdle && onBoundary(c)) checkFailures++;
    }
}

// Takes a move back without touching gains (the pass is over).
void FmRefiner::undo(int c) {
    int a = part[c];
    fmUndo(*hg, part, pinCount, cut, c);
    weight[a] -= hg->cellWeight[c];
    weight[1 - a] += hg->cellWeight[c];
}

void FmRefiner::clearBuckets() {
    for (int c = 0; c < hg->nbCells; c++) state[c] = kIdle;
    for (int i = 0; i < 2 * (2 * range + 1); i++) heads[i] = -1;
    top[0] = top[1] = -1;
}

BisectionQuality FmRefiner::refine(const Hypergraph& h, int* p, long long lim, int maxPasses) {
    start(h, p, lim);
    return refineGrown(maxPasses);
}

// grow leaves the pin counts, the weights and the cut of the bisection it
// built, so refining it needs no recount; refine makes them with start.
BisectionQuality FmRefiner::refineGrown(int maxPasses) {
    const Hypergraph& h = *hg;
    BisectionQuality current(cut, weight[0], weight[1], limit);
    int stall = fmStallLimit(h.nbCells);

    for (int pass = 0; pass < maxPasses; pass++) {
        // A pass in which no cell may move changes nothing: on a balanced
        // bisection of unit cells this is the common case.
        if (!fmAnyMoveAllowed(h, part, weight, limit)) break;
        // Cells inside one side only lose by moving; they join the buckets
        // when a move cuts one of their nets. A bisection over the limit may
        // need any cell to move, so then all of them start in the buckets.
        for (int c = 0; c < h.nbCells; c++)
            if (boundaryGain(c, current.overweight > 0)) insert(c);
        moves.clear();
        BisectionQuality best = current;
        int bestLength = 0;
        for (;;) {
            int c = pickMove();
            if (c < 0) break;
            remove(c);
            move(c);
            if (selfCheck) checkGains();
            moves.push_(c);
            BisectionQuality q(cut, weight[0], weight[1], limit);
            if (q.betterThan(best)) {
                best = q;
                bestLength = moves.size();
            } else if (moves.size() - bestLength >= stall)
                break;
        }
        for (int i = moves.size() - 1; i >= bestLength; i--) undo(moves[i]);
        clearBuckets();
        bool improved = best.betterThan(current);
        current = best;
        if (!improved) break;
    }
    return current;
}

void FmRefiner::grow(const Hypergraph& h, int* p, int seed, long long lim) {
    begin(h, p, lim);
    cut = fmSeedAlone(h, p, pinCount, seed, weight);
    state[seed] = kLocked;
    fmGrowFromSeed(
        h, seed, weight,
        [this](int c) {
            gain[c] = computeGain(c);
            insert(c);
        },
        [this] { return bestMoveFrom(0); },
        [this](int c) {
            remove(c);
            move(c);
            if (selfCheck) checkGains();
        });
    clearBuckets();
}

}  // namespace pmc
