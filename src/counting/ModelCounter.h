#pragma once
// Weighted model counter over the projected variables of one component:
// decisions (sum of two branches) interleaved with the split of the residual
// formula into independent components (product), with a component cache.
// Non-projected variables are never branched on: the embedded SAT solver
// decides whether they can be completed.
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/ReportColour.h"
#include "cache/BucketManager.h"
#include "cache/CacheCNF.h"
#include "cache/ComponentSetIndex.h"
#include "core/Clock.h"
#include "core/CountTypes.h"
#include "core/OptionManager.h"
#include "counting/SearchStats.h"
#include "counting/CountInterrupted.h"
#include "counting/ProgressMeter.h"
#include "counting/WeightConversion.h"
#include "counting/WeightProduct.h"
#include "heuristics/VariableSelection.h"
#include "mtl/DepthFrames.h"
#include "mtl/ListPool.h"
#include "mtl/Vec.h"
#include "occurrence/DynamicOccurrenceManager.h"
#include "partition/MultiLevelPartition.h"
#include "sat/Solver.h"

namespace pmc {

template <class T>
class ModelCounter {
public:
    int nbCallCall;
    int nbSplit;
    double currentTime;
    unsigned int nbDecisionNode;
    bool unsatisfiable = false;  // the formula has no model: every count is 0
    CacheCNF<T>* cache;
    ComponentSetIndex setIndex;  // the cache entries of components by their sets, when the split makes them
    vec<unsigned int> stampVar;
    unsigned int stampIdx;
    bool optCached;
    bool optReversePolarity;
    int partitionMinVars;  // components this large or larger are given a cut set
    VariableSelection* vs;
    Partitioner* pv;
    BucketManager* bm;
    Solver s;
    vec<double> weightLit;
    OccurrenceManagerInterface* occManager;
    DynamicOccurrenceManager* store;  // occManager, as its concrete type

private:
    vec<bool> markedVar;  // scratch of computeNbModel, all false between calls
    vec<Lit> outerAssums; // scratch of computeNbModel: the assumptions outside the set
    vec<int> noPriority;  // the empty priority list of the outermost call
    vec<int> touchedScratch;  // touched clauses of a component, listed from its clause set
    vec<T> litCount;      // weightLit as counts, per literal code
    vec<T> varCount;      // getWeightVar, per variable
    unsigned countPrecision = 0;  // float precision litCount and varCount were made with
    T unitFreeFactor;             // scratch of mulWeightUnitFree, made under countPrecision
    bool optPhaseModel = false;  // try the saved phases as a model before each search
    const StopSignal* stopRequested = nullptr;  // see OptionManager
    ProgressMeter* progress = nullptr;                          // see OptionManager
    // Reports for the whole count when the model counter serves a projected
    // counter; otherwise it reports its own figures.
    std::function<void()> progressReport;

    // Scratch of one depth of the recursion, reused by every call at that
    // depth so that a node allocates nothing once the depths were visited.
    struct Frame {
        ListPool<int> components;  // the split of the call at this depth
        ListPool<int> touched;     // per component: its touched clauses, for its cache key
        vec<uint64_t> sets;        // per component, when the split made them: its variable and clause sets
        vec<int> present;          // variables of those components
        vec<int> priority;         // the caller's priority variables inside one component
        vec<Lit> units;            // output of the call at this depth: literals it fixed
        vec<int> freeVar;          // output of the call at this depth: variables it left free
        // The decision order of the first branch's search, for the second
        // branch, which searches the same component (Solver::recordDecisionOrder).
        vec<int> order;
        const vec<int>* orderVars = nullptr;  // the list it was recorded over
        uint64_t orderEpoch = 0;              // the solver's heapEpoch it holds for
        bool orderReady = false;              // complete, and not walked yet
        // `order` is its list sorted by decreasing activity, without ties, as
        // of orderEpoch: then it stays so for any part of that list.
        bool orderSorted = false;
        int orderRole = kOrderNone;           // set by the caller for the next call at this depth
    };
    enum { kOrderNone, kOrderRecord, kOrderReplay };
    DepthFrames<Frame> frames;

public:
    ModelCounter(vec<vec<Lit> >& cnf, vec<double>& wl, OptionManager& optList, vec<bool>& isProjectedVar)
        : s(optList.solver) {
        int maxSizeClause = 0;
        for (int i = 0; i < cnf.size(); i++)
            if (cnf[i].size() > maxSizeClause) maxSizeClause = cnf[i].size();
        init(cnf.size(), maxSizeClause, wl, optList, isProjectedVar);

        for (int i = 0; i < cnf.size(); i++) s.addClause_(cnf[i]);

        // The counters that build a model counter decide the formula first
        // (DirectCount, ProjectedModelCounter); one built on a formula
        // without a model counts 0.
        if (!s.solveWithAssumptions()) {
            unsatisfiable = true;
            return;
        }

        s.simplify();
        s.remove_satisfied = false;
        s.setNeedModel(false);
        s.heapRebuiltBeforeSolve = true;  // computeNbModel_ rebuilds it for each component

        // The manager keeps the clauses as addClause_ left them (sorted,
        // possibly shortened), not the solver's simplified database.
        occManager->initFormula(cnf);
        cache->setInfoFormula(s.nVars(), cnf.size(), occManager->getMaxSizeClause());
        setIndex.init(optCached ? store->setWords() : 0);
    }

