// The solver against brute-force enumeration on random small 3-SAT formulas:
// answers with and without assumptions, after removeLearnt, the learnt
// clauses, the models and the trail left behind.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "SatTestUtil.h"
#include "sat/Solver.h"

using namespace pmc;
using namespace sattest;

namespace {

// Everything the solver learnt or fixed must hold in every model.
void expectLearntsImplied(Solver& s, const std::vector<uint32_t>& models, int id) {
    for (int i = 0; i < s.learnts.size(); i++) {
        const Clause& c = s.ca[s.learnts[i]];
        ASSERT_TRUE(implied(models, c, c.size())) << "formula " << id << " learnt " << i;
    }
    int end = s.trail_lim.size() > 0 ? s.trail_lim[0] : s.trail.size();
    for (int i = 0; i < end; i++) {
        Lit u = s.trail[i];
        ASSERT_TRUE(implied(models, &u, 1)) << "formula " << id << " level-0 unit " << i;
    }
}

// After a satisfiable answer: one level per assumption, each opened by its
// literal (or empty), nothing above; the model satisfies formula and
// assumptions.
void expectSatState(Solver& s, const Formula& f, const std::vector<int>& assume, int id) {
    ASSERT_EQ(s.decisionLevel(), (int)assume.size()) << id;
    for (int k = 0; k < (int)assume.size(); k++) {
        int start = s.trail_lim[k];
        int end = k + 1 < s.decisionLevel() ? s.trail_lim[k + 1] : s.trail.size();
        if (start < end) {
            EXPECT_EQ(s.trail[start], lit(assume[k])) << id;
        }
        EXPECT_EQ(s.value(lit(assume[k])), l_True) << id;
        for (int i = start + 1; i < end; i++) EXPECT_NE(s.reason(var(s.trail[i])), CRef_Undef) << id;
    }
    EXPECT_EQ(s.qhead, s.trail.size());
    ASSERT_EQ(s.model.size(), s.nVars());
    for (const auto& c : f) {
        bool sat = false;
        for (int d : c) sat = sat || (s.model[var(lit(d))] ^ sign(lit(d))) == l_True;
        ASSERT_TRUE(sat) << id;
    }
    for (int d : assume) EXPECT_EQ(s.model[var(lit(d))] ^ sign(lit(d)), l_True) << id;
    for (int v = 0; v < s.nVars(); v++) ASSERT_EQ(s.seen[v], 0);
}

std::vector<int> randomAssumptions(std::mt19937& rng, int n, int k) {
    std::vector<int> a;
    std::uniform_int_distribution<int> pick(1, n);
    for (int i = 0; i < k; i++) {
        int v = pick(rng);
        a.push_back(rng() & 1 ? v : -v);  // repeats and contradictions allowed
    }
    return a;
}

void setAssumptions(Solver& s, const std::vector<int>& a) {
    s.cancelUntil(0);
    s.assumptions.clear();
    for (int d : a) s.assumptions.push(lit(d));
}

struct Config {
    int ccmin, phase;
    bool luby;
    double gcFrac;
};

void runRandom(int formulas, unsigned seed, const Config& cfg) {
    std::mt19937 rng(seed);
    int nSat = 0, nUnsat = 0;
    for (int id = 0; id < formulas; id++) {
        int n = 10 + id % 11;
        int m = (int)(n * (3.6 + (rng() % 120) / 100.0));
        Formula f = random3Sat(rng, n, m);
        std::vector<uint32_t> models = allModels(n, f);

        Solver s;
        s.ccmin_mode = cfg.ccmin;
        s.phase_saving = cfg.phase;
        s.luby_restart = cfg.luby;
        s.garbage_frac = cfg.gcFrac;
        s.restart_first = 2 + id % 5;  // small formulas: make restarts happen
        s.setNeedModel(true);
        load(s, n, f);

        bool sat = s.solveWithAssumptions();
        ASSERT_EQ(sat, !models.empty()) << "formula " << id;
        (sat ? nSat : nUnsat)++;
        if (!sat) {
            EXPECT_FALSE(s.ok);
            EXPECT_EQ(s.model.size(), 0);
            continue;
        }
        expectSatState(s, f, {}, id);
        expectLearntsImplied(s, models, id);

        // Incremental queries under assumptions, with a removeLearnt now and then.
        for (int q = 0; q < 6; q++) {
            std::vector<int> a = randomAssumptions(rng, n, 1 + q % 4);
            setAssumptions(s, a);
            if (q == 3) s.removeLearnt();
            bool expected = someModelSatisfies(models, a);
            bool got = s.solveWithAssumptions();
            ASSERT_EQ(got, expected) << "formula " << id << " query " << q;
            EXPECT_TRUE(s.ok);
            if (got) {
                expectSatState(s, f, a, id);
            } else {
                EXPECT_EQ(s.model.size(), 0);
                EXPECT_LE(s.decisionLevel(), (int)a.size());
            }
            expectLearntsImplied(s, models, id);
            if (q == 3) {
                for (int i = 0; i < s.learnts.size(); i++) {
                    // Only clauses learnt by this query or kept as reasons.
                    EXPECT_TRUE(s.ca[s.learnts[i]].learnt());
                }
            }
        }

        // A stack of assumptions: push, solve, pop, as the counters do.
        setAssumptions(s, {});
        std::vector<int> stack;
        for (int step = 0; step < 8; step++) {
            if (stack.size() < 3 && (rng() & 1)) {
                std::vector<int> one = randomAssumptions(rng, n, 1);
                stack.push_back(one[0]);
                s.assumptions.push(lit(one[0]));
            } else if (!stack.empty()) {
                stack.pop_back();
                s.assumptions.pop();
                s.cancelUntil(s.assumptions.size());
                EXPECT_LE(s.decisionLevel(), (int)stack.size());
            }
            bool got = s.solveWithAssumptions();
            ASSERT_EQ(got, someModelSatisfies(models, stack)) << "formula " << id << " step " << step;
            if (got) expectSatState(s, f, stack, id);
            // A failed stack is withdrawn before going on.
            if (!got) {
                stack.pop_back();
                s.assumptions.pop();
                s.cancelUntil(s.assumptions.size());
            }
        }
    }
    EXPECT_GT(nSat, formulas / 10);
    EXPECT_GT(nUnsat, formulas / 10);
}

}  // namespace

TEST(RandomFormulas, DefaultConfiguration) { runRandom(150, 1, {2, 2, true, 0.2}); }

TEST(RandomFormulas, BasicMinimisationLimitedPhaseGeometricRestarts) { runRandom(50, 2, {1, 1, false, 0.2}); }

TEST(RandomFormulas, NoMinimisationNoPhaseSavingEagerCompaction) { runRandom(50, 3, {0, 0, true, 0.01}); }

// Clauses learnt during real searches, with every minimisation mode, on
// formulas that need many conflicts.
TEST(RandomFormulas, LearntClausesOfLongSearchesAreImplied) {
    std::mt19937 rng(4);
    for (int id = 0; id < 9; id++) {
        int n = 18 + id % 3;
        Formula f = random3Sat(rng, n, (int)(n * 4.3));
        std::vector<uint32_t> models = allModels(n, f);
        Solver s;
        s.ccmin_mode = id % 3;
        s.restart_first = 3;
        s.max_learnts = 0;
        load(s, n, f);
        s.conflict_budget = 40;
        lbool r = s.solve_(false, 0);
        expectLearntsImplied(s, models, id);
        s.budgetOff();
        if (r == l_Undef) r = s.solve_(false, 0);
        EXPECT_EQ(r == l_True, !models.empty()) << id;
    }
}
