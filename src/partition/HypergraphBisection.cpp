#include "partition/HypergraphBisection.h"

namespace pmc {

// Safety bound on the depth of the hierarchy; coarsening normally stops long before.
static const int kMaxLevels = 40;

void initBisectionParameters(BisectionParameters& params, int cutType, int preset) {
    params = BisectionParameters();
    params.cutType = cutType;
    params.preset = preset;
    // The larger hypergraphs get a second multilevel run over an
    // independently coarsened hierarchy, which helps more than extra tries
    // or passes within one run.
    if (preset == 2) params.nbRuns = 2;
}

void HypergraphBisection::ensureLevels(int n) {
    while (levels.size() < n) {
        levels.push();
        toCoarse.push();
        parts.push();
    }
}

void HypergraphBisection::alloc(const BisectionParameters& params, int nbCells, int nbNets, const int* cwghts,
                                const int* xpins, const int* pins) {
    if (nbCells < 0) nbCells = 0;
    if (nbNets < 0) nbNets = 0;
    int nbPins = nbNets > 0 ? xpins[nbNets] : 0;
    ensureLevels(kMaxLevels);  // the hierarchy never moves while part runs
    Hypergraph& h = levels[0];
    h.cellWeight.capacity(nbCells);
    h.netStart.capacity(nbNets + 1);
    h.netCost.capacity(nbNets);
    h.pins.capacity(nbPins);
    h.cellStart.capacity(nbCells + 1);
    h.cellNets.capacity(nbPins);
    parts[0].capacity(nbCells);
    bestPart.capacity(nbCells);
    stamp.capacity(nbCells);
    coarsener.reserve(nbCells);
    // With unit net costs no cell of any level touches more than nbNets nets.
    fm.reserve(nbCells, nbNets, nbNets);
    smallFm.reserve(nbNets);
}

void HypergraphBisection::free() {
    for (int l = 0; l < levels.size(); l++) {
        levels[l].release();
        toCoarse[l].clear(true);
        parts[l].clear(true);
    }
    levels.clear(true);
    toCoarse.clear(true);
    parts.clear(true);
    bestPart.clear(true);
    stamp.clear(true);
    queue.clear(true);
    seeds.clear(true);
    fm.release();
    smallFm.release();
    coarsener.release();
    memo.release();
}

BisectionQuality HypergraphBisection::multilevel(const BisectionParameters& params, long long limit, Random& rng) {
    const Hypergraph& input = levels[0];
    // Clusters stay small enough for the coarsest level to be balanced
    // with a few cells to spare.
    long long share = (3 * input.totalWeight + 2 * params.coarsestSize - 1) / (2 * params.coarsestSize);
    coarsener.maxClusterWeight = share > input.maxCellWeight ? share : input.maxCellWeight;

    nbLevels = 1;
    while (levels[nbLevels - 1].nbCells > params.coarsestSize && nbLevels < kMaxLevels) {
        ensureLevels(nbLevels + 1);
        int fineCells = levels[nbLevels - 1].nbCells;
        int coarseCells = coarsener.coarsen(levels[nbLevels - 1], levels[nbLevels], toCoarse[nbLevels - 1], rng);
        if (coarseCells >= fineCells) break;
        nbLevels++;
        if (10LL * coarseCells > 9LL * fineCells) break;  // coarsening stalls
    }

    // Several greedy growings on the coarsest level, each refined; the best is kept.
    int last = nbLevels - 1;
    const Hypergraph& coarsest = levels[last];
    vec<int>& coarsePart = parts[last];
    coarsePart.growTo(coarsest.nbCells);
    bestPart.growTo(coarsest.nbCells);
    int tries = params.nbInitialTries;
    // A level that did not shrink to the target is costly to bisect many times.
    if (coarsest.nbCells > 4 * params.coarsestSize && tries > 2) tries = tries / 4 > 2 ? tries / 4 : 2;
    // Growing and refinement are deterministic: a seed cell drawn a second
    // time would give the same bisection again, which cannot beat the best,
    // so it is skipped (the draw still happens, for the same random stream).
    BisectionQuality best;
    bool small = SmallFmRefiner::fits(coarsest);
    // Likewise a try whose refinement meets a bisection an earlier try's
    // refinement started a pass from cannot beat the best (small levels
    // only, where a bisection is one word).
    seeds.clear();
    if (small) smallFm.beginTries(coarsest);
    // Once the best is as good as any bisection can be (within the limit,
    // the least cut, the least imbalance the total's parity allows), no try
    // can replace it, so the tries left are skipped; their seeds are still
    // drawn, keeping the random stream of a later run.
    bool unbeatable = false;
    int leastCut = -1;  // computed when first needed
    for (int t = 0; t < tries; t++) {
        int seedCell = rng.below(coarsest.nbCells);
        if (unbeatable) continue;
        bool seen = false;
        for (int i = 0; i < seeds.size() && !seen; i++) seen = seeds[i] == seedCell;
        if (seen) continue;
        seeds.push(seedCell);
        BisectionQuality q;
        if (small) {
            smallFm.grow(coarsePart, seedCell, limit);
            if (!smallFm.refineGrownUnlessRepeated(params.nbRefinePasses, q)) continue;
        } else {
            fm.grow(coarsest, coarsePart, seedCell, limit);
            q = fm.refineGrown(params.nbRefinePasses);
        }
        if (t == 0 || q.betterThan(best)) {
            best = q;
            for (int c = 0; c < coarsest.nbCells; c++) bestPart[c] = coarsePart[c];
            if (best.overweight == 0 && best.imbalance <= (coarsest.totalWeight & 1)) {
                // A bisection with an empty side is over the limit when the
                // total exceeds it, so only then does connectivity bound the
                // cut, and never above the least net cost.
                if (best.cut > 0 && best.cut <= coarsest.minNetCost && leastCut < 0)
                    leastCut = coarsest.totalWeight > limit ? leastNonEmptyCut(coarsest, stamp, queue) : 0;
                unbeatable = best.cut == 0 || best.cut <= leastCut;
            }
        }
    }
    for (int c = 0; c < coarsest.nbCells; c++) coarsePart[c] = bestPart[c];

    // Project each bisection onto the finer level and refine it there.
    for (int l = last - 1; l >= 0; l--) {
        const Hypergraph& h = levels[l];
        vec<int>& fine = parts[l];
        fine.growTo(h.nbCells);
        for (int c = 0; c < h.nbCells; c++) fine[c] = parts[l + 1][toCoarse[l][c]];
        best = fm.refine(h, fine, limit, params.nbRefinePasses);
    }
    return best;
}

// The multilevel runs over the input; writes the sides into partvec and
// returns the cut.
int HypergraphBisection::bisect(const BisectionParameters& params, int nbCells, int nbNets, const int* cwghts,
                                const int* xpins, const int* pins, int* partvec) {
    alloc(params, nbCells, nbNets, cwghts, xpins, pins);  // no-op when the caller reserved enough
    // Level 0 drops repeated pins of a net, and nets with fewer than two
    // distinct cells (they can never be cut).
    levels[0].build(nbCells, nbNets, cwghts, xpins, pins, nullptr, stamp);
    long long limit = sideWeightLimit(levels[0], params.maxPartPercent);

    Random rng((uint64_t)(unsigned)params.seed);
    BisectionQuality best;
    int runs = params.nbRuns > 0 ? params.nbRuns : 1;
    for (int r = 0; r < runs; r++) {
        BisectionQuality q = multilevel(params, limit, rng);
        if (r == 0 || q.betterThan(best)) {
            best = q;
            for (int c = 0; c < nbCells; c++) partvec[c] = parts[0][c];
        }
    }
    return best.cut;
}

int HypergraphBisection::part(const BisectionParameters& params, int nbCells, int nbNets, const int* cwghts,
                              const int* xpins, const int* pins, int* partvec, int* partweights, int* cutsize) {
    nbLevels = 0;
    partweights[0] = partweights[1] = 0;
    *cutsize = 0;
    if (nbCells <= 0) return 0;
    if (nbNets < 0) nbNets = 0;

    int nbPins = nbNets > 0 ? xpins[nbNets] - xpins[0] : 0;
    bool memoized = BisectionMemo::fits(nbCells, nbPins);
    if (!memoized || !memo.find(params, nbCells, nbNets, cwghts, xpins, pins, partvec, cutsize, &nbLevels)) {
        *cutsize = bisect(params, nbCells, nbNets, cwghts, xpins, pins, partvec);
        if (memoized) memo.store(partvec, *cutsize, nbLevels);
    }

    // Negative cell weights count as 0, as in the bisection's input.
    for (int c = 0; c < nbCells; c++) partweights[partvec[c]] += cwghts[c] > 0 ? cwghts[c] : 0;
    return *cutsize;
}

}  // namespace pmc