    ~ModelCounter() {
        delete pv;
        delete bm;
        delete vs;
        delete cache;
        delete occManager;
    }

    void init(int nbClauses, int maxSizeClause, vec<double>& wl, OptionManager& optList, vec<bool>& isProjectedVar) {
        wl.copyTo(weightLit);
        s.reserveVars(wl.size() / 2);
        for (int i = 0; i < wl.size() / 2; i++) s.newVar(true, true);

        optCached = optList.optCache;
        optReversePolarity = optList.reversePolarity;
        partitionMinVars = optList.partitionMinVars;
        optPhaseModel = optList.phaseModel;
        stopRequested = optList.stopRequested;
        progress = optList.progress;
        if (optList.report) optList.printOptions();

        store = new DynamicOccurrenceManager(0, s.nVars(), 0);
        // Every reader of this store's lists asks for open literals only.
        store->keepWholeLists();
        occManager = store;
        cache = new CacheCNF<T>();
        cache->initHashTable(occManager->getNbVariable(), nbClauses, maxSizeClause);
        cache->setBudget(optList.cacheBudgetBytes, nullptr);
        vs = new VariableSelection(s, occManager, optList.varHeuristic, optList.phaseHeuristic, isProjectedVar);
        bm = new BucketManager(occManager, nbClauses, s.nVars(), maxSizeClause);

        pv = nullptr;
        if (std::strcmp(optList.partitionHeuristic, "NO") != 0) {
            pv = new MultiLevelPartition(s, store);
            pv->setReduceFormula(optList.reducePrimalGraph);
            pv->setEquivSimp(optList.equivSimplification);
            pv->setStopFlag(optList.stopRequested);
        }

        nbCallCall = 0;
        nbSplit = 0;
        nbDecisionNode = 0;
        currentTime = cpuTime();
        stampIdx = 0;
        stampVar.growTo(s.nVars(), 0);
        markedVar.growTo(s.nVars(), false);
        refreshWeightCounts();
    }

    void initAssumption(vec<Lit>& assums) {
        s.cancelUntil(0);
        assums.copyTo(s.assumptions);
    }

    // Weighted count of the formula restricted to setOfVar under the current
    // assumptions. Assumptions on variables inside the set count as units.
    T computeNbModel(vec<int>& setOfVar, bool verb) {
        if (unsatisfiable) return T(0);
        for (int i = 0; i < setOfVar.size(); i++) markedVar[setOfVar[i]] = true;
        outerAssums.clear();
        for (int i = 0; i < s.assumptions.size(); i++)
            if (!markedVar[var(s.assumptions[i])]) outerAssums.push(s.assumptions[i]);
        for (int i = 0; i < setOfVar.size(); i++) markedVar[setOfVar[i]] = false;

        refreshWeightCounts();
        occManager->preUpdate(outerAssums);
        Frame& top = frames.at(0);
        T d = computeNbModel_(0, setOfVar, noPriority);
        occManager->postUpdate(outerAssums);

        if (verb) printFinalStatsCache();

        T computeWeight = 1;
        mulWeightVars(computeWeight, top.freeVar, [this](Var v) { return vs->isProjected(v); });
        for (int i = 0; i < top.units.size(); i++)
            if (vs->isProjected(var(top.units[i]))) mulWeightLit(computeWeight, top.units[i]);
        return d * computeWeight;
    }

