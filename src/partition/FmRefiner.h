#pragma once
// Fiduccia-Mattheyses refinement of a bisection with gain buckets, and the
// greedy growing of a first bisection from one cell, which moves cells by the
// same gains. The gain of a cell is how much the cut shrinks if it changes part.
#include "mtl/Vec.h"
#include "partition/BisectionQuality.h"
#include "partition/Hypergraph.h"

namespace pmc {

class FmRefiner {
public:
    // Test hook: when set, every move is followed by a check of the buckets:
    // each cell in them must have its exact gain, and each unmoved cell on
    // the boundary must be in them. Every cell that fails is counted.
    bool selfCheck = false;
    int checkFailures = 0;

    // Sizes the scratch arrays for hypergraphs of at most these dimensions,
    // so that refine and grow never allocate.
    void reserve(int maxCells, int maxNets, int maxDegree);
    void release();

    // Improves part (0 or 1 per cell) in place, keeping every part within
    // `limit` when it can, with at most maxPasses passes; returns the quality.
    BisectionQuality refine(const Hypergraph& h, int* part, long long limit, int maxPasses);
    // refine applied to the bisection the last grow built, in place.
    BisectionQuality refineGrown(int maxPasses);

    // Puts `seed` in part 1 and every other cell in part 0, then moves the
    // cells of best gain to part 1 until it holds half of the weight.
    void grow(const Hypergraph& h, int* part, int seed, long long limit);

private:
    const Hypergraph* hg = nullptr;
    int* part = nullptr;
    long long limit = 0;

    vec<int> pinCount;  // per net: pins in part 0, then pins in part 1
    vec<int> gain;      // per cell
    vec<int> next;      // per cell: bucket list links, -1 at the ends
    vec<int> prev;
    enum { kIdle = 0, kFree = 1, kLocked = 2 };
    vec<char> state;     // per cell: idle (not in a bucket), free (in a bucket) or locked (moved)
    vec<int> heads;      // two rows of 2 * range + 1 bucket heads, one row per part
    vec<int> moves;      // cells moved in the current pass, in order
    int range = 0;       // gains lie in [-range, range]
    int top[2] = {0, 0};  // no bucket of a part above this index is filled
    long long weight[2] = {0, 0};
    int cut = 0;

    void begin(const Hypergraph& h, int* p, long long lim);  // the input, and empty buckets
    void start(const Hypergraph& h, int* p, long long lim);  // begin, then weights and pin counts from p
    int computeGain(int c) const;
    bool onBoundary(int c) const;
    bool boundaryGain(int c, bool any);
    void insert(int c);
    void remove(int c);
    void addGain(int c, int delta);
    bool allowed(int c) const;
    int bestMoveFrom(int side);
    int pickMove();
    void move(int c);
    void insertNewBoundary(int c);
    void checkGains();
    void undo(int c);
    void clearBuckets();
};

}  // namespace pmc
