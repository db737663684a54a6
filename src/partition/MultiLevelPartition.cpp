#include "partition/MultiLevelPartition.h"

#include <algorithm>
#include <cstdlib>

#include "mtl/XAlloc.h"

namespace pmc {

// Above this many nets the bisection spends more effort.
static const int kLargeHypergraphNets = 199;

static inline int* growInts(int* array, int count) {
    return static_cast<int*>(xrealloc(array, sizeof(int) * (size_t)(count > 0 ? count : 1)));
}

MultiLevelPartition::MultiLevelPartition(Solver& solver, CnfOccurrenceManager* occ)
    : s(solver), om(occ), xpins(nullptr), pins(nullptr), cwghts(nullptr), vwghts(nullptr), partvec(nullptr),
      partweights(nullptr), sumSize(0), nbXpins(0), lastPreset(-1) {
    int n = om->getNbVariable();
    int m = om->getNbClause();
    em.initEquivManager(n);
    inCurrentComponent.growTo(n, false);
    markedVar.growTo(n, false);
    useLessVariable.growTo(n, false);
    mapVar.growTo(n, 0);
    nbXpins = n + 1;
    xpins = growInts(nullptr, nbXpins);
    vwghts = growInts(nullptr, n + 1);
    markedClauses.growTo(m, false);
    weightClause.growTo(m, 1);
    partvec = growInts(nullptr, m + 1);
    cwghts = growInts(nullptr, m + 1);
    for (int i = 0; i <= m; i++) cwghts[i] = 1;
    sumSize = om->getSumSizeClauses();
    pins = growInts(nullptr, sumSize);
    partweights = growInts(nullptr, 2);
}

MultiLevelPartition::~MultiLevelPartition() {
    std::free(xpins);
    std::free(pins);
    std::free(cwghts);
    std::free(vwghts);
    std::free(partvec);
    std::free(partweights);
}

// The model counter builds the partitioner before filling its occurrence
// manager: the per-clause arrays follow the store as it grows. (The pins
// grow with the hypergraphs themselves, in computePartition: their room is
// not worth a pass over the whole store at every call.)
void MultiLevelPartition::adjustStructureWrTClauses() {
    int m = om->getNbClause();
    if (m > markedClauses.size()) {
        markedClauses.growTo(m, false);
        weightClause.growTo(m, 0);
        partvec = growInts(partvec, m + 1);
        cwghts = growInts(cwghts, m + 1);
        for (int i = 0; i <= m; i++) cwghts[i] = 1;
    }
}

// The cells are the clauses that are not satisfied and whose open variables
// all lie in the component, in increasing index order. Each such clause has an
// open literal of the component, so the occurrence lists of the component's
// literals hold all of them: no need to scan the whole store.
void MultiLevelPartition::selectCells(vec<int>& component, vec<int>& idxClauses) {
    if (om->clausesWithin(component, idxClauses)) {  // small formulas: from bit sets, in order
        for (int i = 0; i < idxClauses.size(); i++) weightClause[idxClauses[i]] = 1;
        return;
    }
    candidates.clear();
    for (int i = 0; i < component.size(); i++) {
        Var x = component[i];
        if (om->varIsAssigned(x)) continue;
        for (int sg = 0; sg < 2; sg++) {
            vec<int>& lst = om->getVecIdxClause(mkLit(x, sg));
            for (int j = 0; j < lst.size(); j++)
                if (!markedClauses[lst[j]]) {
                    markedClauses[lst[j]] = true;
                    candidates.push(lst[j]);
                }
        }
    }
    for (int i = 0; i < candidates.size(); i++) {
        int idx = candidates[i];
        markedClauses[idx] = false;
        if (om->isNotSatisfiedClauseAndInComponent(idx, inCurrentComponent)) {
            idxClauses.push(idx);
            weightClause[idx] = 1;
        }
    }
    // Distinct values: any sort gives the same order; the library's is the
    // fastest on these short lists.
    std::sort((int*)idxClauses, (int*)idxClauses + idxClauses.size());
}

// Net of every open, useful variable: the cells that hold it, each once.
void MultiLevelPartition::buildOccMap(vec<int>& idxClauses, ListPool<int>& occMap) {
    for (int i = 0; i < occMap.size(); i++) occMap[i].clear();
    for (int p = 0; p < idxClauses.size(); p++) {
        vec<Lit>& c = om->getClause(idxClauses[p]);
        for (int k = 0; k < c.size(); k++) {
            Var x = var(c[k]);
            if (om->varIsAssigned(x) || useLessVariable[x]) continue;
            vec<int>& net = occMap[mapVar[x]];
            if (net.size() == 0 || net.last() != p) net.push(p);  // x may occur twice in a clause
        }
    }
}

// buildOccMap for a component of up to 64 variables, from computeCellVars:
// no variable of the component is useless yet, so a net is the cells whose
// set holds the variable's position, in cell order.
void MultiLevelPartition::buildOccMapFromCellVars(int nbCells, ListPool<int>& occMap) {
    const uint64_t* cv = cellVars;
    for (int p = 0; p < nbCells; p++)
        for (uint64_t m = cv[p]; m; m &= m - 1) occMap[__builtin_ctzll(m)].push(p);
}

// A variable is useless when every cell of its net has its open variables
// inside the first cell of the net: such a net is kept whole by any bisection
// that keeps that cell's neighbourhood together, and a net of one cell can
// never be cut at all.
void MultiLevelPartition::computeUselessVariables(vec<int>& idxClauses, ListPool<int>& occMap,
                                                  vec<int>& component) {
    for (int i = 0; i < component.size(); i++) {
        vec<int>& net = occMap[i];
        if (net.size() == 0) continue;
        vec<Lit>& c = om->getClause(idxClauses[net[0]]);
        for (int k = 0; k < c.size(); k++)
            if (!om->litIsAssigned(c[k])) markedVar[var(c[k])] = true;

        bool useless = true;
        for (int j = 1; j < net.size() && useless; j++) {
            vec<Lit>& d = om->getClause(idxClauses[net[j]]);
            for (int k = 0; k < d.size(); k++)
                if (!om->litIsAssigned(d[k]) && !markedVar[var(d[k])]) {
                    useless = false;
                    break;
                }
        }
        if (useless) useLessVariable[component[i]] = true;
        for (int k = 0; k < c.size(); k++) markedVar[var(c[k])] = false;
    }
}

void MultiLevelPartition::computeUselessClauses(vec<int>& idxClauses, ListPool<int>& occMap) {
    for (int l = 0; l < idxClauses.size(); l++) {
        // The scan costs cells x net x clause length: 0.4 s on 60,000
        // clauses of 8 literals over 4,900 variables. A stop ends it (the
        // cells left stay: the hypergraph is only less reduced).
        if ((l & 255) == 0 && stopped()) return;
        if (idxClauses[l] == -1) continue;
        vec<Lit>& c = om->getClause(idxClauses[l]);

        // Mark c's variables; count its available (open, useful) ones, each
        // once, and pick the one with the shortest net to look for a cell
        // that contains them all.
        int nbAvailable = 0;
        Var v = var_Undef;
        for (int k = 0; k < c.size(); k++) {
            Var x = var(c[k]);
            if (markedVar[x]) continue;
            markedVar[x] = true;
            if (om->varIsAssigned(x) || useLessVariable[x]) continue;
            nbAvailable++;
            if (v == var_Undef || occMap[mapVar[x]].size() < occMap[mapVar[v]].size()) v = x;
        }

        if (v != var_Undef) {
            vec<int>& net = occMap[mapVar[v]];
            for (int j = 0; j < net.size(); j++) {
                int d = net[j];
                if (d == l || idxClauses[d] == -1) continue;
                // Count the available variables of c found in d, each once:
                // a counted variable is unmarked until the scan ends.
                vec<Lit>& cd = om->getClause(idxClauses[d]);
                int found = 0;
                for (int k = 0; k < cd.size() && found < nbAvailable; k++) {
                    Var x = var(cd[k]);
                    if (markedVar[x] && !om->varIsAssigned(x) && !useLessVariable[x]) {
                        markedVar[x] = false;
                        uncounted.push(x);
                        found++;
                    }
                }
                for (int k = 0; k < uncounted.size(); k++) markedVar[uncounted[k]] = true;
                uncounted.clear();
                if (found == nbAvailable) {
                    weightClause[idxClauses[d]] += weightClause[idxClauses[l]];
                    idxClauses[l] = -1;
                    break;
                }
            }
        }
        for (int k = 0; k < c.size(); k++) markedVar[var(c[k])] = false;
    }
}

void MultiLevelPartition::computeCellVars(vec<int>& idxClauses) {
    cellVars.growTo(idxClauses.size());
    for (int p = 0; p < idxClauses.size(); p++) {
        const vec<Lit>& c = om->getClause(idxClauses[p]);
        uint64_t bits = 0;
        for (int k = 0; k < c.size(); k++)
            if (!om->litIsAssigned(c[k])) bits |= (uint64_t)1 << mapVar[var(c[k])];
        cellVars[p] = bits;
    }
}

// computeUselessVariables then computeUselessClauses, with the same result,
// for a component of up to 64 variables: every cell's open variables lie in
// the component, so each set is one word and each inclusion test one AND.
void MultiLevelPartition::reduceSmall(vec<int>& idxClauses, ListPool<int>& occMap, vec<int>& component) {
    const uint64_t* cv = cellVars;

    uint64_t useless = 0;
    for (int i = 0; i < component.size(); i++) {
        const vec<int>& net = occMap[i];
        if (net.size() == 0) continue;
        uint64_t first = cv[net[0]];
        bool inside = true;
        for (int j = 1; j < net.size() && inside; j++) inside = (cv[net[j]] & ~first) == 0;
        if (inside) {
            useLessVariable[component[i]] = true;
            useless |= (uint64_t)1 << i;
        }
    }

    for (int l = 0; l < idxClauses.size(); l++) {
        uint64_t mine = cv[l] & ~useless;
        if (mine == 0) continue;
        // The available variable with the shortest net, the first in the
        // clause among equals: its net holds every cell that may absorb l.
        const vec<Lit>& c = om->getClause(idxClauses[l]);
        int best = -1;
        for (int k = 0; k < c.size(); k++) {
            int x = mapVar[var(c[k])];
            if (om->litIsAssigned(c[k]) || !((mine >> x) & 1)) continue;
            if (best < 0 || occMap[x].size() < occMap[best].size()) best = x;
        }
        const vec<int>& net = occMap[best];
        for (int j = 0; j < net.size(); j++) {
            int d = net[j];
            if (d == l || idxClauses[d] == -1) continue;
            if ((mine & ~cv[d]) == 0) {
                weightClause[idxClauses[d]] += weightClause[idxClauses[l]];
                idxClauses[l] = -1;
                break;
            }
        }
    }
}

// The nets that remain after the reductions, in component order, over the
// cells that were not merged, in their order. Nothing was assigned since
// the nets were built, and a remaining net's cells are the cells of its old
// net that remain: each list is filtered and renumbered in place.
void MultiLevelPartition::keepReducedNets(vec<int>& useFulVariable, vec<int>& idxClauses, ListPool<int>& occMap,
                                          vec<int>& component) {
    cellPos.clear();
    int kept = 0;
    for (int p = 0; p < idxClauses.size(); p++) {
        cellPos.push(idxClauses[p] == -1 ? -1 : kept);
        if (idxClauses[p] != -1) idxClauses[kept++] = idxClauses[p];
    }
    idxClauses.shrink(idxClauses.size() - kept);

    const int* pos = cellPos;
    int j = 0;
    for (int i = 0; i < component.size(); i++) {
        Var x = component[i];
        if (om->varIsAssigned(x) || useLessVariable[x]) continue;
        vec<int>& net = occMap[i];
        int k = 0;
        for (int q = 0; q < net.size(); q++)
            if (pos[net[q]] >= 0) net[k++] = pos[net[q]];
        net.shrink(net.size() - k);
        if (i != j) occMap.swapLists(i, j);  // list j is dropped: its storage moves to slot i
        mapVar[x] = j++;
        useFulVariable.push(x);
    }
    occMap.shrink(occMap.size() - j);
}

// Whether x has a net in the hypergraph being built. Probing may report
// variables outside the component, whose mapVar entry is stale.
bool MultiLevelPartition::isNet(Var x) const {
    if (!inCurrentComponent[x] || useLessVariable[x]) return false;
    return !reduceFormula || !om->varIsAssigned(x);
}

// Equivalent variables are cut or kept together, so one net (the
// representative's, extended by the cells of the others) stands for them all.
void MultiLevelPartition::mergeEquivalentNets(ListPool<int>& equivVar, vec<int>& vUse, ListPool<int>& occMap) {
    for (int e = 0; e < equivVar.size(); e++) {
        vec<int>& cls = equivVar[e];
        Var v = cls.last();
        if (!isNet(v)) continue;
        vec<int>& net = occMap[mapVar[v]];
        for (int j = 0; j < net.size(); j++) markedClauses[net[j]] = true;
        for (int k = 0; k + 1 < cls.size(); k++) {
            Var w = cls[k];
            if (!isNet(w)) continue;
            vec<int>& other = occMap[mapVar[w]];
            for (int j = 0; j < other.size(); j++)
                if (!markedClauses[other[j]]) {
                    markedClauses[other[j]] = true;
                    net.push(other[j]);
                }
            useLessVariable[w] = true;
        }
        for (int j = 0; j < net.size(); j++) markedClauses[net[j]] = false;
    }

    int j = 0;
    for (int i = 0; i < vUse.size(); i++) {
        Var x = vUse[i];
        if (useLessVariable[x]) continue;
        if (i != j) {
            vUse[j] = x;
            occMap.swapLists(i, j);  // list j is dropped: its storage moves to slot i
        }
        mapVar[x] = j++;
    }
    vUse.shrink(vUse.size() - j);
    occMap.shrink(occMap.size() - j);
}

void MultiLevelPartition::extractCutFromClauses(vec<int>& cutVar, vec<int>& vUse, ListPool<int>& occMap) {
    for (int i = 0; i < vUse.size(); i++) {
        vec<int>& net = occMap[i];
        for (int j = 1; j < net.size(); j++)
            if (partvec[net[j]] != partvec[net[0]]) {
                cutVar.push(vUse[i]);
                break;
            }
    }
}

// Every member of a class whose representative is cut is cut with it. A
// representative may itself be a member of a later class, whose net absorbed
// its own: the scan is repeated until nothing more is added, so that such
// chains are followed whatever the order of the classes.
void MultiLevelPartition::completeCut(ListPool<int>& equivVar, vec<int>& cutVar) {
    for (int i = 0; i < cutVar.size(); i++) markedVar[cutVar[i]] = true;
    bool added = true;
    while (added) {
        added = false;
        for (int e = 0; e < equivVar.size(); e++) {
            vec<int>& cls = equivVar[e];
            if (!markedVar[cls.last()]) continue;
            for (int k = 0; k + 1 < cls.size(); k++)
                if (!markedVar[cls[k]]) {
                    markedVar[cls[k]] = true;
                    cutVar.push(cls[k]);
                    added = true;
                }
        }
    }
    for (int i = 0; i < cutVar.size(); i++) markedVar[cutVar[i]] = false;
}

void MultiLevelPartition::computePartition(vec<int>& component, vec<int>& cutSet, vec<int>& cutVar,
                                           ScoringMethod* sm) {
    (void)cutSet;
    (void)sm;
    adjustStructureWrTClauses();

    occMap.clear();
    idxClauses.clear();
    vUse.clear();
    equivVar.clear();
    unitEquiv.clear();

    cutVar.clear();
    for (int i = 0; i < component.size(); i++) {
        mapVar[component[i]] = i;
        inCurrentComponent[component[i]] = true;
        occMap.push();
    }

    if (equivSimp) {
        em.searchEquiv(s, component, equivVar);
        // Literals the probing proved (or propagated) that the manager has not
        // seen yet: it must see them while the hypergraph is built.
        int nbVar = om->getNbVariable();
        for (int i = 0; i < s.trail.size(); i++) {
            Lit l = s.trail[i];
            if (var(l) < nbVar && !om->varIsAssigned(var(l))) unitEquiv.push(l);
        }
    }
    om->preUpdate(unitEquiv);

    selectCells(component, idxClauses);
    bool small = reduceFormula && component.size() <= maxSmallComponent;
    if (small) {
        computeCellVars(idxClauses);
        buildOccMapFromCellVars(idxClauses.size(), occMap);
    } else
        buildOccMap(idxClauses, occMap);

    if (reduceFormula) {
        if (small)
            reduceSmall(idxClauses, occMap, component);
        else {
            computeUselessVariables(idxClauses, occMap, component);
            computeUselessClauses(idxClauses, occMap);
        }
        keepReducedNets(vUse, idxClauses, occMap, component);
    } else
        component.copyTo(vUse);

    if (equivSimp) mergeEquivalentNets(equivVar, vUse, occMap);

    // Stopping: no bisection, an empty cut set.
    if (stopped()) {
        for (int i = 0; i < component.size(); i++) {
            inCurrentComponent[component[i]] = false;
            useLessVariable[component[i]] = false;
        }
        om->postUpdate(unitEquiv);
        return;
    }

    // Compressed layout for the bisection.
    int nbNets = vUse.size(), nbCells = idxClauses.size();
    int nbPins = 0;
    for (int i = 0; i < nbNets; i++) nbPins += occMap[i].size();
    if (nbNets + 1 > nbXpins) {
        nbXpins = nbNets + 1;
        xpins = growInts(xpins, nbXpins);
    }
    if (nbPins > sumSize) {
        sumSize = nbPins;
        pins = growInts(pins, sumSize);
    }
    int pos = 0;
    for (int i = 0; i < nbNets; i++) {
        xpins[i] = pos;
        for (int j = 0; j < occMap[i].size(); j++) pins[pos++] = occMap[i][j];
    }
    xpins[nbNets] = pos;
    for (int p = 0; p < nbCells; p++) cwghts[p] = weightClause[idxClauses[p]];

    BisectionParameters params;
    lastPreset = nbNets > kLargeHypergraphNets ? 2 : 0;
    initBisectionParameters(params, 1, lastPreset);
    params.nbParts = 2;
    params.seed = 0;
    int cut = 0;
    bisection.alloc(params, nbCells, nbNets, cwghts, xpins, pins);
    bisection.part(params, nbCells, nbNets, cwghts, xpins, pins, partvec, partweights, &cut);

    extractCutFromClauses(cutVar, vUse, occMap);

    for (int i = 0; i < component.size(); i++) {
        inCurrentComponent[component[i]] = false;
        useLessVariable[component[i]] = false;
    }
    // The bisection keeps its scratch (levels, gain buckets) for the next
    // call: it is sized by the largest component so far and freed with the
    // partitioner.

    if (equivSimp) completeCut(equivVar, cutVar);

    om->postUpdate(unitEquiv);
}

}  // namespace pmc
