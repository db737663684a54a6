#include "sat/Solver.h"

#include <algorithm>
#include <cmath>

#include "mtl/Sort.h"
#include "options/Options.h"

namespace pmc {

// ---- Options of category "CORE", read by the command line into SolverOptions ----

static const char* kCore = "CORE";

DoubleOption opt_var_decay("var-decay", "The variable activity decay factor", kCore, 0.95,
                           DoubleRange(0, false, 1, false));
DoubleOption opt_clause_decay("cla-decay", "The clause activity decay factor", kCore, 0.999,
                              DoubleRange(0, false, 1, false));
DoubleOption opt_random_var_freq("rnd-freq",
                                 "The frequency with which the decision heuristic tries to choose a random variable",
                                 kCore, 0, DoubleRange(0, true, 1, true));
DoubleOption opt_random_seed("rnd-seed", "Used by the random variable selection", kCore, 91648253,
                             DoubleRange(0, false, HUGE_VAL, false));
IntOption opt_ccmin_mode("ccmin-mode", "Controls conflict clause minimization (0=none, 1=basic, 2=deep)", kCore, 2,
                         IntRange(0, 2));
IntOption opt_phase_saving("phase-saving", "Controls the level of phase saving (0=none, 1=limited, 2=full)", kCore,
                           2, IntRange(0, 2));
BoolOption opt_rnd_init_act("rnd-init", "Randomize the initial activity", kCore, false);
BoolOption opt_luby_restart("luby", "Use the Luby restart sequence", kCore, true);
IntOption opt_restart_first("rfirst", "The base restart interval", kCore, 100, IntRange(1, INT32_MAX));
DoubleOption opt_restart_inc("rinc", "Restart interval increase factor", kCore, 2,
                             DoubleRange(1, false, HUGE_VAL, false));
DoubleOption opt_garbage_frac("gc-frac",
                              "The fraction of wasted memory allowed before a garbage collection is triggered", kCore,
                              0.20, DoubleRange(0, false, HUGE_VAL, false));

SolverOptions solverOptionsFromCommandLine() {
    SolverOptions o;
    o.varDecay = opt_var_decay;
    o.clauseDecay = opt_clause_decay;
    o.randomVarFreq = opt_random_var_freq;
    o.randomSeed = opt_random_seed;
    o.ccminMode = opt_ccmin_mode;
    o.phaseSaving = opt_phase_saving;
    o.rndInitAct = opt_rnd_init_act;
    o.lubyRestart = opt_luby_restart;
    o.restartFirst = opt_restart_first;
    o.restartInc = opt_restart_inc;
    o.garbageFrac = opt_garbage_frac;
    return o;
}

// ---- Construction ----

Solver::Solver(const SolverOptions& o)
    : var_decay(o.varDecay),
      clause_decay(o.clauseDecay),
      random_var_freq(o.randomVarFreq),
      random_seed(o.randomSeed),
      luby_restart(o.lubyRestart),
      ccmin_mode(o.ccminMode),
      phase_saving(o.phaseSaving),
      rnd_init_act(o.rndInitAct),
      garbage_frac(o.garbageFrac),
      restart_first(o.restartFirst),
      restart_inc(o.restartInc),
      learntsize_factor(1.0 / 3.0),
      learntsize_inc(1.1),
      learntsize_adjust_start_confl(100),
      learntsize_adjust_inc(1.5),
      solves(0),
      propagations(0),
      conflicts(0),
      clauses_literals(0),
      learnts_literals(0),
      ok(true),
      cla_inc(1),
      var_inc(1),
      watches(WatcherDeleted(ca)),
      qhead(0),
      simpDB_assigns(-1),
      simpDB_props(0),
      order_heap(VarOrderLt(activity)),
      remove_satisfied(true),
      ca(1024 * 1024),
      max_learnts(0),
      learntsize_adjust_confl(0),
      learntsize_adjust_cnt(0),
      conflict_budget(-1),
      propagation_budget(-1),
      needModel(false),
      stampInTheHeap(0),
      heapRebuiltBeforeSolve(false),
      searching(false) {}

Solver::~Solver() {}

void Solver::reserveVars(int n) {
    watches.reserve(2 * n);
    assigns.capacity(n);
    vardata.capacity(n);
    scoreActivity.capacity(n);
    activity.capacity(n);
    seen.capacity(n);
    polarity.capacity(n);
    decision.capacity(n);
    trail.capacity(n);
    inTheHeap.capacity(n);
    insistTruePolarity.capacity(n);
}

Var Solver::newVar(bool sign, bool dvar) {
    int v = nVars();
    watches.init(mkLit(v, false));
    watches.init(mkLit(v, true));
    assigns.push(l_Undef);
    vardata.push(VarData(CRef_Undef, 0));
    scoreActivity.push(0);
    activity.push(rnd_init_act ? drand(random_seed) * 0.00001 : 0);
    seen.push(0);
    polarity.push(sign);
    decision.push(0);
    trail.capacity(v + 1);
    inTheHeap.push(0);
    insistTruePolarity.push(false);
    setDecisionVar(v, dvar);
    return v;
}

bool Solver::addClause_(vec<Lit>& ps) {
    if (!ok) return false;

    // Sorting puts duplicates and complementary literals side by side.
    sort(ps);
    Lit p = lit_Undef;
    int i, j;
    for (i = j = 0; i < ps.size(); i++) {
        if (value(ps[i]) == l_True || ps[i] == ~p) return true;
        if (value(ps[i]) != l_False && ps[i] != p) ps[j++] = p = ps[i];
    }
    ps.shrink(i - j);

    if (ps.size() == 0) return ok = false;
    if (ps.size() == 1) {
        uncheckedEnqueue(ps[0]);
        return ok = (propagate() == CRef_Undef);
    }
    CRef cr = ca.alloc(ps, false);
    clauses.push(cr);
    attachClause(cr);
    return true;
}

// ---- Clause store ----

void Solver::attachClause(CRef cr) {
    Clause& c = ca[cr];
    c.attached(true);
    watches[~c[0]].push(Watcher(cr, c[1]));
    watches[~c[1]].push(Watcher(cr, c[0]));
    if (c.learnt()) learnts_literals += c.size();
    else clauses_literals += c.size();
}

void Solver::detachClause(CRef cr, bool strict) {
    const Clause& c = ca[cr];
    if (strict) {
        remove(watches[~c[0]], Watcher(cr, c[1]));
        remove(watches[~c[1]], Watcher(cr, c[0]));
    } else {
        watches.smudge(~c[0]);
        watches.smudge(~c[1]);
    }
}

void Solver::removeClause(CRef cr, bool strict) {
    Clause& c = ca[cr];
    c.attached(false);
    detachClause(cr, strict);
    if (c.learnt()) learnts_literals -= c.size();
    else clauses_literals -= c.size();
    // No reason may point at freed words.
    if (locked(c)) vardata[var(c[0])].reason = CRef_Undef;
    c.mark(1);
    ca.free(cr);
}

bool Solver::satisfied(const Clause& c) const {
    for (int i = 0; i < c.size(); i++)
        if (isTrue(value(c[i]))) return true;
    return false;
}

void Solver::relocAll(ClauseAllocator& to) {
    watches.cleanAll();

    // Watchers first: their order fixes the layout of the new arena.
    for (int v = 0; v < nVars(); v++)
        for (int s = 0; s < 2; s++) {
            vec<Watcher>& ws = watches[mkLit(v, s)];
            for (int j = 0; j < ws.size(); j++) ca.reloc(ws[j].cref, to);
        }

    // Reasons of assigned variables.
    for (int i = 0; i < trail.size(); i++) {
        Var v = var(trail[i]);
        if (reason(v) != CRef_Undef && (ca[reason(v)].reloced() || locked(ca[reason(v)])))
            ca.reloc(vardata[v].reason, to);
    }

    for (int i = 0; i < learnts.size(); i++) ca.reloc(learnts[i], to);
    for (int i = 0; i < clauses.size(); i++) ca.reloc(clauses[i], to);
}

void Solver::garbageCollect() {
    // Reserve about the live words; the growth rule rounds up.
    ClauseAllocator to(ca.size() - ca.wasted());
    relocAll(to);
    to.moveTo(ca);
}

// ---- Propagation ----

CRef Solver::propagate() {
    CRef confl = CRef_Undef;
    int num_props = 0;
    watches.cleanAll();

    while (qhead < trail.size()) {
        Lit p = trail[qhead++];  // the clauses watching ~p must be visited
        vec<Watcher>& ws = watches[p];
        Watcher* i = static_cast<Watcher*>(ws);
        Watcher* j = i;
        Watcher* end = i + ws.size();
        num_props++;

        while (i != end) {
            // Satisfied through the blocker: no need to look at the clause.
            Lit blocker = i->blocker;
            if (isTrue(value(blocker))) {
                *j++ = *i++;
                continue;
            }

            CRef cr = i->cref;
            Clause& c = ca[cr];
            Lit false_lit = ~p;
            if (c[0] == false_lit) {
                c[0] = c[1];
                c[1] = false_lit;
            }
            i++;

            Lit first = c[0];
            Watcher w(cr, first);
            if (first != blocker && isTrue(value(first))) {
                *j++ = w;
                continue;
            }

            // Look for another literal to watch.
            int sz = c.size();
            for (int k = 2; k < sz; k++)
                if (!isFalse(value(c[k]))) {
                    c[1] = c[k];
                    c[k] = false_lit;
                    watches[~c[1]].push(w);
                    goto NextClause;
                }

            // The clause is unit or conflicting.
            *j++ = w;
            if (isFalse(value(first))) {
                confl = cr;
                qhead = trail.size();
                while (i < end) *j++ = *i++;
            } else {
                uncheckedEnqueue(first, cr);
            }
        NextClause:;
        }
        ws.shrink(static_cast<int>(i - j));
    }
    propagations += num_props;
    simpDB_props -= num_props;
    return confl;
}

// ---- Conflict analysis ----

void Solver::analyze(CRef confl, vec<Lit>& out_learnt, int& out_btlevel) {
    heapEpoch++;  // activities change
    int pathC = 0;
    Lit p = lit_Undef;
    out_learnt.push();  // room for the asserting literal
    int index = trail.size() - 1;

    do {
        Clause& c = ca[confl];
        if (c.learnt()) claBumpActivity(c);
        for (int j = (p == lit_Undef) ? 0 : 1; j < c.size(); j++) {
            Lit q = c[j];
            if (!seen[var(q)] && level(var(q)) > 0) {
                bumpActivity(var(q), var_inc);
                seen[var(q)] = 1;
                if (level(var(q)) >= decisionLevel()) pathC++;
                else out_learnt.push(q);
            }
        }
        // Next marked literal backwards on the trail.
        while (!seen[var(trail[index--])]) {}
        p = trail[index + 1];
        confl = reason(var(p));
        seen[var(p)] = 0;
        pathC--;
    } while (pathC > 0);
    out_learnt[0] = ~p;
    minimiseAndBackjump(out_learnt, out_btlevel);
}

// Shared end of both analyses: minimise out_learnt[1..] by ccmin_mode
// (literal 0 and the order of the kept literals stay), move the literal of the
// highest level to position 1 and return that level, clear the marks.
void Solver::minimiseAndBackjump(vec<Lit>& out_learnt, int& out_btlevel) {
    // Minimisation.
    int i, j;
    out_learnt.copyTo(analyze_toclear);
    if (ccmin_mode == 2) {
        uint32_t abstract_level = 0;
        for (i = 1; i < out_learnt.size(); i++) abstract_level |= abstractLevel(var(out_learnt[i]));
        for (i = j = 1; i < out_learnt.size(); i++)
            if (reason(var(out_learnt[i])) == CRef_Undef || !litRedundant(out_learnt[i], abstract_level))
                out_learnt[j++] = out_learnt[i];
    } else if (ccmin_mode == 1) {
        for (i = j = 1; i < out_learnt.size(); i++) {
            Var x = var(out_learnt[i]);
            if (reason(x) == CRef_Undef) {
                out_learnt[j++] = out_learnt[i];
            } else {
                const Clause& c = ca[reason(x)];
                for (int k = 1; k < c.size(); k++)
                    if (!seen[var(c[k])] && level(var(c[k])) > 0) {
                        out_learnt[j++] = out_learnt[i];
                        break;
                    }
            }
        }
    } else {
        i = j = out_learnt.size();
    }
    out_learnt.shrink(i - j);

    // Backjump level: the highest level among the other literals, moved to
    // position 1 so that it is watched.
    if (out_learnt.size() == 1) {
        out_btlevel = 0;
    } else {
        int max_i = 1;
        for (int k = 2; k < out_learnt.size(); k++)
            if (level(var(out_learnt[k])) > level(var(out_learnt[max_i]))) max_i = k;
        Lit tmp = out_learnt[max_i];
        out_learnt[max_i] = out_learnt[1];
        out_learnt[1] = tmp;
        out_btlevel = level(var(tmp));
    }

    for (int k = 0; k < analyze_toclear.size(); k++) seen[var(analyze_toclear[k])] = 0;
}

bool Solver::litRedundant(Lit p, uint32_t abstract_levels) {
    analyze_stack.clear();
    analyze_stack.push(p);
    int top = analyze_toclear.size();
    while (analyze_stack.size() > 0) {
        const Clause& c = ca[reason(var(analyze_stack.last()))];
        analyze_stack.pop();
        for (int i = 1; i < c.size(); i++) {
            Lit q = c[i];
            if (!seen[var(q)] && level(var(q)) > 0) {
                if (reason(var(q)) != CRef_Undef && (abstractLevel(var(q)) & abstract_levels) != 0) {
                    seen[var(q)] = 1;
                    analyze_stack.push(q);
                    analyze_toclear.push(q);
                } else {
                    for (int j = top; j < analyze_toclear.size(); j++) seen[var(analyze_toclear[j])] = 0;
                    analyze_toclear.shrink(analyze_toclear.size() - top);
                    return false;
                }
            }
        }
    }
    return true;
}

void Solver::analyzeLastUIP(CRef confl, vec<Lit>& out_learnt, int& out_btlevel) {
    heapEpoch++;  // activities change
    Lit p = lit_Undef;
    out_learnt.push();  // room for the negated decision
    int index = trail.size() - 1;

    for (;;) {
        Clause& c = ca[confl];
        if (c.learnt()) claBumpActivity(c);
        for (int j = (p == lit_Undef) ? 0 : 1; j < c.size(); j++) {
            Lit q = c[j];
            if (!seen[var(q)] && level(var(q)) > 0) {
                bumpActivity(var(q), var_inc);
                seen[var(q)] = 1;
                if (level(var(q)) < decisionLevel()) out_learnt.push(q);
            }
        }
        // Walk back to the previous marked literal; stop at the decision.
        while (!seen[var(trail[index--])]) {}
        p = trail[index + 1];
        confl = reason(var(p));
        seen[var(p)] = 0;
        if (confl == CRef_Undef) break;
    }
    out_learnt[0] = ~p;
    minimiseAndBackjump(out_learnt, out_btlevel);
}

// ---- Backtracking and decisions ----

void Solver::cancelUntil(int lev) {
    if (decisionLevel() <= lev) return;
    bool refillHeap = searching || !heapRebuiltBeforeSolve;
    if (refillHeap) heapEpoch++;
    for (int c = trail.size() - 1; c >= trail_lim[lev]; c--) {
        Var x = var(trail[c]);
        assigns[x] = lbool(static_cast<uint8_t>(2));  // l_Undef, as a compile-time constant
        if (phase_saving > 1 || (phase_saving == 1 && c > trail_lim.last())) polarity[x] = sign(trail[c]);
        if (refillHeap) insertVarOrder(x);
    }
    qhead = trail_lim[lev];
    trail.shrink(trail.size() - trail_lim[lev]);
    trail_lim.shrink(trail_lim.size() - lev);
}

Lit Solver::pickFromHeap() {
    Var next = var_Undef;
    if (orderMode == kNoOrder) {
        while (notDecidable(next)) {
            if (order_heap.empty()) return lit_Undef;
            next = order_heap.removeMin();
        }
    } else {
        // Recording: until a conflict or a rebuild ends it, the heap only
        // shrinks, so the pops fit in the room made for the whole heap.
        while (notDecidable(next)) {
            if (order_heap.empty()) return lit_Undef;
            next = order_heap.removeMin();
            orderLog->push_(next);
        }
    }
    return decisionLit(next);
}

// Longer lists get the heap: their sort costs as much as the pops, and the
// more variables, the likelier two of them share an activity.
static const int kSortedOrderMaxVars = 128;
static const int kInsertionSortMaxVars = 32;

// Where ties are the rule (few conflicts leave many activities equal, at 0
// above all), most sorts fail after part of the work. The recent attempts'
// outcomes keep a score: while failures lead, only one call in
// kRetryPeriod tries, to notice when sorting pays again.
static const int kSortScoreLimit = 16;
static const unsigned kRetryPeriod = 16;

bool Solver::sortedDecisionOrder(const vec<int>& vars, vec<int>& order) {
    int n = vars.size();
    if (n > kSortedOrderMaxVars) return false;
    if (sortScore < 0 && ++sortSkips % kRetryPeriod != 0) return false;
    bool sorted = sortWithoutTies(vars, order);
    if (sorted && sortScore < kSortScoreLimit) sortScore++;
    if (!sorted && sortScore > -kSortScoreLimit) sortScore--;
    return sorted;
}

bool Solver::sortWithoutTies(const vec<int>& vars, vec<int>& order) {
    int n = vars.size();
    if (ranked.size() < n) ranked.growTo(n);
    RankedVar* r = ranked;
    if (n <= kInsertionSortMaxVars) {
        // Most components are this short: an insertion sort, which gives up
        // at the first tie it meets.
        const double* act = activity;
        for (int i = 0; i < n; i++) {
            RankedVar x{act[vars[i]], vars[i]};
            int k = i;
            while (k > 0 && r[k - 1].activity < x.activity) {
                r[k] = r[k - 1];
                k--;
            }
            if (k > 0 && r[k - 1].activity == x.activity) return false;
            r[k] = x;
        }
    } else {
        for (int i = 0; i < n; i++) r[i] = RankedVar{activity[vars[i]], vars[i]};
        std::sort(r, r + n, [](const RankedVar& a, const RankedVar& b) { return a.activity > b.activity; });
        for (int i = 1; i < n; i++)
            if (r[i].activity == r[i - 1].activity) return false;
    }
    order.clear();
    order.capacity(n);
    for (int i = 0; i < n; i++) order.push_(r[i].v);
    return true;
}

// A fresh stamp that no variable carries leaves the search nothing to
// decide: it establishes the assumptions, propagates, learns from what
// conflicts, and where it would decide it finds no candidate and answers
// true, with the trail at the last assumption's level. The heap is emptied
// so that no stale entry is picked; the next rebuildWithConnectedComponent
// refills it.
bool Solver::solveUpToDecisions() {
    newHeapStamp();
    order_heap.clear();
    budgetOff();
    return solve_(false, 0) == l_True;
}

// Ends a recording (its order no longer counts) or a replay. A replay
// leaves the heap it stands for: built over the same list, with as many
// pops as the replay made.
void Solver::stopKeepingOrder() {
    bool replaying = orderMode == kReplaying;
    orderMode = kNoOrder;
    if (!replaying) return;
    order_heap.build(*replayVars);
    for (int i = 0; i < replayPos; i++) order_heap.removeMin();
}

void Solver::rebuildOrderHeap() {
    orderMode = kNoOrder;  // the rebuild replaces whatever the heap would hold
    heapEpoch++;
    vec<int> vs;
    for (Var v = 0; v < nVars(); v++)
        if (decision[v] && value(v) == l_Undef && inTheHeap[v] == stampInTheHeap) vs.push(v);
    order_heap.build(vs);
}

// ---- Clause database ----

void Solver::reduceDB() {
    int i, j;
    double extra_lim = cla_inc / learnts.size();  // also drop clauses below this activity
    sort(learnts, reduceDB_lt(ca));
    for (i = j = 0; i < learnts.size(); i++) {
        Clause& c = ca[learnts[i]];
        if (c.size() > 2 && !locked(c) && (i < learnts.size() / 2 || c.activity() < extra_lim))
            removeClause(learnts[i]);
        else
            learnts[j++] = learnts[i];
    }
    learnts.shrink(i - j);
    checkGarbage();
}

void Solver::removeSatisfied(vec<CRef>& cs) {
    int i, j;
    for (i = j = 0; i < cs.size(); i++) {
        if (satisfied(ca[cs[i]])) removeClause(cs[i]);
        else cs[j++] = cs[i];
    }
    cs.shrink(i - j);
}

bool Solver::simplify() {
    if (!ok || propagate() != CRef_Undef) return ok = false;
    if (nAssigns() == simpDB_assigns || simpDB_props > 0) return true;

    removeSatisfied(learnts);
    if (remove_satisfied) removeSatisfied(clauses);
    checkGarbage();
    rebuildOrderHeap();

    simpDB_assigns = nAssigns();
    simpDB_props = static_cast<int64_t>(clauses_literals + learnts_literals);
    return true;
}

// ---- Search ----

lbool Solver::search(int nof_conflicts) {
    int conflictC = 0;
    vec<Lit> learnt_clause;
    int backtrack_level;

    for (;;) {
        CRef confl = propagate();
        if (confl != CRef_Undef) {
            if (orderMode != kNoOrder) stopKeepingOrder();  // the analysis bumps, backtracking refills
            conflicts++;
            conflictC++;
            if (decisionLevel() == 0) {
                ok = false;
                return l_False;
            }

            learnt_clause.clear();
            analyze(confl, learnt_clause, backtrack_level);
            cancelUntil(backtrack_level);

            if (learnt_clause.size() == 1) {
                uncheckedEnqueue(learnt_clause[0]);
            } else {
                CRef cr = ca.alloc(learnt_clause, true);
                learnts.push(cr);
                attachClause(cr);
                claBumpActivity(ca[cr]);
                uncheckedEnqueue(learnt_clause[0], cr);
            }

            varDecayActivity();
            claDecayActivity();

            if (--learntsize_adjust_cnt == 0) {
                learntsize_adjust_confl *= learntsize_adjust_inc;
                learntsize_adjust_cnt = static_cast<int>(learntsize_adjust_confl);
                max_learnts *= learntsize_inc;
            }
        } else {
            // Restarts never undo the assumption levels.
            if (nof_conflicts >= 0 && decisionLevel() > assumptions.size() &&
                (conflictC >= nof_conflicts || !withinBudget())) {
                cancelUntil(assumptions.size());
                return l_Undef;
            }

            if (decisionLevel() == 0 && !simplify()) return l_False;

            Lit next = lit_Undef;
            while (decisionLevel() < assumptions.size()) {
                Lit p = assumptions[decisionLevel()];
                if (value(p) == l_True) {
                    newDecisionLevel();  // already true: an empty level keeps the numbering
                } else if (value(p) == l_False) {
                    return l_False;  // no final conflict is computed
                } else {
                    next = p;
                    break;
                }
            }

            if (next == lit_Undef) {
                if (static_cast<double>(learnts.size() - nAssigns()) >= max_learnts) reduceDB();
                next = pickBranchLit();
                if (next == lit_Undef) return l_True;  // every eligible variable has a value
            }

            newDecisionLevel();
            uncheckedEnqueue(next);
        }
    }
}

double Solver::luby(double y, int x) {
    // The subsequence that holds x, and x's position in it.
    int size, seq;
    for (size = 1, seq = 0; size < x + 1; seq++, size = 2 * size + 1) {}
    while (size - 1 != x) {
        size = (size - 1) >> 1;
        seq--;
        x = x % size;
    }
    return std::pow(y, seq);
}

lbool Solver::solve_(bool rebuildHeap, int nbConflict) {
    model.clear();
    if (!ok) return l_False;
    if (rebuildHeap) rebuildOrderHeap();

    solves++;
    if (solves == 1) max_learnts = nClauses() * learntsize_factor;

    learntsize_adjust_confl = learntsize_adjust_start_confl;
    learntsize_adjust_cnt = static_cast<int>(learntsize_adjust_confl);

    uint64_t start = conflicts;
    int curr_restarts = 0;
    lbool status = l_Undef;
    searching = true;
    while (nbConflict == 0 || conflicts - start < static_cast<uint64_t>(nbConflict)) {
        double rest_base = luby_restart ? luby(restart_inc, curr_restarts) : std::pow(restart_inc, curr_restarts);
        status = search(nbConflict != 0 ? nbConflict : static_cast<int>(rest_base * restart_first));
        if (withinBudget()) {
            curr_restarts++;
            if (status == l_Undef) continue;
        }
        if (needModel && status == l_True) {
            model.growTo(nVars());
            for (int i = 0; i < nVars(); i++) model[i] = value(i);
        }
        break;
    }
    searching = false;
    // A replay that answered true popped the whole order, and the heap is
    // empty as it would be; any other answer leaves the heap with what the
    // pops left.
    if (orderMode == kReplaying && status == l_True) orderMode = kNoOrder;
    stopKeepingOrder();

    if (decisionLevel() > assumptions.size()) cancelUntil(assumptions.size());
    return status;
}

// ---- Services for the counters ----

// Runs at every node of the counter, where whether a variable is assigned
// follows no pattern: every variable is written, and the count moves past
// it only when it is assigned, so that no branch depends on the values.
void Solver::collectUnit(vec<int>& setOfVar, vec<Lit>& unitsLit) {
    unitsLit.clear();
    unitsLit.capacity(setOfVar.size());
    const int* vars = setOfVar;
    const lbool* vals = assigns;
    Lit* out = unitsLit;
    int n = 0;
    for (int i = 0; i < setOfVar.size(); i++) {
        Var v = vars[i];
        unsigned b = vals[v].raw();  // 0 true, 1 false, 2 or 3 unassigned
        out[n] = mkLit(v, b & 1);
        n += (b >> 1 & 1) ^ 1;
    }
    unitsLit.setSize_(n);
}

void Solver::removeLearnt() {
    int i, j;
    for (i = j = 0; i < learnts.size(); i++) {
        if (locked(ca[learnts[i]])) learnts[j++] = learnts[i];
        else removeClause(learnts[i], true);
    }
    learnts.shrink(i - j);
    checkGarbage();
}

void Solver::insertClauseAndPropagate(vec<Lit>& lits) {
    if (lits.size() < 2) {
        cancelUntil(0);
        uncheckedEnqueue(lits[0]);
    } else {
        int max_i = 1;
        for (int k = 2; k < lits.size(); k++)
            if (level(var(lits[k])) > level(var(lits[max_i]))) max_i = k;
        Lit tmp = lits[max_i];
        lits[max_i] = lits[1];
        lits[1] = tmp;
        cancelUntil(level(var(lits[1])));
        CRef cr = ca.alloc(lits, true);
        learnts.push(cr);
        attachClause(cr);
        uncheckedEnqueue(lits[0], cr);
    }
    propagate();

    // Place the assumptions again, one level each.
    while (decisionLevel() < assumptions.size()) {
        Lit p = assumptions[decisionLevel()];
        newDecisionLevel();
        if (value(p) == l_Undef) uncheckedEnqueue(p);
        propagate();
    }
}

}  // namespace pmc
