#pragma once
// FmRefiner's growing and refinement for hypergraphs of at most 64 cells,
// move for move the same, without gain buckets.
//
// The counter's cut sets come from hypergraphs of about ten cells, bisected
// hundreds of thousands of times; there the linked buckets cost more than the
// moves. Here the cells of each state and of each net are bit sets, so the
// pin counts FmRefiner keeps per net are read off the side mask, and a move
// is picked by scanning the free cells of a side for the highest gain, ties
// going to the cell whose gain changed last: a stamp per cell reproduces the
// order in which FmRefiner's buckets hold their cells (a cell enters at the
// head of its bucket whenever it is inserted or its gain changes).
#include <cstdint>

#include "mtl/Vec.h"
#include "partition/BisectionQuality.h"
#include "partition/Hypergraph.h"

namespace pmc {

class SmallFmRefiner {
public:
    static const int kMaxCells = 64;
    static bool fits(const Hypergraph& h) { return h.nbCells <= kMaxCells; }

    void reserve(int maxNets) {
        netCells.capacity(maxNets);
        netInOrder.capacity(maxNets);
    }
    void release() {
        netCells.clear(true);
        netInOrder.clear(true);
        passStarts.clear(true);
    }

    // The hypergraph of the growings that follow, which start a new set of
    // tries (forgetting their pass starts, see refineGrownUnlessRepeated).
    // It must stay unchanged while they run.
    void beginTries(const Hypergraph& h);
    // As FmRefiner::grow (on the hypergraph of beginTries),
    // FmRefiner::refineGrown and FmRefiner::refine.
    void grow(int* part, int seed, long long limit);
    BisectionQuality refineGrown(int maxPasses) {
        bool repeated;
        return runPasses(maxPasses, false, repeated);
    }

    // The tries of one bisection: refineGrown, remembering the bisection
    // each pass starts from and how many passes were left from there. A pass
    // is a function of its start alone, and each pass that does not stop the
    // refinement strictly improves on its start. So a try whose pass would
    // start from a remembered bisection, with no more passes left than the
    // earlier try had, follows that try's passes for at most as long: it
    // ends at or below a quality that try reached and never replaces the
    // best. It stops there and returns false.
    bool refineGrownUnlessRepeated(int maxPasses, BisectionQuality& q) {
        bool repeated;
        q = runPasses(maxPasses, true, repeated);
        return !repeated;
    }
    // Takes h as beginTries does, for itself and any growing after it,
    // keeping the pass starts.
    BisectionQuality refine(const Hypergraph& h, int* part, long long limit, int maxPasses) {
        start(h, part, limit);
        return refineGrown(maxPasses);
    }

private:
    const Hypergraph* hg = nullptr;
    int* part = nullptr;
    long long limit = 0;

    uint64_t side1 = 0;       // cells in part 1
    uint64_t freeCells = 0;   // cells that may move (FmRefiner's bucket members)
    uint64_t lockedCells = 0; // cells moved in the current pass (or the seed)

    vec<uint64_t> netCells;  // per net: its pins, as a set of cells
    vec<char> netInOrder;    // per net: whether its pins are listed in increasing order
    // Per cell, its gain times 2^32 plus the stamp of its last gain change:
    // the order of these numbers is the order of the buckets.
    int64_t rank[kMaxCells];
    int seedAloneGain[kMaxCells];  // scratch of grow
    uint32_t clock = 0;
    int moves[kMaxCells];
    int nbMoves = 0;
    struct PassStart {
        uint64_t side1;
        int passesLeft;
    };
    vec<PassStart> passStarts;
    long long weight[2] = {0, 0};
    int cut = 0;

    void load(const Hypergraph& h);
    void start(const Hypergraph& h, int* p, long long lim);
    int computeGain(int c, bool* boundary = nullptr) const;
    uint64_t sideOf(int c) const { return (part[c] ? side1 : ~side1); }  // the cells on c's side
    static constexpr int64_t kGainUnit = (int64_t)1 << 32;
    int gainOf(int c) const { return (int)(rank[c] >> 32); }
    // Makes c free with gain g and a fresh stamp.
    void insert(int c, int g) {
        freeCells |= (uint64_t)1 << c;
        rank[c] = g * kGainUnit + ++clock;
    }
    void addGain(int c, int delta) { rank[c] = (gainOf(c) + delta) * kGainUnit + ++clock; }
    bool isFree(int c) const { return (freeCells >> c) & 1; }
    // f(v) for every pin v of net n that is in the set `among`, in the
    // order the net lists its pins (which are distinct): straight from the
    // net's pin set when that order is increasing.
    template <class F>
    void forEachPinIn(int n, uint64_t among, F f) const {
        if (netInOrder[n]) {
            for (uint64_t m = netCells[n] & among; m; m &= m - 1) f(__builtin_ctzll(m));
            return;
        }
        const Hypergraph& h = *hg;
        for (int j = h.netStart[n]; j < h.netStart[n + 1]; j++)
            if ((among >> h.pins[j]) & 1) f(h.pins[j]);
    }
    // c may not move again in this pass or growing.
    void lock(int c) {
        freeCells &= ~((uint64_t)1 << c);
        lockedCells |= (uint64_t)1 << c;
    }
    BisectionQuality runPasses(int maxPasses, bool remember, bool& repeated);
    int bestMoveFrom(int side) const;
    int pickMove() const;
    void move(int c);
    void moveWithin(int c);  // move without bringing idle cells into play
    void undo(int c);
    void flip(int c);  // c to the other side: part, side set and weights
};

}  // namespace pmc
