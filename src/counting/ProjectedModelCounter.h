#pragma once
// Projected model counter. Every clause that mixes projected and
// non-projected variables is cut in two with a selector variable x:
// P ∨ N becomes (P ∨ x) and (N ∨ ¬x); clauses with the same projected part P
// share one selector. A model of the whole formula shows a set of selectors
// that can be false together (their protected parts P hold while the
// non-projected side stays satisfiable); the model counter counts the
// projected assignments under those protected parts in one call, and the
// assignments that violate one of them are enumerated by the first violated
// part, each a recursive call.
#include <cmath>
#include <iostream>
#include <unordered_map>
#include <vector>

#include "core/ReportColour.h"
#include "counting/CountInterrupted.h"
#include "counting/CountStatistics.h"
#include "counting/ModelCounter.h"
#include "counting/ProtectedPartIndex.h"
#include "counting/SearchStats.h"
#include "mtl/DepthFrames.h"
#include "mtl/ListPool.h"
#include "mtl/Sort.h"

namespace pmc {

// Thrown when the projected counter reaches its callBudget.
struct ProjectedBudgetSpent {};

template <class T>
class ProjectedModelCounter {
public:
    Solver s;
    bool isUNSAT;
    vec<Lit> selectors;
    vec<vec<Lit> > clauses;
    vec<vec<Lit> > selProtectedPart;
    vec<vec<Lit> > selNonProtectedPart;
    vec<vec<int> > selToIndexNoProtectedClauses;
    ModelCounter<T>* mc;
    vec<bool> marked;
    vec<bool> markedIdxClauses;
    vec<bool> isProtectedVar;
    int limitSelector;
    OccurrenceManagerInterface* occManager;
    CacheCNF<T>* cache;
    BucketManager* bm;
    int nbRecCall;
    int nbUnsatCall;
    int nbPositiveCache;
    int nbAndComponent;
    bool optCached;
    bool report = true;  // see OptionManager
    int callBudget = 0;  // when not 0, the count gives up (ProjectedBudgetSpent) at this many recursive calls
    const StopSignal* stopRequested = nullptr;  // see OptionManager
    ProgressMeter* progress = nullptr;                          // see OptionManager
    PMC_STATS(SearchStats stats;)

    void reportProgress() {
        ProgressFigures f;
        mc->fillProgress(f);
        f.projectedCalls = (uint64_t)nbRecCall;
        f.cacheEntries += (uint64_t)cache->nbEntries();
        f.cacheBytes += cache->bytes();
        f.cacheEvictions += cache->evictions();
        progress->report(f);
    }

private:
    // Membership of the component being counted: variables of that component
    // carry its stamp. Each component gets a fresh stamp, so the marks of an
    // enclosing call never leak into a nested one.
    vec<unsigned int> componentStamp;
    unsigned int lastComponentStamp;

