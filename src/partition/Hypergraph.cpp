/*
 * Builds a hypergraph one net at a time, derives the cell-to-net direction and the summaries from
 * it, and answers cut and balance questions about the result. Data flows in a fixed order: reset
 * opens the first net at offset 0, pins are appended, closeNet keeps or drops them, and finish
 * runs last because it reads the closed nets. build drives that sequence from compressed input.
 * cutSize needs only the closed nets, while sideWeightLimit and leastNonEmptyCut also rely on what
 * finish computed.
 */
#include "partition/Hypergraph.h"

namespace pmc {

void Hypergraph::reset(int cells) {
    nbCells = cells;
    nbNets = 0;
    cellWeight.clear();
    cellWeight.growTo(cells, 0);
    netStart.clear();
    netStart.push(0);
    pins.clear();
    netCost.clear();
    cellStart.clear();
    cellNets.clear();
    totalWeight = 0;
    maxCellWeight = 0;
    maxDegree = 0;
    minNetCost = 0;
}

void Hypergraph::build(int cells, int nets, const int* weights, const int* xpins, const int* pins,
                       const int* costs, vec<int>& stamp) {
    reset(cells);
    for (int c = 0; c < cells; c++) cellWeight[c] = weights[c] > 0 ? weights[c] : 0;
    stamp.clear();
    stamp.growTo(cells, -1);
    for (int n = 0; n < nets; n++) {
        for (int i = xpins[n]; i < xpins[n + 1]; i++) {
            int c = pins[i];
            // stamp[c] is the last input net that listed c, so nothing is cleared between nets:
            // pins 3, 3, 5 are stored as 3, 5.
            if (stamp[c] != n) {
                stamp[c] = n;
                this->pins.push(c);
            }
        }
        closeNet(costs ? costs[n] : 1);
    }
    finish();
}

void Hypergraph::closeNet(int cost) {
    int size = pins.size() - netStart.last();
    if (size < 2) {
        // Takes the dropped net's pins off the end, so the next net starts at netStart.last()
        // again; kept nets are therefore numbered without gaps.
        pins.shrink(size);
        return;
    }
    netStart.push(pins.size());
    netCost.push(cost);
    nbNets++;
}

void Hypergraph::finish() {
    totalWeight = 0;
    maxCellWeight = 0;
    for (int c = 0; c < nbCells; c++) {
        totalWeight += cellWeight[c];
        if (cellWeight[c] > maxCellWeight) maxCellWeight = cellWeight[c];
    }

    // Counting sort of the pins by cell gives the transposed lists.
    cellStart.clear();
    cellStart.growTo(nbCells + 1, 0);
    for (int i = 0; i < pins.size(); i++) cellStart[pins[i] + 1]++;
    for (int c = 0; c < nbCells; c++) cellStart[c + 1] += cellStart[c];
    cellNets.clear();
    cellNets.growTo(pins.size());
    cellDegree.clear();
    cellDegree.growTo(nbCells, 0);
    for (int n = 0; n < nbNets; n++)
        for (int i = netStart[n]; i < netStart[n + 1]; i++) cellNets[cellStart[pins[i]]++] = n;
    // Filling moved each cellStart[c] to the end of its list, which is where the next one starts;
    // shifting from the top down restores the starts. With degrees 2 and 1, the offsets 0, 2, 3
    // become 2, 3, 3 and then 0, 2, 3 again.
    for (int c = nbCells; c > 0; c--) cellStart[c] = cellStart[c - 1];
    cellStart[0] = 0;

    minNetCost = nbNets > 0 ? netCost[0] : 0;
    for (int n = 1; n < nbNets; n++)
        if (netCost[n] < minNetCost) minNetCost = netCost[n];

    maxDegree = 0;
    for (int c = 0; c < nbCells; c++) {
        int deg = 0;
        for (int i = cellStart[c]; i < cellStart[c + 1]; i++) deg += netCost[cellNets[i]];
        cellDegree[c] = deg;
        if (deg > maxDegree) maxDegree = deg;
    }
}

void Hypergraph::release() {
    cellWeight.clear(true);
    netStart.clear(true);
    pins.clear(true);
    netCost.clear(true);
    cellStart.clear(true);
    cellNets.clear(true);
    cellDegree.clear(true);
    nbCells = nbNets = 0;
}

int cutSize(const Hypergraph& h, const int* part) {
    int cut = 0;
    for (int n = 0; n < h.nbNets; n++) {
        int first = part[h.pins[h.netStart[n]]];
        for (int i = h.netStart[n] + 1; i < h.netStart[n + 1]; i++)
            if (part[h.pins[i]] != first) {
                cut += h.netCost[n];
                break;
            }
    }
    return cut;
}

long long sideWeightLimit(const Hypergraph& h, int percent) {
    long long total = h.totalWeight, limit = total * percent / 100;
    // A total of 7 at 50 percent gives 3, which two sides cannot satisfy, so it becomes 4.
    if (limit < (total + 1) / 2) limit = (total + 1) / 2;
    return limit < h.maxCellWeight ? h.maxCellWeight : limit;
}

int leastNonEmptyCut(const Hypergraph& h, vec<int>& mark, vec<int>& queue) {
    if (h.nbCells < 2 || h.nbNets == 0) return 0;
    mark.clear();
    mark.growTo(h.nbCells, 0);
    queue.clear();
    mark[0] = 1;
    queue.push(0);
    for (int q = 0; q < queue.size(); q++) {
        int c = queue[q];
        for (int i = h.cellStart[c]; i < h.cellStart[c + 1]; i++) {
            int n = h.cellNets[i];
            for (int j = h.netStart[n]; j < h.netStart[n + 1]; j++)
                if (!mark[h.pins[j]]) {
                    mark[h.pins[j]] = 1;
                    queue.push(h.pins[j]);
                }
        }
    }
    // Each reached cell is queued once, so a shorter queue means a separate component that can
    // form a side without cutting a net.
    if (queue.size() < h.nbCells) return 0;
    return h.minNetCost > 0 ? h.minNetCost : 0;
}

}  // namespace pmc
