#include "partition/Coarsener.h"

namespace pmc {

void Coarsener::reserve(int maxCells) {
    order.capacity(maxCells);
    root.capacity(maxCells);
    matched.capacity(maxCells);
    clusterWeight.capacity(maxCells);
    score.growTo(maxCells, 0.0);
    touched.capacity(maxCells);
    stamp.capacity(maxCells);
}

void Coarsener::release() {
    order.clear(true);
    root.clear(true);
    matched.clear(true);
    clusterWeight.clear(true);
    score.clear(true);
    touched.clear(true);
    stamp.clear(true);
}

int Coarsener::coarsen(const Hypergraph& fine, Hypergraph& coarse, vec<int>& toCoarse, Random& rng) {
    int n = fine.nbCells;
    reserve(n);
    order.clear();
    root.clear();
    matched.clear();
    clusterWeight.clear();
    score.growTo(n, 0.0);
    for (int c = 0; c < n; c++) {
        order.push_(c);
        root.push_(c);
        matched.push_(0);
        clusterWeight.push_(fine.cellWeight[c]);
    }
    // Random visiting order, so that clusters do not all grow from one end.
    for (int i = n - 1; i > 0; i--) {
        int j = rng.below(i + 1);
        int t = order[i];
        order[i] = order[j];
        order[j] = t;
    }

    for (int k = 0; k < n; k++) {
        int u = order[k];
        if (matched[u]) continue;
        // Connectivity of u to every cluster it shares a small net with:
        // a net of s pins contributes 1/(s-1) per pin, so that small nets,
        // which are easy to keep uncut, weigh more.
        for (int i = fine.cellStart[u]; i < fine.cellStart[u + 1]; i++) {
            int net = fine.cellNets[i];
            int size = fine.netSize(net);
            if (size > maxScoredNetSize) continue;
            double s = (double)fine.netCost[net] / (size - 1);
            for (int j = fine.netStart[net]; j < fine.netStart[net + 1]; j++) {
                int v = fine.pins[j];
                if (v == u) continue;
                int r = root[v];
                if (!agglomerative && matched[r]) continue;
                if (score[r] == 0.0) touched.push_(r);
                score[r] += s;
            }
        }
        // The connectivity is divided by the weight of the merged cluster, so
        // that a cluster that has grown does not absorb all its neighbours.
        int best = -1;
        double bestScore = 0.0;
        for (int i = 0; i < touched.size(); i++) {
            int r = touched[i];
            long long merged = clusterWeight[r] + fine.cellWeight[u];
            double value = score[r] / (double)(merged > 0 ? merged : 1);
            if (merged <= maxClusterWeight &&
                (best < 0 || value > bestScore || (value == bestScore && clusterWeight[r] < clusterWeight[best]))) {
                best = r;
                bestScore = value;
            }
            score[r] = 0.0;
        }
        touched.clear();
        if (best >= 0) {
            root[u] = best;
            clusterWeight[best] += fine.cellWeight[u];
            matched[u] = matched[best] = 1;
        }
    }

    // Number the clusters by their representatives in cell order.
    toCoarse.clear();
    toCoarse.growTo(n, -1);
    int nbCoarse = 0;
    for (int c = 0; c < n; c++)
        if (root[c] == c) toCoarse[c] = nbCoarse++;
    for (int c = 0; c < n; c++) toCoarse[c] = toCoarse[root[c]];

    coarse.reset(nbCoarse);
    coarse.netStart.capacity(fine.nbNets + 1);
    coarse.netCost.capacity(fine.nbNets);
    coarse.pins.capacity(fine.pins.size());
    for (int c = 0; c < n; c++) coarse.cellWeight[toCoarse[c]] += fine.cellWeight[c];
    stamp.clear();
    stamp.growTo(nbCoarse, -1);
    for (int net = 0; net < fine.nbNets; net++) {
        for (int j = fine.netStart[net]; j < fine.netStart[net + 1]; j++) {
            int cc = toCoarse[fine.pins[j]];
            if (stamp[cc] != net) {
                stamp[cc] = net;
                coarse.pins.push(cc);
            }
        }
        coarse.closeNet(fine.netCost[net]);
    }
    coarse.finish();
    return nbCoarse;
}

}  // namespace pmc