    // Scratch of one depth of the recursion, reused by every call at that
    // depth so that a call allocates nothing once the depths were visited.
    struct Frame {
        vec<Lit> units;               // literals the solver fixed on the call's variables
        ListPool<int> components;     // the split of the call's variables
        ListPool<int> touched;        // per component: its touched clauses, for its cache key
        vec<int> freeVariable, present;
        vec<Lit> assignSelectors;     // every selector, as the model sets it
        vec<Lit> assumsProjected;     // selector values and projected assumptions for the model counter
        vec<Lit> nextSelector;        // selectors still to branch on in one component
        vec<Lit> nextAssums;          // assumptions of the branch being counted
    };
    DepthFrames<Frame> frames;

public:
    ProjectedModelCounter(vec<vec<Lit> >& cnf, vec<double>& wl, OptionManager& optList, vec<bool>& _protectedVar)
        : s(optList.solver) {
        _protectedVar.copyTo(isProtectedVar);
        report = optList.report;
        isUNSAT = !collectReducedFormula(cnf, wl.size() / 2, clauses, optList.solver);

        vec<int> onlyProtected, onlyNotProtected, mixte;
        splitProtectedCriteria(clauses, onlyProtected, onlyNotProtected, mixte);

        limitSelector = wl.size() / 2;
        s.reserveVars(limitSelector);
        for (int i = 0; i < limitSelector; i++) s.newVar(true, true);
        for (int i = 0; i < onlyProtected.size(); i++) s.addClause_(clauses[onlyProtected[i]]);
        for (int i = 0; i < onlyNotProtected.size(); i++) s.addClause_(clauses[onlyNotProtected[i]]);

        splitMixClauses(clauses, mixte, selProtectedPart, selNonProtectedPart, selectors);
        for (int i = 0; i < selProtectedPart.size(); i++) {
            vec<Lit> tmp;
            selProtectedPart[i].copyTo(tmp);  // the solver may reorder its argument
            s.addClause_(tmp);
        }
        for (int i = 0; i < selNonProtectedPart.size(); i++) {
            vec<Lit> tmp;
            selNonProtectedPart[i].copyTo(tmp);
            s.addClause_(tmp);
        }

        for (int i = 0; i < selectors.size(); i++) {
            wl.push(1.0);
            wl.push(1.0);
            isProtectedVar.push(true);
            s.setInsistTruePolarity(var(selectors[i]), true);
        }
        s.setNeedModel(true);

        vec<vec<Lit> > cnfForModelCounter;
        for (int i = 0; i < onlyProtected.size(); i++) addClauseVec(cnfForModelCounter, clauses[onlyProtected[i]]);
        for (int i = 0; i < selProtectedPart.size(); i++) addClauseVec(cnfForModelCounter, selProtectedPart[i]);

        mc = new ModelCounter<T>(cnfForModelCounter, wl, optList, isProtectedVar);

        marked.growTo(s.nVars(), false);
        componentStamp.growTo(s.nVars(), 0);
        lastComponentStamp = 0;
        markedIdxClauses.growTo(clauses.size(), false);

        for (int i = 0; i < selNonProtectedPart.size(); i++) addClauseVec(cnfForModelCounter, selNonProtectedPart[i]);
        for (int i = 0; i < onlyNotProtected.size(); i++)
            addClauseVec(cnfForModelCounter, clauses[onlyNotProtected[i]]);
        occManager = new DynamicOccurrenceManager(cnfForModelCounter, s.nVars());

        nbRecCall = nbUnsatCall = nbPositiveCache = 0;
        cache = new CacheCNF<T>();
        cache->initHashTable(occManager->getNbVariable(), occManager->getNbClause(), occManager->getMaxSizeClause());
        bm = new BucketManager(occManager, occManager->getNbClause(), s.nVars(), occManager->getMaxSizeClause());
        // One budget for both caches.
        cache->setBudget(optList.cacheBudgetBytes, mc->cache);
        mc->cache->setBudget(optList.cacheBudgetBytes, cache);
        optCached = optList.optCache;
        stopRequested = optList.stopRequested;
        progress = optList.progress;
        if (progress != nullptr) mc->setProgressReport([this] { reportProgress(); });
        nbAndComponent = 0;
    }

    ~ProjectedModelCounter() {
        delete bm;
        delete cache;
        delete occManager;
        delete mc;
    }

    // Decides cnf once with a throw-away solver and keeps what top-level
    // propagation leaves open, plus one unit clause per fixed literal.
    static bool collectReducedFormula(vec<vec<Lit> >& cnf, int nbVar, vec<vec<Lit> >& out,
                                      const SolverOptions& options) {
        Solver solver(options);
        solver.reserveVars(nbVar);
        for (int i = 0; i < nbVar; i++) solver.newVar(true, true);
        for (int i = 0; i < cnf.size(); i++) solver.addClause_(cnf[i]);
        solver.budgetOff();
        if (solver.solve_(false, 0) != l_True) return false;

        out.clear();
        for (int i = 0; i < solver.clauses.size(); i++) {
            Clause& c = solver.ca[solver.clauses[i]];
            if (solver.satisfied(c)) continue;
            out.push();
            for (int j = 0; j < c.size(); j++)
                if (solver.value(c[j]) == l_Undef) out.last().push(c[j]);
        }
        for (int i = 0; i < solver.trail.size(); i++) addUnitClauseVec(out, solver.trail[i]);
        return true;
    }

    void splitProtectedCriteria(vec<vec<Lit> >& cs, vec<int>& oP, vec<int>& oNP, vec<int>& mix) {
        for (int i = 0; i < cs.size(); i++) {
            int p = 0, n = 0;
            for (int j = 0; j < cs[i].size() && !(p && n); j++) {
                if (isProtectedVar[var(cs[i][j])]) p++;
                else n++;
            }
            if (p && !n) oP.push(i);
            else if (!p && n) oNP.push(i);
            else if (p && n) mix.push(i);
        }
    }

