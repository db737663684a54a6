#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <set>
#include <vector>

#include "occurrence/DynamicOccurrenceManager.h"
#include "partition/HypergraphFixtures.h"
#include "partition/MultiLevelPartition.h"
#include "sat/Solver.h"

using namespace pmc;

namespace {

typedef std::vector<std::vector<int> > Cnf;  // clauses of DIMACS literals

// Opens the scratch state of the partitioner to the tests.
struct InspectedPartition : MultiLevelPartition {
    InspectedPartition(Solver& s, CnfOccurrenceManager* om) : MultiLevelPartition(s, om) {}
    using MultiLevelPartition::completeCut;
    using MultiLevelPartition::cwghts;
    using MultiLevelPartition::idxClauses;
    using MultiLevelPartition::pins;
    using MultiLevelPartition::vUse;
    using MultiLevelPartition::xpins;
    using MultiLevelPartition::inCurrentComponent;
    using MultiLevelPartition::markedClauses;
    using MultiLevelPartition::markedVar;
    using MultiLevelPartition::maxSmallComponent;
    using MultiLevelPartition::partvec;
    using MultiLevelPartition::useLessVariable;
    using MultiLevelPartition::weightClause;
};

Lit lit(int d) { return mkLit(std::abs(d) - 1, d < 0); }

// A solver and an occurrence manager over the same formula, with the
// partitioner built before the manager is filled, as the model counter does.
struct Rig {
    Solver s;
    DynamicOccurrenceManager om;
    InspectedPartition pv;

    Rig(int nbVar, const Cnf& cnf, bool rpg, bool eqs) : om(0, nbVar, 0), pv(s, &om) {
        for (int v = 0; v < nbVar; v++) s.newVar();
        vec<vec<Lit> > cls;
        for (const auto& c : cnf) {
            cls.push();
            vec<Lit> copy;
            for (int d : c) {
                cls.last().push(lit(d));
                copy.push(lit(d));
            }
            s.addClause_(copy);
        }
        om.initFormula(cls);
        pv.setReduceFormula(rpg);
        pv.setEquivSimp(eqs);
    }

    std::vector<int> cut(const std::vector<int>& component) {
        vec<int> comp, cutSet, cutVar;
        for (int v : component) comp.push(v);
        cutVar.push(12345);  // stale content must go
        pv.computePartition(comp, cutSet, cutVar, nullptr);
        std::vector<int> r;
        for (int i = 0; i < cutVar.size(); i++) r.push_back(cutVar[i]);
        return r;
    }
};

std::vector<int> range(int from, int to) {
    std::vector<int> r;
    for (int v = from; v < to; v++) r.push_back(v);
    return r;
}

// Chain (x1 v x2), (x2 v x3), ..., over n variables.
Cnf chain(int n) {
    Cnf c;
    for (int v = 1; v < n; v++) c.push_back({v, v + 1});
    return c;
}

// Positive 3-clauses over variables first..first+size-1 (1-based): dense
// enough that any split inside the group cuts several variables, and with
// only positive literals probing one variable propagates nothing.
void denseGroup(Cnf& cnf, int first, int size, int nbClauses, uint64_t seed) {
    fixtures::FixtureRandom rnd(seed);
    for (int i = 0; i + 1 < size; i++) cnf.push_back({first + i, first + i + 1});
    for (int k = 0; k < nbClauses; k++) {
        int a = rnd.below(size), b = rnd.below(size), c = rnd.below(size);
        cnf.push_back({first + a, first + b, first + c});
    }
}

// A random formula over n variables, of up to 4 literals a clause with
// variables repeated, about one variable in unitRate assigned, and the
// variables left open.
struct PartlyAssigned {
    Cnf cnf;
    vec<Lit> units;
    std::vector<int> open;
};

void partlyAssigned(fixtures::FixtureRandom& rnd, int n, int unitRate, PartlyAssigned& f) {
    for (int k = 0; k < n + rnd.below(2 * n); k++) {
        std::vector<int> c;
        for (int len = 1 + rnd.below(4); len > 0; len--) c.push_back((1 + rnd.below(n)) * (rnd.below(2) ? 1 : -1));
        f.cnf.push_back(c);
    }
    for (int v = 0; v < n; v++)
        if (rnd.below(unitRate) == 0) f.units.push(mkLit(v, rnd.below(2)));
    for (int v = 0; v < n; v++) {
        bool assigned = false;
        for (int i = 0; i < f.units.size(); i++) assigned |= var(f.units[i]) == v;
        if (!assigned) f.open.push_back(v);
    }
}

}  // namespace