    // Count of setOfVar at recursion depth `depth`; the literals the call
    // fixed and the variables it left free are left in frames.at(depth).units and
    // frames.at(depth).freeVar for the caller to weigh.
    T computeNbModel_(int depth, vec<int>& setOfVar, vec<int>& priorityVar) {
        if (stopAsked(stopRequested)) throw CountInterrupted();
        if (progress != nullptr && progress->due()) reportProgress();
        nbCallCall++;
        Frame& f = frames.at(depth);
        f.units.clear();
        f.freeVar.clear();
        // Up to its first decision the search does not read the decision
        // heap, so with optPhaseModel it is built only for a search that goes
        // beyond (searchAfterPhases).
        bool tryPhases = optPhaseModel && s.decisionsFollowPhases();
        int orderRole = f.orderRole;
        f.orderRole = kOrderNone;
        bool replay =
            orderRole == kOrderReplay && f.orderReady && f.orderVars == &setOfVar && f.orderEpoch == s.heapEpoch;
        f.orderReady = false;  // a record serves the call right after it, once
        if (tryPhases) {
            if (!s.solveUpToDecisions()) return T(0);
        } else if (replay) {
            s.replayDecisionOrder(setOfVar, f.order);
            if (!s.solveWithAssumptions()) return T(0);
        } else {
            // Without ties in activity the order is known before the search:
            // it is walked, and kept for the second branch, as if recorded.
            // The caller's sorted order, when the activities have not changed
            // since it was made, gives it by dropping the other variables.
            uint64_t epoch = s.heapEpoch;
            const Frame* up = depth > 0 ? &frames.at(depth - 1) : nullptr;
            bool filtered = up != nullptr && up->orderSorted && up->orderEpoch == epoch &&
                            s.filteredDecisionOrder(setOfVar, up->order, f.order);
            f.orderSorted = filtered || s.sortedDecisionOrder(setOfVar, f.order);
            if (f.orderSorted)
                s.replayDecisionOrder(setOfVar, f.order, filtered);
            else {
                s.rebuildWithConnectedComponent(setOfVar);
                if (orderRole == kOrderRecord) s.recordDecisionOrder(f.order);
            }
            bool sat = s.solveWithAssumptions();
            f.orderReady = sat && orderRole == kOrderRecord && s.heapEpoch == epoch;
            f.orderVars = &setOfVar;
            f.orderEpoch = epoch;
            if (!sat) return T(0);
        }

        s.collectUnit(setOfVar, f.units);
        occManager->preUpdate(f.units);

        f.components.clear();
        f.touched.clear();
        f.sets.clear();
        f.present.clear();
        // The touched clauses are only needed for cache keys, and not even
        // listed when the split gives the components' sets instead: most
        // keys are then found by their sets, and the others list them from
        // the sets. Without phases to test, the split leaves phasesSatisfy
        // alone.
        ListPool<int>* touched = optCached ? &f.touched : nullptr;
        bool phasesSatisfy = true;
        int nbComponent = store->computeConnectedComponentUnderPhases(
            f.components, setOfVar, f.freeVar, f.present, touched, tryPhases ? (const char*)s.getPolarity() : nullptr,
            &phasesSatisfy, setIndex.words() > 0 ? &f.sets : nullptr);
        if (!phasesSatisfy && !searchAfterPhases(setOfVar, f, touched, nbComponent)) return T(0);
        bool withSets = f.sets.size() > 0;

        // The product of the components' counts. The first count is taken
        // as it is (1 times it is itself, in floats too, all of one
        // precision), which spares a number made only to hold 1.
        T ret;
        bool first = true;
        if (nbComponent > 1) nbSplit += nbComponent;
        for (int cp = 0; cp < nbComponent; cp++) {
            vec<int>& connected = f.components[cp];
            int cb = -1;
            const uint64_t* sets = withSets ? &f.sets[2 * setIndex.words() * cp] : nullptr;
            bool hit = optCached && searchInCache(connected, withSets ? nullptr : &f.touched[cp], sets, cb);
            PMC_STATS(if (optCached) statLookup(depth, hit);)
            if (hit) {
                if (first) ret = cache->getCacheBucket(cb).fc;
                else ret *= cache->getCacheBucket(cb).fc;
                first = false;
                continue;
            }

            stampIdx++;
            for (int i = 0; i < connected.size(); i++) stampVar[connected[i]] = stampIdx;
            vec<int>& currPriority = f.priority;
            currPriority.clear();
            for (int i = 0; i < priorityVar.size(); i++) {
                Var v = priorityVar[i];
                if (stampVar[v] == stampIdx && s.value(v) == l_Undef) currPriority.push(v);
            }

            T curr = computeDecisionNode(depth, connected, currPriority);
            if (optCached) cache->putInCache(cb, curr);
            if (sets != nullptr) setIndex.store(sets, cb, cache->generationOf(cb));
            if (first) ret = std::move(curr);
            else ret *= curr;
            first = false;
        }

        occManager->postUpdate(f.units);
        if (first) ret = 1;
        return ret;
    }

