#include "occurrence/CnfOccurrenceManager.h"

#include <cassert>
#include <cstdio>

#include "mtl/BitRows.h"

namespace pmc {

CnfOccurrenceManager::CnfOccurrenceManager(int nbClause, int _nbVar, int _maxSizeClause)
    : nbVar(_nbVar), maxSizeClause(_maxSizeClause) {
    initVarData();
    sizeClauseData(nbClause);
}

CnfOccurrenceManager::CnfOccurrenceManager(vec<vec<Lit> >& cls, int _nbVar) : nbVar(_nbVar), maxSizeClause(0) {
    copyClauses(cls);
    initVarData();
    for (int i = 0; i < clauses.size(); i++)
        if (clauses[i].size() > maxSizeClause) maxSizeClause = clauses[i].size();
    sizeClauseData(clauses.size());
}

void CnfOccurrenceManager::initVarData() {
    for (int v = 0; v < nbVar; v++) {
        currentValue.push(l_Undef);
        idxComponent.push(0);
        tmpVecVar.push(0);
        occList.push();
        occList.push();
        tmpMark.push(false);
    }
}

// Per-clause arrays for n clauses; a labelling lists each clause at most once.
void CnfOccurrenceManager::sizeClauseData(int n) {
    visitStamp.growTo(n, 0);
    nbUnsat.growTo(n, 0);
    touchedSeen.capacity(n);
    touchedOwner.capacity(n);
}

void CnfOccurrenceManager::copyClauses(vec<vec<Lit> >& cls) {
    for (int i = 0; i < clauses.size(); i++) clauses[i].clear(true);
    clauses.clear();

    vec<char> seen;  // per literal code, grown on demand; all 0 between clauses
    for (int i = 0; i < cls.size(); i++) {
        clauses.push();
        vec<Lit>& to = clauses.last();
        for (int j = 0; j < cls[i].size(); j++) {
            Lit l = cls[i][j];
            if (toInt(l) >= seen.size()) seen.growTo(toInt(l) + 1, 0);
            if (seen[toInt(l)]) continue;
            seen[toInt(l)] = 1;
            to.push(l);
        }
        for (int j = 0; j < to.size(); j++) seen[toInt(to[j])] = 0;
    }
}

void CnfOccurrenceManager::initFormula(vec<vec<Lit> >& cls) {
    copyClauses(cls);
    sizeClauseData(clauses.size());
    for (int v = 0; v < nbVar; v++) {
        currentValue[v] = l_Undef;
        idxComponent[v] = 0;
    }
}

int CnfOccurrenceManager::getNbClause(Lit l) {
    const vec<int>& occ = occList[toInt(l)];
    if (!wholeLists) return occ.size();
    assert(currentValue[var(l)] == l_Undef);
    int nb = 0;
    for (int i = 0; i < occ.size(); i++) nb += !isSatisfiedBit(occ[i]);
    return nb;
}

vec<int>& CnfOccurrenceManager::getVecIdxClause(Lit l) {
    vec<int>& occ = occList[toInt(l)];
    if (!wholeLists) return occ;
    assert(currentValue[var(l)] == l_Undef);
    openClauses.clear();
    for (int i = 0; i < occ.size(); i++)
        if (!isSatisfiedBit(occ[i])) openClauses.push(occ[i]);
    return openClauses;
}

int CnfOccurrenceManager::getNbBinaryClause(Lit l) {
    assert(!wholeLists || currentValue[var(l)] == l_Undef);
    vec<int>& occ = occList[toInt(l)];
    int nb = 0;
    for (int i = 0; i < occ.size(); i++)
        if (clauses[occ[i]].size() - nbUnsat[occ[i]] == 2 && !(wholeLists && isSatisfiedBit(occ[i]))) nb++;
    return nb;
}

// The per-variable counts go through the virtual per-literal ones so that
// a subclass overriding a literal count changes these with it.
int CnfOccurrenceManager::getNbBinaryClause(Var v) {
    return getNbBinaryClause(mkLit(v, false)) + getNbBinaryClause(mkLit(v, true));
}

int CnfOccurrenceManager::getNbNotBinaryClause(Lit l) { return getNbClause(l) - getNbBinaryClause(l); }

int CnfOccurrenceManager::getNbNotBinaryClause(Var v) { return getNbClause(v) - getNbBinaryClause(v); }

int CnfOccurrenceManager::getNbClause(Var v) { return getNbClause(mkLit(v, false)) + getNbClause(mkLit(v, true)); }

int CnfOccurrenceManager::getSumSizeClauses() {
    int sum = 0;
    for (int i = 0; i < clauses.size(); i++) sum += clauses[i].size();
    return sum;
}

bool CnfOccurrenceManager::isSatisfiedClause(vec<Lit>& c) {
    for (int i = 0; i < c.size(); i++)
        if ((currentValue[var(c[i])] ^ sign(c[i])) == l_True) return true;  // undefined never compares true
    return false;
}

// Breadth-first search from each unplaced unassigned variable of setOfVar.
// All components of one call share tmpVecVar: each variable enters it at most
// once per call (a dropped single-variable candidate is popped again), so its
// capacity of nbVar suffices and at the end it lists every variable that got a
// component number, which is how those numbers are cleared, even for a
// variable reached outside setOfVar.
template <bool kPhases>
int CnfOccurrenceManager::labelComponents(vec<int>& setOfVar, bool recordTouched) {
    // A fresh stamp marks the clauses this call visits: nothing to clear.
    if (++visitNow == 0) {
        for (int c = 0; c < visitStamp.size(); c++) visitStamp[c] = 0;
        visitNow = 1;
    }
    touchedSeen.clear();
    touchedOwner.clear();

    // Raw views of the arrays: the loop stores only into queue, component,
    // visited and the touched lists, and the compiler, unable to prove that
    // those stores leave the members alone, would reload every member
    // after each of them.
    const vec<int>* occ = occList;
    const vec<Lit>* cls = clauses;
    const int* unsat = nbUnsat;
    int* component = idxComponent;
    uint32_t* visited = visitStamp;
    const uint32_t now = visitNow;
    int* queue = tmpVecVar;  // room for every variable
    int queued = 0;
    int nbComponent = 0;
    const char* phases = splitPhases;
    bool allSatisfied = true;
    const bool whole = wholeLists;

    for (int i = 0; i < setOfVar.size(); i++) {
        Var s = setOfVar[i];
        if (component[s] != 0) continue;  // assigned or placed

        int k = nbComponent + 1;
        int start = queued;
        int touchedStart = touchedSeen.size();
        component[s] = k;
        queue[queued++] = s;
        // Each clause of an occurrence list not visited yet in this call
        // gives component k to its unplaced unassigned variables.
        for (int p = start; p < queued; p++) {
            Var u = queue[p];
            for (int sg = 0; sg < 2; sg++) {
                const vec<int>& list = occ[toInt(mkLit(u, sg))];
                const int* o = list;
                const int* oEnd = o + list.size();
                for (; o != oEnd; o++) {
                    int c = *o;
                    if (visited[c] == now) continue;
                    visited[c] = now;
                    if (whole && isSatisfiedBit(c)) continue;
                    if (recordTouched && unsat[c] > 0) {
                        touchedSeen.push_(c);
                        touchedOwner.push_(k);
                    }

                    const vec<Lit>& cl = cls[c];
                    const Lit* l = cl;
                    const Lit* lEnd = l + cl.size();
                    if (!kPhases) {
                        for (; l != lEnd; l++) {
                            Var w = var(*l);
                            if (component[w] == 0) {
                                queue[queued++] = w;
                                component[w] = k;
                            }
                        }
                        continue;
                    }
                    // The clause is unsatisfied (it is in an open variable's
                    // list): an open literal must be true under phases.
                    bool satisfied = false;
                    for (; l != lEnd; l++) {
                        Var w = var(*l);
                        int cw = component[w];
                        if (cw == 0) {
                            queue[queued++] = w;
                            component[w] = k;
                        }
                        satisfied |= cw != kAssigned && phases[w] == (char)sign(*l);
                    }
                    allSatisfied &= satisfied;
                }
            }
        }

        if (queued - start == 1) {
            // s shares no unsatisfied clause with another unassigned variable.
            component[s] = 0;
            queued--;
            touchedSeen.shrink(touchedSeen.size() - touchedStart);
            touchedOwner.shrink(touchedOwner.size() - touchedStart);
        } else
            nbComponent = k;
    }
    tmpVecVar.setSize_(queued);
    if (kPhases) phasesSatisfied = allSatisfied;
    return nbComponent;
}

void CnfOccurrenceManager::buildBitSets() {
    int n = nbVar > clauses.size() ? nbVar : clauses.size();
    bitWords = n <= 64 ? 1 : n <= 128 ? 2 : n <= 256 ? 4 : n <= 512 ? 8 : 0;
    clauseVarBits.clear(true);
    varClauseBits.clear(true);
    wholeLists = false;
    if (bitWords == 0) return;
    int K = bitWords;
    clauseVarBits.growTo(clauses.size() * K, 0);
    varClauseBits.growTo(nbVar * K, 0);
    for (int c = 0; c < clauses.size(); c++)
        for (int j = 0; j < clauses[c].size(); j++) {
            Var v = var(clauses[c][j]);
            addBit(&clauseVarBits[c * K], v);
            addBit(&varClauseBits[v * K], c);
        }
    for (int w = 0; w < kMaxBitWords; w++) openVarBits[w] = satisfiedBits[w] = 0;
    for (Var v = 0; v < nbVar; v++) addBit(openVarBits, v);
    wholeLists = wantWholeLists;
    nbTrue.clear();
    nbTrue.growTo(clauses.size(), 0);
}

// A clause qualifies when it holds an open variable of vars (it is in the
// OR of their rows), is not satisfied, and has no open variable outside vars.
template <int K>
void CnfOccurrenceManager::clausesWithinBits(const vec<int>& vars, vec<int>& out) const {
    uint64_t in[K] = {}, open[K] = {}, cand[K] = {}, outside[K];
    for (int i = 0; i < vars.size(); i++) addBit(in, vars[i]);
    for (int w = 0; w < K; w++) {
        open[w] = in[w] & openVarBits[w];
        outside[w] = openVarBits[w] & ~in[w];
    }
    orRowsOf<K>(open, varClauseBits, cand);
    for (int w = 0; w < K; w++) cand[w] &= ~satisfiedBits[w];
    const uint64_t* clsVar = clauseVarBits;
    forEachBit<K>(cand, [&](int c) {
        const uint64_t* row = clsVar + c * K;
        uint64_t escape = 0;
        for (int x = 0; x < K; x++) escape |= row[x] & outside[x];
        if (escape == 0) out.push(c);
    });
}

bool CnfOccurrenceManager::clausesWithin(const vec<int>& vars, vec<int>& out) const {
    switch (bitWords) {
        case 1: clausesWithinBits<1>(vars, out); return true;
        case 2: clausesWithinBits<2>(vars, out); return true;
        case 4: clausesWithinBits<4>(vars, out); return true;
        case 8: clausesWithinBits<8>(vars, out); return true;
        default: return false;
    }
}

void CnfOccurrenceManager::touchedClausesOf(const uint64_t* clauseSet, vec<int>& out) const {
    out.capacity(out.size() + 64 * bitWords);  // raw stores below, as in splitBits
    int* o = out;
    int n = out.size();
    const int* unsat = nbUnsat;
    for (int w = 0; w < bitWords; w++)
        for (uint64_t m = clauseSet[w]; m; m &= m - 1) {
            int c = (w << 6) + __builtin_ctzll(m);
            if (unsat[c] > 0) o[n++] = c;
        }
    out.setSize_(n);
}

// The split of computeConnectedComponent on bit sets of K words, for a
// setOfVar in increasing order: its open variables are taken in that order,
// and one not placed yet starts a component, the closure of its unsatisfied
// clauses and of their open variables, grown a frontier at a time. Every
// list then comes out of a set in increasing order, which is setOfVar's.
// The components, their numbers, their variable lists and their touched
// clauses are those of the walk over occurrence lists; only the touched
// clauses of a component come in increasing index order instead of the
// walk's, and the cache key sorts them. With componentSets, the sets are
// given instead of the touched clauses. Returns -1, having given nothing,
// when setOfVar is not increasing or a component reaches beyond it.
template <int K>
int CnfOccurrenceManager::splitBits(ListPool<int>& varCo, vec<int>& setOfVar, vec<int>& freeVar,
                                    vec<int>& notFreeVar, ListPool<int>* touchedClauses,
                                    vec<uint64_t>* componentSets) {
    // The set of setOfVar, one word at a time in a register: a store into
    // the array per variable would chain every iteration to the last one.
    uint64_t inSet[K] = {};
    const int* set = setOfVar;
    int n = setOfVar.size();
    Var prev = -1;
    for (int i = 0, w = 0; w < K; w++) {
        uint64_t word = 0;
        for (; i < n && set[i] < (w + 1) << 6; i++) {
            if (set[i] <= prev) return -1;
            prev = set[i];
            word |= (uint64_t)1 << (set[i] & 63);
        }
        inSet[w] = word;
    }

    const uint64_t* varCls = varClauseBits;
    const uint64_t* clsVar = clauseVarBits;
    int base = varCo.size();
    int setsBase = componentSets != nullptr ? componentSets->size() : 0;
    int touchedBase = touchedClauses != nullptr ? touchedClauses->size() : 0;
    int nbComponent = 0;
    uint64_t placed[K] = {};
    // Room for every list written below, so that the loops store through
    // raw pointers: a push would store the size after every element, and
    // reload it, as an element store might have changed it.
    freeVar.clear();
    freeVar.capacity(n);
    notFreeVar.capacity(notFreeVar.size() + n);
    if (componentSets != nullptr) componentSets->capacity(setsBase + 2 * K * (n / 2));

    for (int w0 = 0; w0 < K; w0++)
        for (uint64_t todo = inSet[w0] & openVarBits[w0]; (todo &= ~placed[w0]) != 0; todo &= todo - 1) {
            Var s = (w0 << 6) + __builtin_ctzll(todo);
            uint64_t vars[K] = {}, frontier[K] = {}, cls[K] = {};
            addBit(vars, s);
            addBit(frontier, s);
            bool grew = true, single = true;
            while (grew) {
                uint64_t nc[K] = {}, nv[K] = {};
                orRowsOf<K>(frontier, varCls, nc);
                for (int w = 0; w < K; w++) {
                    nc[w] &= ~satisfiedBits[w] & ~cls[w];
                    cls[w] |= nc[w];
                }
                orRowsOf<K>(nc, clsVar, nv);
                grew = false;
                for (int w = 0; w < K; w++) {
                    frontier[w] = nv[w] & openVarBits[w] & ~vars[w];
                    vars[w] |= frontier[w];
                    grew |= frontier[w] != 0;
                }
                single &= !grew;
            }
            if (single) {  // s shares no unsatisfied clause with another open variable
                freeVar.push_(s);
                continue;
            }

            uint64_t beyond = 0;
            for (int w = 0; w < K; w++) {
                beyond |= vars[w] & ~inSet[w];
                placed[w] |= vars[w];
            }
            if (beyond != 0) {
                varCo.shrink(varCo.size() - base);
                if (componentSets != nullptr) componentSets->shrink(componentSets->size() - setsBase);
                if (touchedClauses != nullptr) touchedClauses->shrink(touchedClauses->size() - touchedBase);
                freeVar.clear();
                return -1;
            }
            nbComponent++;
            vec<int>& list = varCo.push();
            list.capacity(n);
            int* out = list;
            int size = 0;
            forEachBit<K>(vars, [&](int v) { out[size++] = v; });
            list.setSize_(size);
            if (componentSets != nullptr) {  // a component has two variables at least
                for (int w = 0; w < K; w++) componentSets->push_(vars[w]);
                for (int w = 0; w < K; w++) componentSets->push_(cls[w]);
            } else if (touchedClauses != nullptr)
                touchedClausesOf(cls, touchedClauses->push());
        }
    int* out = notFreeVar;
    int size = notFreeVar.size();
    forEachBit<K>(placed, [&](int v) { out[size++] = v; });
    notFreeVar.setSize_(size);
    return nbComponent;
}

// Results follow setOfVar order, not traversal order.
int CnfOccurrenceManager::computeConnectedComponent(ListPool<int>& varCo, vec<int>& setOfVar, vec<int>& freeVar,
                                                    vec<int>& notFreeVar, ListPool<int>* touchedClauses) {
    return computeConnectedComponentUnderPhases(varCo, setOfVar, freeVar, notFreeVar, touchedClauses, nullptr,
                                                nullptr, nullptr);
}

int CnfOccurrenceManager::computeConnectedComponentUnderPhases(ListPool<int>& varCo, vec<int>& setOfVar,
                                                              vec<int>& freeVar, vec<int>& notFreeVar,
                                                              ListPool<int>* touchedClauses, const char* phases,
                                                              bool* phasesSatisfy, vec<uint64_t>* componentSets) {
    // Without phases the split is the hot loop of every node: it is
    // compiled without the test.
    bool record = touchedClauses != nullptr;
    int nbComponent;
    if (phases != nullptr) {
        splitPhases = phases;
        nbComponent = labelComponents<true>(setOfVar, record);
        *phasesSatisfy = phasesSatisfied;
    } else {
        int n = -1;
        switch (bitWords) {
            case 1: n = splitBits<1>(varCo, setOfVar, freeVar, notFreeVar, touchedClauses, componentSets); break;
            case 2: n = splitBits<2>(varCo, setOfVar, freeVar, notFreeVar, touchedClauses, componentSets); break;
            case 4: n = splitBits<4>(varCo, setOfVar, freeVar, notFreeVar, touchedClauses, componentSets); break;
            case 8: n = splitBits<8>(varCo, setOfVar, freeVar, notFreeVar, touchedClauses, componentSets); break;
        }
        if (n >= 0) return n;
        nbComponent = labelComponents<false>(setOfVar, record);
    }
    freeVar.clear();
    int base = varCo.size();
    for (int i = 0; i < nbComponent; i++) varCo.push();
    for (int i = 0; i < setOfVar.size(); i++) {
        Var s = setOfVar[i];
        int k = idxComponent[s];
        if (k > 0) {
            varCo[base + k - 1].push(s);
            notFreeVar.push(s);
        } else if (k == 0)
            freeVar.push(s);
    }
    for (int i = 0; i < tmpVecVar.size(); i++) idxComponent[tmpVecVar[i]] = 0;

    if (touchedClauses != nullptr) {
        // Components are numbered in the order they were found, which is
        // also the order of their lists in varCo.
        int touchedBase = touchedClauses->size();
        for (int i = 0; i < nbComponent; i++) touchedClauses->push();
        for (int i = 0; i < touchedSeen.size(); i++)
            (*touchedClauses)[touchedBase + touchedOwner[i] - 1].push(touchedSeen[i]);
    }
    return nbComponent;
}

int CnfOccurrenceManager::computeConnectedComponent(ListPool<int>& varCo, vec<int>& setOfVar, vec<int>& freeVar,
                                                    vec<int>& notFreeVar) {
    return CnfOccurrenceManager::computeConnectedComponent(varCo, setOfVar, freeVar, notFreeVar, nullptr);
}

void CnfOccurrenceManager::showOccurenceList() {
    for (int i = 0; i < 2 * nbVar; i++) {
        printf("%s%d: ", (i & 1) ? "-" : "", (i >> 1) + 1);
        for (int j = 0; j < occList[i].size(); j++) printf("%d ", occList[i][j]);
        printf("\n");
    }
}

void CnfOccurrenceManager::showFormula() {
    printf("Occurrence Managaer: print formula\n");
    for (int i = 0; i < clauses.size(); i++) {
        for (int j = 0; j < clauses[i].size(); j++) {
            Lit l = clauses[i][j];
            printf("%d ", sign(l) ? -(var(l) + 1) : var(l) + 1);
        }
        printf("\n");
    }
}

}  // namespace pmc
