#pragma once
// Incremental CDCL SAT solver embedded in each counter. Its state is public:
// the counters place assumptions, read the trail and the model, and steer the
// decision heuristic directly through these members.
#include <cstdint>

#include "mtl/Alg.h"
#include "mtl/Heap.h"
#include "mtl/Vec.h"
#include "sat/Clause.h"
#include "sat/ClauseAllocator.h"
#include "sat/SolverOptions.h"
#include "sat/SolverTypes.h"
#include "sat/Watches.h"

namespace pmc {

class Solver {
public:
    explicit Solver(const SolverOptions& options = SolverOptions());
    virtual ~Solver();

    // Compacts the clause arena (reached through checkGarbage).
    virtual void garbageCollect();

    // ---- Problem construction ----
    Var newVar(bool sign = true, bool dvar = true);
    // Room for n variables in every per-variable table, so that a loop of
    // newVar fills them without regrowing (and copying) each one.
    void reserveVars(int n);
    // Adds a problem clause at level 0; ps may be reordered and shortened.
    // False once the clause set is known to be unsatisfiable.
    bool addClause_(vec<Lit>& ps);
    bool simplify();

    // ---- Solving ----
    lbool solve_(bool rebuildHeap, int nbConflict);
    void budgetOff() { conflict_budget = propagation_budget = -1; }
    bool solveWithAssumptions() {
        budgetOff();
        return solve_(false, 0) == l_True;
    }

    // Runs the search with assumptions up to where it would make its first
    // decision, and stops there with the trail at the last assumption's
    // level. False when the search answers unsatisfiable before that point.
    bool solveUpToDecisions();
    // Every decision assigns the saved phase (no variable insists on true),
    // so that a search without conflict leaves the phases as they are.
    bool decisionsFollowPhases() const { return nbInsistTrue == 0; }

    // ---- Services for the counters ----
    void rebuildWithConnectedComponent(vec<int>& vars) {
        stampComponent(vars);
        order_heap.build(vars);
    }

    // A search without conflict pops the decision heap built over a
    // component until it is empty, and the order of those pops depends only
    // on the component's variable list and the activities. The two branches
    // of a decision search the same component: the first may record the
    // order, the second walk it instead of building and popping the heap
    // again. heapEpoch counts the events after which the order may differ:
    // a change of activity or of a decision flag, a refill or a rebuild of
    // the heap. A conflict while the second search walks the order makes the
    // heap what it would be at that point (the same build, the same pops).
    //
    // recordDecisionOrder: after the rebuild, the next search appends each
    // variable it pops to `order`. The order is complete when that search
    // answers true and heapEpoch did not move meanwhile.
    void recordDecisionOrder(vec<int>& order) {
        order.clear();
        order.capacity(order_heap.size());
        orderLog = &order;
        orderMode = kRecording;
    }
    // The order in which a search would pop the heap built over vars, when
    // no two of them share an activity: each pop then takes the largest
    // activity left, whatever the heap's layout, so the order is vars by
    // decreasing activity, and walking it (replayDecisionOrder) stands for
    // the build and the pops. False when two activities are equal, since the
    // layout then decides between them, when the list is long enough for
    // such a tie to be likely, or when recent sorts mostly met ties; order
    // is then unspecified.
    bool sortedDecisionOrder(const vec<int>& vars, vec<int>& order);
    // The same order from `wider`, the sorted order of a list that holds
    // every variable of vars, made with the same activities: wider without
    // the other variables. False when a variable of vars is not in wider.
    bool filteredDecisionOrder(const vec<int>& vars, const vec<int>& wider, vec<int>& order) {
        stampComponent(vars);
        order.clear();
        order.capacity(vars.size());
        const int* w = wider;
        int* out = order;
        int n = 0;
        for (int i = 0; i < wider.size(); i++)
            if (inTheHeap[w[i]] == stampInTheHeap && n < vars.size()) out[n++] = w[i];
        order.setSize_(n);
        return n == vars.size();
    }
    // In place of rebuildWithConnectedComponent(vars): the next search pops
    // `order`, recorded (or sorted) over the same list with the same
    // heapEpoch. stamped: vars are the last variables stamped, as
    // filteredDecisionOrder(vars, ...) leaves them, and need no new stamp.
    void replayDecisionOrder(const vec<int>& vars, const vec<int>& order, bool stamped = false) {
        if (!stamped) stampComponent(vars);
        order_heap.clear();  // as the search would leave it, having popped everything
        replayVars = &vars;
        replayOrder = order;
        replayPos = 0;
        replayEnd = order.size();
        orderMode = kReplaying;
    }
    uint64_t heapEpoch = 0;
    void collectUnit(vec<int>& setOfVar, vec<Lit>& unitsLit);
    void removeLearnt();
    void setInsistTruePolarity(Var v, bool b) {
        nbInsistTrue += (int)b - (int)insistTruePolarity[v];
        insistTruePolarity[v] = b;
    }
    void setNeedModel(bool b) { needModel = b; }
    vec<char>& getPolarity() { return polarity; }
    void analyzeLastUIP(CRef confl, vec<Lit>& out_learnt, int& out_btlevel);
    void insertClauseAndPropagate(vec<Lit>& lits);