    T computeDecisionNode(int depth, vec<int>& connected, vec<int>& priorityVar) {
        if (pv != nullptr && priorityVar.size() == 0 && connected.size() >= partitionMinVars &&
            connected.size() < 5000) {
            pv->incLevelPartSave();
            vec<int> cutSet;
            pv->computePartition(connected, cutSet, priorityVar, vs->getScoringFunction());
        }

        Var v = priorityVar.size() ? vs->selectVariable(priorityVar) : vs->selectVariable(connected);
        // A priority list whose variables are all closed must not end the
        // decision while projected variables of the component are still open.
        if (v == var_Undef && priorityVar.size()) v = vs->selectVariable(connected);
        // Every projected variable of the component is fixed, but not by the
        // units the caller collected: probing or a clause learnt since then
        // assigned them. The component is satisfiable (what the solver added
        // is implied), and its single projected assignment weighs the
        // product of those literals' weights.
        if (v == var_Undef) return weightOfAssigned(connected);

        Lit l = mkLit(v, vs->selectPhase(v) ^ optReversePolarity);
        nbDecisionNode++;

        // Both branches search `connected`: the second walks the decision
        // order the first recorded, while the activities stay unchanged.
        Frame& child = frames.at(depth + 1);
        child.orderRole = kOrderRecord;
        T count = branch(depth + 1, l, connected, priorityVar);
        child.orderRole = kOrderReplay;
        count += branch(depth + 1, ~l, connected, priorityVar);
        return count;
    }

    // With the component's sets, the entry they last led to is tried first:
    // the same sets make the same key (ComponentSetIndex). The index only
    // ever holds entries whose count is stored: a hit of the cache, or a new
    // entry once its count is in. It is tagged with the entry's generation,
    // which an eviction changes: an entry evicted since is not taken.
    bool searchInCache(vec<int>& varConnected, const vec<int>* touchedClauses, const uint64_t* sets,
                       int& idxBucketSave) {
        if (sets != nullptr) {
            unsigned int generation;
            idxBucketSave = setIndex.find(sets, generation);
            if (idxBucketSave >= 0 && cache->holds(idxBucketSave, generation)) {
                cache->noteHit(idxBucketSave);
                return true;
            }
            touchedScratch.clear();
            store->touchedClausesOf(sets + setIndex.words(), touchedScratch);
            touchedClauses = &touchedScratch;
        }
        int idx = bm->collectBuckect(varConnected, *touchedClauses, cache);
        idxBucketSave = cache->bucketAlreadyExist(idx);
        if (idxBucketSave != -1) {
            cache->removeBucket(idx);
            cache->noteHit(idxBucketSave);
            if (sets != nullptr) setIndex.store(sets, idxBucketSave, cache->generationOf(idxBucketSave));
            return true;
        }
        idxBucketSave = idx;
        cache->fixBucket(idx);
        cache->pushInHashTable(idx);
        return false;
    }

    // Both values of a free variable: the sum of its two literal weights.
    T getWeightVar(Var v) { return variableWeight<T>(weightLit[2 * v], weightLit[2 * v + 1]); }
    T getWeightLit(Lit l) { return weightToCount<T>(weightLit[toInt(l)]); }