    void splitMixClauses(vec<vec<Lit> >& cs, vec<int>& mix, vec<vec<Lit> >& pPart, vec<vec<Lit> >& npPart,
                         vec<Lit>& sels) {
        ProtectedPartIndex index;  // sorted protected part -> selector position
        for (int i = 0; i < mix.size(); i++) {
            vec<Lit>& c = cs[mix[i]];
            vec<Lit> P, N;
            for (int j = 0; j < c.size(); j++) {
                if (isProtectedVar[var(c[j])]) P.push(c[j]);
                else N.push(c[j]);
            }
            sort(P);

            int j = index.find(P);
            bool created = j < 0;
            Lit sl;
            if (created) {
                sl = mkLit(s.newVar(true, true));
                sels.push(sl);
                index.insert(P, sels.size() - 1);
            } else {
                sl = sels[j];
            }

            N.push(~sl);
            npPart.push();
            N.copyTo(npPart.last());
            selToIndexNoProtectedClauses.growTo(var(sl) + 1);
            selToIndexNoProtectedClauses[var(sl)].push(npPart.size() - 1);

            if (created) {
                P.push(sl);
                pPart.push();
                P.copyTo(pPart.last());
            }
        }
    }

    static void addClauseVec(vec<vec<Lit> >& cls, vec<Lit>& cl) {
        cls.push();
        cl.copyTo(cls.last());
    }

    static void addUnitClauseVec(vec<vec<Lit> >& cls, Lit l) {
        cls.push();
        cls.last().push(l);
    }

    T computeNbModel() {
        if (isUNSAT) return T(0);
        mc->refreshWeightCounts();  // the weighing below reads the model counter's converted weights
        vec<int> setOfVar;
        for (int v = 0; v < s.nVars(); v++) setOfVar.push(v);
        vec<Lit> assums;
        T res = computeNbModel_acc(assums, setOfVar);
        if (report) printStatistics();
        return res;
    }

    // The figures of the statistics block, for a caller that counts quietly.
    CountStatistics statistics() const {
        CountStatistics st;
        st.modelCounterCalls = (uint64_t)mc->nbCallCall;
        st.modelCounterAndNodes = (uint64_t)mc->nbSplit;
        st.decisionNodes = mc->nbDecisionNode;
        st.projectedCalls = (uint64_t)nbRecCall;
        st.projectedAndNodes = (uint64_t)nbAndComponent;
        st.unsatCalls = (uint64_t)nbUnsatCall;
        st.positiveHits = (uint64_t)nbPositiveCache;
        return st;
    }

    // The statistics of both counters and the time, as far as the count got.
    void printStatistics() {
        mc->printFinalStatsCache();
        std::printf("c %s%sProjected Model Counter Information%s\n", colour(Colour::Bold), colour(Colour::Blue),
                    colour(Colour::Reset));
        std::fflush(stdout);
        std::cout << "c Number of recursive calls: " << nbRecCall << "\n";
        std::cout << "c Number of decomposable AND nodes: " << nbAndComponent << "\n";
        std::cout << "c Number of UNSAT subproblems: " << nbUnsatCall << "\n";
        std::cout << "c Number of positive hits: " << nbPositiveCache << "\n";
        std::cout << "c Number of cache evictions: " << cache->evictions() << "\n";
        PMC_STATS(std::cout.flush(); stats.mcCalls = mc->nbCallCall; stats.mcDecisions = mc->nbDecisionNode;
                  stats.print(); mc->printSearchStats(); std::fflush(stdout);)
        std::cout << "c " << "\n";
        std::cout.flush();
        std::printf("c Final time: %lf\n", cpuTime());
        std::fflush(stdout);
        std::cout << "c " << "\n";
        std::cout.flush();
    }