    // ---- Derived quantities ----
    // Truth tests on the raw byte (0 true, 1 false, 2 or 3 undefined). The
    // hot loops use them instead of comparing with l_True / l_False: those
    // constants are initialised at run time, so each comparison would load
    // and test them in full.
    static bool isTrue(lbool b) { return b.raw() == 0; }
    static bool isFalse(lbool b) { return b.raw() == 1; }
    static bool isUndef(lbool b) { return (b.raw() & 2) != 0; }

    lbool value(Var x) const { return assigns[x]; }
    lbool value(Lit p) const { return assigns[var(p)] ^ sign(p); }
    int nVars() const { return vardata.size(); }
    int nAssigns() const { return trail.size(); }
    int nClauses() const { return clauses.size(); }
    int nLearnts() const { return learnts.size(); }
    int decisionLevel() const { return trail_lim.size(); }
    CRef reason(Var x) const { return vardata[x].reason; }
    int level(Var x) const { return vardata[x].level; }
    uint32_t abstractLevel(Var x) const { return 1u << (level(x) & 31); }

    // ---- Clause store operations ----
    void attachClause(CRef cr);
    void detachClause(CRef cr, bool strict = false);
    void removeClause(CRef cr, bool strict = false);
    bool locked(const Clause& c) const {
        return isTrue(value(c[0])) && reason(var(c[0])) != CRef_Undef &&
               ca.lea(reason(var(c[0]))) == &c;
    }
    bool satisfied(const Clause& c) const;
    void relocAll(ClauseAllocator& to);
    void checkGarbage() { checkGarbage(garbage_frac); }
    void checkGarbage(double gf) {
        if (static_cast<double>(ca.wasted()) > static_cast<double>(ca.size()) * gf) garbageCollect();
    }