    // acc *= weight of l, acc *= weight of both values of v, from counts
    // converted once instead of at every node. A factor of exactly 1 is
    // skipped (mulWeightLit then answers false): multiplying by 1 changes
    // no integer and no float.
    bool mulWeightLit(T& acc, Lit l) {
        if (weightLit[toInt(l)] == 1.0) return false;
        assert(vs->isProjected(var(l)));
        acc *= litCount[toInt(l)];
        return true;
    }
    void mulWeightVar(T& acc, Var v) {
        assert(vs->isProjected(v));
        acc *= varCount[v];
    }

    // The converted weights depend on the float precision in force, which
    // a caller may change between runs: they are made at construction and
    // rebuilt when a count starts under another precision (computeNbModel
    // here, and the projected counter's entry). The weighing functions read
    // them as they are.
    void refreshWeightCounts() {
        unsigned precision = currentPrecision();
        if (litCount.size() == weightLit.size() && countPrecision == precision) return;
        countPrecision = precision;
        T fresh;  // a float takes the precision in force when it is made
        unitFreeFactor.swap(fresh);
        // Only projected variables are ever weighed, and a literal of
        // weight 1 never is: the other entries stay empty numbers, which
        // spares a conversion and an allocation per variable on formulas
        // with many variables and few projected ones.
        litCount.clear();
        varCount.clear();
        for (int i = 0; i < weightLit.size(); i++) {
            litCount.push();
            if (weightLit[i] != 1.0 && vs->isProjected(var(toLit(i)))) litCount.last() = getWeightLit(toLit(i));
        }
        for (int v = 0; v < weightLit.size() / 2; v++) {
            varCount.push();
            if (vs->isProjected(v)) varCount.last() = getWeightVar(v);
        }
    }
    static unsigned currentPrecision() {
        if constexpr (std::is_same<T, FloatCount>::value) return FloatCount::default_precision();
        return 0;
    }

    // acc *= the factor of the units and free variables of one decision
    // branch: the product of their weights, made first (in unitFreeFactor,
    // whose storage is reused) so that float counts round as for any other
    // factor. A factor of exactly 1 leaves acc as it is.
    void mulWeightUnitFree(T& acc, vec<Lit>& units, vec<int>& frees) {
        T& factor = unitFreeFactor;
        factor = 1;
        bool any = false;
        for (int i = 0; i < units.size(); i++)
            if (vs->isProjected(var(units[i]))) any |= mulWeightLit(factor, units[i]);
        any |= mulWeightVars(factor, frees, [this](Var v) { return vs->isProjected(v); });
        if (any) acc *= factor;
    }

    // acc *= the product of the weights of both values of the variables of
    // vars that keep selects; true when there was one. Integer products of
    // a long list (a header that declares a million variables no clause
    // uses) are not built one factor at a time, which costs a time
    // quadratic in the list: the factors 2 become one shift, and the others
    // are multiplied pairwise as a balanced tree. Integers multiply exactly
    // in any order; floats, whose multiplications have a fixed cost, keep
    // the order of the list.
    template <class Keep>
    bool mulWeightVars(T& acc, const vec<int>& vars, Keep keep) {
        if constexpr (std::is_same<T, IntegerCount>::value) {
            if (vars.size() >= kLongWeightList) return mulWeightVarsTree(acc, vars, keep);
        }
        bool any = false;
        for (int i = 0; i < vars.size(); i++)
            if (keep(vars[i])) {
                mulWeightVar(acc, vars[i]);
                any = true;
            }
        return any;
    }
    static const int kLongWeightList = 64;

    template <class Keep>
    bool mulWeightVarsTree(T& acc, const vec<int>& vars, Keep keep) {
        WeightProduct<T> product;
        bool any = false;
        for (int i = 0; i < vars.size(); i++)
            if (keep(vars[i])) {
                product.add(varCount[vars[i]]);
                any = true;
            }
        product.multiplyInto(acc);
        return any;
    }

    // Product of the weights of the true literals of the projected variables
    // of vars that the solver has assigned.
    T weightOfAssigned(vec<int>& vars) {
        T w = 1;
        for (int i = 0; i < vars.size(); i++) {
            Var x = vars[i];
            if (!vs->isProjected(x) || s.value(x) == l_Undef) continue;
            mulWeightLit(w, mkLit(x, s.value(x) == l_False));
        }
        return w;
    }