TEST(MultiLevelPartition, NothingToCutGivesAnEmptyCut) {
    // Two groups of variables without a common clause: the bisection puts
    // them on different sides and no variable has clauses on both.
    Cnf cnf;
    denseGroup(cnf, 1, 12, 30, 1);
    denseGroup(cnf, 13, 12, 30, 2);
    for (bool rpg : {false, true}) {
        Rig t(24, cnf, rpg, false);
        EXPECT_TRUE(t.cut(range(0, 24)).empty()) << "rpg " << rpg;
    }
    // One clause holding every variable: a single cell cannot be cut.
    Cnf one = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
    for (bool rpg : {false, true}) {
        Rig t(12, one, rpg, true);
        EXPECT_TRUE(t.cut(range(0, 12)).empty()) << "rpg " << rpg;
    }
}

TEST(MultiLevelPartition, CutMatchesTheSidesOfTheCells) {
    // Without reductions the cells are the open clauses of the component in
    // index order and the nets are its variables: the cut read back from the
    // sides must be exactly the variables with clauses on both sides.
    fixtures::FixtureRandom rnd(3);
    for (int round = 0; round < 20; round++) {
        int n = 15 + rnd.below(60);
        Cnf cnf;
        int m = n + rnd.below(3 * n);
        for (int k = 0; k < m; k++) {
            std::vector<int> c;
            for (int j = 0; j < 2 + rnd.below(3); j++) c.push_back((1 + rnd.below(n)) * (rnd.below(2) ? 1 : -1));
            cnf.push_back(c);
        }
        Rig t(n, cnf, false, false);
        std::vector<int> got = t.cut(range(0, n));
        std::set<int> expected;
        for (int v = 0; v < n; v++) {
            bool side[2] = {false, false};
            for (int k = 0; k < m; k++)
                for (int d : cnf[k])
                    if (std::abs(d) - 1 == v) side[t.pv.partvec[k]] = true;
            if (side[0] && side[1]) expected.insert(v);
        }
        EXPECT_EQ(std::set<int>(got.begin(), got.end()), expected) << "round " << round;
        EXPECT_TRUE(std::is_sorted(got.begin(), got.end())) << "nets come in component order";
    }
}

TEST(MultiLevelPartition, PresetFollowsTheNumberOfNets) {
    struct Case {
        int nbVar;
        bool rpg;
        int preset;
    };
    // Without reductions every component variable is a net; with them the
    // two ends of the chain occur in one clause each and are dropped.
    Case cases[] = {{199, false, 0}, {200, false, 2}, {200, true, 0}, {201, true, 0}, {202, true, 2}};
    for (const Case& c : cases) {
        Rig t(c.nbVar, chain(c.nbVar), c.rpg, false);
        EXPECT_EQ(t.pv.getLastPreset(), -1);
        t.cut(range(0, c.nbVar));
        EXPECT_EQ(t.pv.getLastPreset(), c.preset) << c.nbVar << " variables, rpg " << c.rpg;
    }
}

TEST(MultiLevelPartition, ReductionDropsLoneVariablesAndMergesContainedClauses) {
    // x=1, y=2, z=3: (x v y) lies inside (x v y v z) and is merged into it;
    // z occurs once and has no net.
    {
        Rig t(3, {{1, 2}, {1, 2, 3}}, true, false);
        EXPECT_TRUE(t.cut(range(0, 3)).empty());
        EXPECT_EQ(t.pv.weightClause[1], 2);
        EXPECT_EQ(t.pv.cwghts[0], 2);  // the only cell left
    }
    // A clause with a repeated variable must not pass for a superset:
    // (x v -x v z) does not contain (x v y), although it holds x twice and x
    // has the shortest net of (x v y).
    {
        Rig t(4, {{1, 2}, {1, -1, 3}, {2, 3}, {2, 3, 4}, {2, 4}}, true, false);
        t.cut(range(0, 4));
        EXPECT_EQ(t.pv.weightClause[1], 1);
    }
    // A variable of a single remaining clause is never cut, on any formula.
    fixtures::FixtureRandom rnd(17);
    for (int round = 0; round < 30; round++) {
        int n = 12 + rnd.below(40);
        Cnf cnf;
        for (int k = 0; k < n + rnd.below(n); k++)
            cnf.push_back({1 + rnd.below(n), -(1 + rnd.below(n)), 1 + rnd.below(n)});
        std::vector<int> occurrences(n, 0);
        for (auto& c : cnf) {
            std::set<int> vars;
            for (int d : c) vars.insert(std::abs(d) - 1);
            for (int v : vars) occurrences[v]++;
        }
        Rig t(n, cnf, true, false);
        for (int v : t.cut(range(0, n))) EXPECT_GE(occurrences[v], 2) << "round " << round << " var " << v;
    }
}