    // ---- Search internals (public: the equivalence probing uses some) ----
    void uncheckedEnqueue(Lit p, CRef from = CRef_Undef) {
        assigns[var(p)] = lbool(!sign(p));
        vardata[var(p)] = VarData(from, decisionLevel());
        trail.push_(p);
    }
    void newDecisionLevel() { trail_lim.push(trail.size()); }
    CRef propagate();
    void analyze(CRef confl, vec<Lit>& out_learnt, int& out_btlevel);
    bool litRedundant(Lit p, uint32_t abstract_levels);
    void minimiseAndBackjump(vec<Lit>& out_learnt, int& out_btlevel);
    void cancelUntil(int lev);
    // The next decision: inline for a replay, which makes most decisions,
    // out of line from the heap.
    Lit pickBranchLit() { return orderMode == kReplaying ? nextReplayedDecision() : pickFromHeap(); }
    void rebuildOrderHeap();
    void reduceDB();
    void removeSatisfied(vec<CRef>& cs);
    lbool search(int nof_conflicts);
    void insertVarOrder(Var x) {
        if (!order_heap.inHeap(x) && decision[x] && inTheHeap[x] == stampInTheHeap) order_heap.insert(x);
    }
    void setDecisionVar(Var v, bool b) {
        decision[v] = b;
        heapEpoch++;
        insertVarOrder(v);
    }
    void varBumpActivity(Var v) {
        heapEpoch++;
        bumpActivity(v, var_inc);
    }
    // Bumps every variable from `from` up to, not including, `to`.
    void varBumpActivities(Var from, Var to) {
        heapEpoch++;
        for (Var v = from; v < to; v++) bumpActivity(v, var_inc);
    }
    // The bump without counting the change in heapEpoch: for callers that
    // counted it once for all their bumps.
    void bumpActivity(Var v, double inc) {
        scoreActivity[v] += 1;
        if ((activity[v] += inc) > 1e100) rescaleActivities();
        if (order_heap.inHeap(v)) order_heap.decrease(v);
    }
    // Rare, and kept out of line so that the bump above inlines.
    __attribute__((noinline, cold)) void rescaleActivities() {
        for (int i = 0; i < nVars(); i++) activity[i] *= 1e-100;
        var_inc *= 1e-100;
    }
    void varDecayActivity() { var_inc *= (1 / var_decay); }
    void claDecayActivity() { cla_inc *= (1 / clause_decay); }
    void claBumpActivity(Clause& c) {
        if ((c.activity() += cla_inc) > 1e20) {
            for (int i = 0; i < learnts.size(); i++) ca[learnts[i]].activity() *= 1e-20;
            cla_inc *= 1e-20;
        }
    }
    bool withinBudget() const {
        return (conflict_budget < 0 || conflicts < static_cast<uint64_t>(conflict_budget)) &&
               (propagation_budget < 0 || propagations < static_cast<uint64_t>(propagation_budget));
    }

    static double luby(double y, int x);
    static double drand(double& seed) {
        seed *= 1389796;
        int q = static_cast<int>(seed / 2147483647);
        seed -= static_cast<double>(q) * 2147483647;
        return seed / 2147483647;
    }

    // ---- Helper types ----
    struct VarData {
        CRef reason;
        int level;
        VarData() : reason(CRef_Undef), level(0) {}
        VarData(CRef r, int l) : reason(r), level(l) {}
    };
    struct WatcherDeleted {
        const ClauseAllocator& ca;
        explicit WatcherDeleted(const ClauseAllocator& c) : ca(c) {}
        bool operator()(const Watcher& w) const { return ca[w.cref].mark() == 1; }
    };
    struct VarOrderLt {
        const vec<double>& activity;
        bool operator()(Var x, Var y) const { return activity[x] > activity[y]; }
        explicit VarOrderLt(const vec<double>& act) : activity(act) {}
    };

    // ---- State (declaration order of the design) ----
    vec<lbool> model;  // after a satisfiable solve with needModel: one value per variable

    double var_decay;
    double clause_decay;
    double random_var_freq;  // stored, never consulted
    double random_seed;
    bool luby_restart;
    int ccmin_mode;    // 0 none, 1 basic, 2 deep
    int phase_saving;  // 0 none, 1 deepest level only, 2 full
    bool rnd_init_act;
    double garbage_frac;
    int restart_first;
    double restart_inc;
    double learntsize_factor;
    double learntsize_inc;
    int learntsize_adjust_start_confl;
    double learntsize_adjust_inc;

    uint64_t solves, propagations, conflicts;
    uint64_t clauses_literals, learnts_literals;