    T computeNbModel_acc(vec<Lit>& assums, vec<int>& setOfVar, int depth = 0) {
        if (stopAsked(stopRequested)) throw CountInterrupted();
        if (progress != nullptr && progress->due()) reportProgress();
        if (nbRecCall == callBudget && callBudget != 0) throw ProjectedBudgetSpent();
        nbRecCall++;
        s.removeLearnt();
        s.varBumpActivities(limitSelector, s.nVars());

        PMC_STATS(stats.at(depth).calls++; stats.satChecks++; recordCheck(setOfVar);)
        bool sat;
        {
            PMC_STATS(SearchStats::Timer timer(stats.satSeconds);)
            sat = s.solveWithAssumptions();
        }
        if (!sat) {
            PMC_STATS(stats.at(depth).unsat++;)
            nbUnsatCall++;
            return T(0);
        }

        Frame& f = frames.at(depth);
        vec<Lit>& units = f.units;
        preUpdateOccManager(assums, setOfVar, units);

        ListPool<int>& varConnected = f.components;
        varConnected.clear();
        f.touched.clear();
        f.present.clear();
        vec<int>& freeVariable = f.freeVariable;
        // The touched clauses are only needed for cache keys.
        int nbComponent = occManager->computeConnectedComponent(varConnected, setOfVar, freeVariable, f.present,
                                                                optCached ? &f.touched : nullptr);
        if (nbComponent > 1) nbAndComponent += nbComponent;

        T emodel = 1;
        vec<Lit>& assignSelectors = f.assignSelectors;
        assignSelectors.clear();
        computeAssignSelectorWithModel(assignSelectors, s.model);

        vec<Lit>& assumsProjected = f.assumsProjected;
        assignSelectors.copyTo(assumsProjected);
        for (int i = 0; i < assums.size(); i++) {
            Var v = var(assums[i]);
            if (v < limitSelector && isProtectedVar[v]) assumsProjected.push(assums[i]);
        }

        int currentSizeAssum = s.assumptions.size();
        for (int cp = 0; cp < nbComponent; cp++) {
            vec<int>& C = varConnected[cp];
            if (!containProtectedVar(C)) continue;

            T cummulative = 0;
            int idxBucketSave = -1;
            PMC_STATS(stats.at(depth).lookups += optCached;)
            if (optCached && searchInCache(C, f.touched[cp], idxBucketSave)) {
                PMC_STATS(stats.at(depth).hits++;)
                nbPositiveCache++;
                emodel *= cache->getCacheBucket(idxBucketSave).fc;
                continue;
            }

            unsigned int stamp = ++lastComponentStamp;
            for (int i = 0; i < C.size(); i++) componentStamp[C[i]] = stamp;

            mc->initAssumption(assumsProjected);  // copies them
#ifdef PMC_SEARCH_STATS
            {
                stats.at(depth).counted++;
                stats.mcCounts++;
                int projected = 0;
                for (int i = 0; i < C.size(); i++) projected += C[i] < limitSelector && isProtectedVar[C[i]];
                stats.componentCounted(C.size(), projected);
                SearchStats::Timer timer(stats.mcSeconds);
                cummulative = mc->computeNbModel(C, false);
            }
#else
            cummulative = mc->computeNbModel(C, false);
#endif

            vec<Lit>& nextSelector = f.nextSelector;
            nextSelector.clear();
            for (int i = 0; i < assignSelectors.size(); i++)
                if (sign(assignSelectors[i]) && componentStamp[var(assignSelectors[i])] == stamp)
                    nextSelector.push(assignSelectors[i]);

            while (nextSelector.size()) {
                Lit l = selectAndRemode(nextSelector);
                vec<Lit>& cl = selProtectedPart[var(l) - limitSelector];

                vec<Lit>& nextAssums = f.nextAssums;
                assums.copyTo(nextAssums);
                assums.push(l);  // later branches keep this protected part

                bool emptyBranch = false;
                for (int i = 0; i < cl.size(); i++) {
                    Lit p = cl[i];
                    if (componentStamp[var(p)] != stamp || var(p) >= limitSelector) continue;
                    nextAssums.push(~p);
                    if (s.value(p) == l_True) {
                        emptyBranch = true;
                        break;
                    }
                }
                if (emptyBranch) continue;

                for (int i = 0; i < nextAssums.size(); i++)
                    if (s.value(nextAssums[i]) == l_Undef) s.assumptions.push(nextAssums[i]);
                cummulative += computeNbModel_acc(nextAssums, C, depth + 1);
                // The recursion stamped its own components, subsets of C.
                for (int i = 0; i < C.size(); i++) componentStamp[C[i]] = stamp;
                s.assumptions.shrink(s.assumptions.size() - currentSizeAssum);
                s.cancelUntil(currentSizeAssum);
            }

            if (optCached) cache->putInCache(idxBucketSave, cummulative);
            emodel *= cummulative;
        }

        occManager->postUpdate(units);
        return emodel * computeWeightFreeVariables(freeVariable) * computeWeightUnits(units);
    }

#ifdef PMC_SEARCH_STATS
    // The key of a SAT check: the component's variables, then the
    // assumptions on them.
    std::vector<int> checkKey;
    void recordCheck(vec<int>& setOfVar) {
        checkKey.clear();
        unsigned int stamp = ++lastComponentStamp;
        for (int i = 0; i < setOfVar.size(); i++) {
            checkKey.push_back(setOfVar[i]);
            componentStamp[setOfVar[i]] = stamp;
        }
        std::sort(checkKey.begin(), checkKey.end());
        checkKey.push_back(-1);
        size_t from = checkKey.size();
        for (int i = 0; i < s.assumptions.size(); i++)
            if (componentStamp[var(s.assumptions[i])] == stamp) checkKey.push_back(toInt(s.assumptions[i]));
        std::sort(checkKey.begin() + from, checkKey.end());
        stats.check(checkKey);
    }
#endif