TEST(MultiLevelPartition, WordReductionsMatchTheGeneralOnes) {
    // Components of up to 64 variables are reduced on bit sets: the same
    // useless variables, the same merges and weights, so the same cut.
    // Clauses repeat variables and some variables are already assigned.
    fixtures::FixtureRandom rnd(29);
    for (int round = 0; round < 400; round++) {
        int n = 2 + rnd.below(round % 2 ? 63 : 12);
        PartlyAssigned f;
        partlyAssigned(rnd, n, 5, f);

        std::vector<int> cuts[2];
        std::vector<int> weights[2];
        for (int general = 0; general < 2; general++) {
            Rig t(n, f.cnf, true, false);
            if (general) t.pv.maxSmallComponent = 0;
            t.om.preUpdate(f.units);
            cuts[general] = t.cut(f.open);
            for (int i = 0; i < (int)f.cnf.size(); i++) weights[general].push_back(t.pv.weightClause[i]);
            t.om.postUpdate(f.units);
        }
        EXPECT_EQ(cuts[0], cuts[1]) << "round " << round;
        EXPECT_EQ(weights[0], weights[1]) << "round " << round;
    }
}

TEST(MultiLevelPartition, ReducedNetsHoldThePositionsOfTheCellsThatRemain) {
    // After the reductions the nets are rebuilt over the cells left: net i
    // lists, in increasing order, the positions of the remaining clauses
    // that hold its variable.
    fixtures::FixtureRandom rnd(41);
    int merged = 0;
    for (int round = 0; round < 300; round++) {
        int n = 2 + rnd.below(round % 3 ? 20 : 80);
        PartlyAssigned f;
        partlyAssigned(rnd, n, 6, f);
        Rig t(n, f.cnf, true, false);
        t.om.preUpdate(f.units);
        t.cut(f.open);
        SCOPED_TRACE("round " + std::to_string(round));
        const vec<int>& cells = t.pv.idxClauses;
        for (int p = 0; p < cells.size(); p++) {
            ASSERT_GE(cells[p], 0);
            if (p > 0) {
                ASSERT_LT(cells[p - 1], cells[p]);
            }
            merged += t.pv.weightClause[cells[p]] > 1;
        }
        for (int i = 0; i < t.pv.vUse.size(); i++) {
            std::vector<int> expected, got(t.pv.pins + t.pv.xpins[i], t.pv.pins + t.pv.xpins[i + 1]);
            for (int p = 0; p < cells.size(); p++)
                for (int d : f.cnf[cells[p]])
                    if (std::abs(d) - 1 == t.pv.vUse[i]) {
                        expected.push_back(p);
                        break;
                    }
            ASSERT_EQ(got, expected) << "net of variable " << t.pv.vUse[i];
        }
        t.om.postUpdate(f.units);
    }
    EXPECT_GT(merged, 50) << "the rounds must merge cells";
}

TEST(MultiLevelPartition, EquivalentVariableFollowsItsCutRepresentative) {
    // x (var 0) and y (var 1) are equivalent; x is probed first and becomes
    // the representative. Group A (vars 2..13) meets x, group B (vars 14..25)
    // meets y: the only cheap balanced split cuts the merged x/y net.
    Cnf cnf = {{-1, 2}, {1, -2}, {1, 3}, {1, 7}, {2, 15}, {2, 20}};
    denseGroup(cnf, 3, 12, 40, 5);
    denseGroup(cnf, 15, 12, 40, 6);
    Rig t(26, cnf, true, true);
    std::vector<int> got = t.cut(range(0, 26));
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got.back(), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), 0), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), 1), 1);

    // Without the merge the two nets are separate and only one of them is cut.
    Rig plain(26, cnf, true, false);
    std::vector<int> alone = plain.cut(range(0, 26));
    EXPECT_EQ(std::count(alone.begin(), alone.end(), 0) + std::count(alone.begin(), alone.end(), 1), 1);
}