    bool ok;
    vec<CRef> clauses;
    vec<CRef> learnts;
    vec<double> scoreActivity;  // bumps per variable, never decayed
    double cla_inc;
    vec<double> activity;
    double var_inc;
    OccLists<Lit, vec<Watcher>, WatcherDeleted> watches;
    vec<lbool> assigns;
    vec<char> polarity;  // saved phase; 1 = decide the negative literal
    vec<char> decision;
    vec<Lit> trail;
    vec<int> trail_lim;
    vec<VarData> vardata;
    int qhead;
    int simpDB_assigns;
    int64_t simpDB_props;
    vec<Lit> assumptions;  // one per decision level from level 1
    Heap<VarOrderLt> order_heap;
    bool remove_satisfied;
    ClauseAllocator ca;

    vec<char> seen;
    vec<Lit> analyze_stack;
    vec<Lit> analyze_toclear;

    double max_learnts;
    double learntsize_adjust_confl;
    int learntsize_adjust_cnt;

    int64_t conflict_budget;
    int64_t propagation_budget;

    vec<bool> insistTruePolarity;
    int nbInsistTrue = 0;  // variables whose insistTruePolarity is set
    bool needModel;
    vec<unsigned> inTheHeap;  // stamp of the last component holding the variable
    unsigned stampInTheHeap;  // only variables with this stamp may be decided (0: all, before any component)
    // A stamp no variable carries yet. Stamps are counted per node of the
    // counters, so they wrap on very long runs: then every old stamp is
    // cleared, lest a variable of a long-gone component become a candidate.
    void newHeapStamp() {
        if (++stampInTheHeap == 0) {
            for (int i = 0; i < inTheHeap.size(); i++) inTheHeap[i] = 0;
            stampInTheHeap = 1;
        }
    }
    // Set by a caller that rebuilds the decision heap before every solve
    // (rebuildWithConnectedComponent): backtracking outside a search then
    // leaves the heap alone, since nothing reads it before that rebuild.
    bool heapRebuiltBeforeSolve;
    bool searching;  // inside solve_'s search loop

private:
    enum OrderMode : char { kNoOrder, kRecording, kReplaying };
    OrderMode orderMode = kNoOrder;
    vec<int>* orderLog = nullptr;          // recording: where the search's pops go
    const vec<int>* replayVars = nullptr;  // replaying: the component the order was recorded over
    const int* replayOrder = nullptr;
    int replayPos = 0, replayEnd = 0;
    struct RankedVar {
        double activity;
        Var v;
    };
    vec<RankedVar> ranked;  // scratch of sortedDecisionOrder
    int sortScore = 0;      // successes minus failures of the recent sorts, within bounds
    unsigned sortSkips = 0;
    bool sortWithoutTies(const vec<int>& vars, vec<int>& order);
    void stopKeepingOrder();
    // Only the variables of vars may be decided from now on.
    void stampComponent(const vec<int>& vars) {
        newHeapStamp();
        for (int i = 0; i < vars.size(); i++) inTheHeap[vars[i]] = stampInTheHeap;
    }
    // pickBranchLit passes over x: no variable, assigned, not a decision
    // variable, or outside the current component.
    bool notDecidable(Var x) const {
        return x == var_Undef || !isUndef(value(x)) || !decision[x] || inTheHeap[x] != stampInTheHeap;
    }
    Lit decisionLit(Var v) const { return insistTruePolarity[v] ? mkLit(v, false) : mkLit(v, polarity[v] != 0); }
    Lit pickFromHeap();  // pickBranchLit otherwise
    // pickBranchLit while replaying: the next variable of the order that may
    // be decided, or lit_Undef at its end.
    Lit nextReplayedDecision() {
        for (;;) {
            if (replayPos == replayEnd) return lit_Undef;
            Var next = replayOrder[replayPos++];
            if (!notDecidable(next)) return decisionLit(next);
        }
    }

    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;
};

// Learnt-clause order of reduceDB: long clauses by increasing activity first,
// binary clauses last.
struct reduceDB_lt {
    ClauseAllocator& ca;
    explicit reduceDB_lt(ClauseAllocator& ca_) : ca(ca_) {}
    bool operator()(CRef x, CRef y) {
        return ca[x].size() > 2 && (ca[y].size() == 2 || ca[x].activity() < ca[y].activity());
    }
};

}  // namespace pmc