    void preUpdateOccManager(vec<Lit>& assums, vec<int>& setOfVar, vec<Lit>& units) {
        s.collectUnit(setOfVar, units);
        refineAssums(assums, units);
        occManager->preUpdate(units);
    }

    void refineAssums(vec<Lit>& assums, vec<Lit>& units) {
        for (int i = 0; i < assums.size(); i++) marked[var(assums[i])] = true;
        for (int i = 0; i < units.size(); i++)
            if (!marked[var(units[i])]) assums.push(units[i]);
        for (int i = 0; i < assums.size(); i++) marked[var(assums[i])] = false;
    }

    void computeAssignSelectorWithModel(vec<Lit>& assignSelectors, vec<lbool>& model) {
        for (int j = 0; j < selectors.size(); j++) {
            Lit x = selectors[j];
            if (model[var(x)] == l_True || occManager->isSatisfiedClause(selProtectedPart[j]))
                assignSelectors.push(x);
            else
                assignSelectors.push(~x);
        }
    }

    bool containProtectedVar(vec<int>& v) {
        for (int i = 0; i < v.size(); i++)
            if (v[i] < limitSelector && isProtectedVar[v[i]]) return true;
        return false;
    }

    double computeScoreSelector(Lit l) { return s.activity[var(l)] + occManager->getNbClause(var(l)); }

    // Takes out the best-scoring selector. Only the first candidate keeps the
    // fraction of its score; later candidates compete with whole numbers.
    Lit selectAndRemode(vec<Lit>& v) {
        int best = 0;
        double bestScore = computeScoreSelector(v[0]);
        for (int i = 1; i < v.size(); i++) {
            double score = std::trunc(computeScoreSelector(v[i]));
            if (score > bestScore) {
                best = i;
                bestScore = score;
            }
        }
        Lit l = v[best];
        v[best] = v.last();
        v.pop();
        return l;
    }

    bool searchInCache(vec<int>& varConnected, const vec<int>& touchedClauses, int& idxBucketSave) {
        int idx = bm->collectBuckect(varConnected, touchedClauses, cache);
        int found = cache->bucketAlreadyExist(idx);
        if (found != -1) {
            cache->removeBucket(idx);
            cache->noteHit(found);
            idxBucketSave = found;
            return true;
        }
        idxBucketSave = idx;
        cache->fixBucket(idx);
        cache->pushInHashTable(idx);
        return false;
    }

    // The model counter holds the weights already converted into counts.
    T computeWeightFreeVariables(vec<int>& freeVariable) {
        T res = 1;
        mc->mulWeightVars(res, freeVariable, [this](Var v) { return v < limitSelector && isProtectedVar[v]; });
        return res;
    }

    // Projected input literals fixed in this call (top-level units, literals
    // propagated under the assumptions, branch literals) lie outside every
    // component, so neither the model counter nor the free-variable factor
    // weighs them: their literal weights enter here, once per path.
    T computeWeightUnits(vec<Lit>& units) {
        T res = 1;
        for (int i = 0; i < units.size(); i++) {
            Var v = var(units[i]);
            if (v < limitSelector && isProtectedVar[v]) mc->mulWeightLit(res, units[i]);
        }
        return res;
    }
};

}  // namespace pmc