TEST(MultiLevelPartition, CutCompletionFollowsChainsOfClasses) {
    // Classes end with their representative. Var 3 represents {5} and is
    // itself a member of the later class of 7, whose net absorbed its own:
    // once 7 is cut, 3 and then 5 follow, each listed once.
    Rig t(10, chain(10), false, true);
    ListPool<int> classes;
    for (auto cls : {std::vector<int>{5, 3}, std::vector<int>{3, 7}, std::vector<int>{8, 1}}) {
        classes.push();
        for (int v : cls) classes.last().push(v);
    }
    struct Case {
        std::vector<int> cut, expected;
    } cases[] = {
        {{7}, {7, 3, 5}},
        {{7, 3}, {7, 3, 5}},
        {{3}, {3, 5}},
        {{2}, {2}},
        {{1, 7}, {1, 7, 3, 8, 5}},  // one scan in class order, then the scan that finds 5
    };
    for (const Case& c : cases) {
        vec<int> cutVar;
        for (int v : c.cut) cutVar.push(v);
        t.pv.completeCut(classes, cutVar);
        std::vector<int> got;
        for (int i = 0; i < cutVar.size(); i++) got.push_back(cutVar[i]);
        EXPECT_EQ(got, c.expected);
        for (int v = 0; v < 10; v++) EXPECT_FALSE(t.pv.markedVar[v]);
    }
}

// Also when a stop makes a call give up before its bisection.
TEST(MultiLevelPartition, LeavesEverythingAsItFoundIt) {
    // Var 0 (a) fails under probing: a implies b and not b. The solver keeps
    // the learnt literal; the manager and the scratch state do not.
    Cnf cnf = {{-1, 2}, {-1, -2}, {1, 3, 4}};
    denseGroup(cnf, 3, 14, 40, 9);
    cnf.push_back({-18, 19});
    cnf.push_back({18, -19});
    const int n = 20;
    for (bool rpg : {false, true}) {
        Rig t(n, cnf, rpg, true);
        // One assumption level, as when the counter has decided var 19 (d = 20).
        t.s.assumptions.push(lit(20));
        t.s.newDecisionLevel();
        t.s.uncheckedEnqueue(lit(20));
        ASSERT_EQ(t.s.propagate(), CRef_Undef);
        vec<Lit> decided;
        decided.push(lit(20));
        t.om.preUpdate(decided);

        auto snapshot = [&]() {
            std::vector<std::vector<int> > r;
            for (int l = 0; l < 2 * n; l++) {
                vec<int>& lst = t.om.getVecIdxClause(toLit(l));
                std::vector<int> s;
                for (int i = 0; i < lst.size(); i++) s.push_back(lst[i]);
                std::sort(s.begin(), s.end());
                r.push_back(s);
            }
            std::vector<int> state;
            for (int v = 0; v < n; v++) state.push_back(t.om.varIsAssigned(v));
            for (int c = 0; c < t.om.getNbClause(); c++) state.push_back(t.om.getNbUnsat(c));
            r.push_back(state);
            return r;
        };
        auto before = snapshot();
        std::vector<int> component = range(0, 19);
        // The third round is asked to stop: it gives an empty cut set, and
        // the fourth finds the cut of the first again.
        pmc::StopSignal stop{0};
        t.pv.setStopFlag(&stop);
        std::vector<int> first;
        for (int round = 0; round < 4; round++) {
            stop.store(round == 2);
            std::vector<int> cut = t.cut(component);
            if (round == 0) first = cut;
            EXPECT_EQ(cut.empty(), round == 2) << "rpg " << rpg << " round " << round;
            if (round == 3) EXPECT_EQ(cut, first) << "rpg " << rpg;
            EXPECT_EQ(t.s.decisionLevel(), 1);
            EXPECT_EQ(t.s.value(lit(1)), l_False) << "the failed literal stays proved in the solver";
            EXPECT_EQ(snapshot(), before) << "rpg " << rpg << " round " << round;
            for (int v = 0; v < n; v++) {
                EXPECT_FALSE(t.pv.inCurrentComponent[v]);
                EXPECT_FALSE(t.pv.useLessVariable[v]);
                EXPECT_FALSE(t.pv.markedVar[v]);
            }
            for (int c = 0; c < t.pv.markedClauses.size(); c++) EXPECT_FALSE(t.pv.markedClauses[c]);
        }
        t.om.postUpdate(decided);
    }
}

TEST(MultiLevelPartition, EmptyAndSatisfiedComponents) {
    Rig t(12, chain(12), true, true);
    EXPECT_TRUE(t.cut({}).empty());
    // Every clause satisfied by the manager's assignment: no cell at all.
    vec<Lit> units;
    for (int v = 0; v < 12; v += 2) units.push(mkLit(v));
    for (int v = 1; v < 12; v += 2) units.push(mkLit(v, true));
    t.om.preUpdate(units);
    EXPECT_TRUE(t.cut(range(0, 12)).empty());
    t.om.postUpdate(units);
}