    void setProgressReport(std::function<void()> report) { progressReport = std::move(report); }
    void reportProgress() {
        if (progressReport) return progressReport();
        ProgressFigures f;
        fillProgress(f);
        progress->report(f);
    }
    void fillProgress(ProgressFigures& f) const {
        f.decisionNodes = nbDecisionNode;
        f.cacheEntries += (uint64_t)cache->nbEntries();
        f.cacheBytes += cache->bytes();
        f.cacheEvictions += cache->evictions();
    }

#ifdef PMC_SEARCH_STATS
    std::vector<uint64_t> statLookups, statHits;  // per depth of the model counter
    void statLookup(int depth, bool hit) {
        if ((int)statLookups.size() <= depth) statLookups.resize(depth + 1), statHits.resize(depth + 1);
        statLookups[depth]++;
        statHits[depth] += hit;
    }
    void printSearchStats() const {
        std::printf("c search-stats model counter cache, depth lookups hits:");
        for (size_t d = 0; d < statLookups.size(); d++)
            std::printf(" %zu:%llu/%llu", d, (unsigned long long)statLookups[d], (unsigned long long)statHits[d]);
        std::printf("\n");
    }
#else
    void printSearchStats() const {}
#endif

    void printFinalStatsCache() {
        std::printf("c\n");
        std::printf("c %s%sStatistics %s\n", colour(Colour::Bold), colour(Colour::Red), colour(Colour::Reset));
        std::printf("c %sModel Counter Information%s\n", colour(Colour::Yellow), colour(Colour::Reset));
        std::printf("c Number of recursive calls: %d\n", nbCallCall);
        std::printf("c Number of decomposable AND nodes: %d\n", nbSplit);
        std::printf("c Number of decision nodes: %u\n", nbDecisionNode);
        std::printf("c Number of cache evictions: %llu\n", (unsigned long long)cache->evictions());
        std::printf("c \n");
    }

private:
    // With optPhaseModel the search stops where it would make its first
    // decision, and the saved phases are tried as a model of the component:
    // every clause it leaves open must have an open literal that a decision
    // would make true. When they are one, a search would decide and
    // propagate its way to that same model without a conflict, so it is
    // skipped, and the units, phases and activities are those it would
    // leave. Not quite everything is: the search rearranges the watch lists
    // (so a later conflict may be analysed otherwise), and a learnt clause
    // may make it assign, and save the phase of, a variable outside the
    // component. That is why this is an option. About four searches in five
    // are skipped on the competition files, where nearly every search is
    // conflict-free.
    //
    // The phases are no model: the search runs on from the assumptions.
    // False when the component has no model, with f's units and free
    // variables cleared and the manager as the caller left it. Otherwise the
    // split stands, unless the search learnt units: then the manager takes
    // them and the split is made again.
    bool searchAfterPhases(vec<int>& setOfVar, Frame& f, ListPool<int>* touched, int& nbComponent) {
        int assigned = s.nAssigns();
        s.rebuildWithConnectedComponent(setOfVar);
        if (!s.solveWithAssumptions()) {
            occManager->postUpdate(f.units);
            f.units.clear();
            f.freeVar.clear();
            return false;
        }
        // The trail at the assumption levels only grows (through learnt
        // units), so the same size means the same units.
        if (s.nAssigns() == assigned) return true;
        occManager->postUpdate(f.units);
        s.collectUnit(setOfVar, f.units);
        occManager->preUpdate(f.units);
        f.components.clear();
        f.touched.clear();
        f.present.clear();
        nbComponent = store->computeConnectedComponent(f.components, setOfVar, f.freeVar, f.present, touched);
        return true;
    }

    // One branch of a decision: assume l, count, weigh, withdraw l.
    T branch(int depth, Lit l, vec<int>& connected, vec<int>& priorityVar) {
        s.assumptions.push(l);
        T res = computeNbModel_(depth, connected, priorityVar);
        Frame& f = frames.at(depth);
        mulWeightUnitFree(res, f.units, f.freeVar);
        s.assumptions.pop();
        s.cancelUntil(s.assumptions.size());
        return res;
    }
};

}  // namespace pmc
