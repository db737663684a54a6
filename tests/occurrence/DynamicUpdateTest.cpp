/*
 * Checks that assigning literals with preUpdate and undoing them with postUpdate keeps an
 * occurrence manager's clause lists and false-literal counts right. Three small tests pin single
 * effects by hand. The randomized test drives two managers, one of them keeping whole lists,
 * through nested updates and compares both with Reference, a slow model that recomputes lists from
 * the clauses. Snapshot is the common form in which a manager and the model are compared. Updates
 * are undone in reverse order, since the lists an update leaves depend on the updates before it.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "OccTestUtil.h"
#include "occurrence/DynamicOccurrenceManager.h"

using namespace pmc;
using namespace pmc::test;

TEST(DynamicUpdate, SatisfiedClauseLeavesOtherListsFalsifiedOneCountsFalseLiteral) {
    vec<vec<Lit> > cls;
    makeClauses(cls, {{1, 2}, {-1, 3, 4}});
    DynamicOccurrenceManager m(cls, 4);
    vec<Lit> a;
    makeLits(a, {1});
    m.preUpdate(a);
    EXPECT_TRUE(m.varIsAssigned(0));
    EXPECT_TRUE(m.isSatisfiedClause(0));
    // Clause 0 holds x1, now true, so it leaves the list of the still open x2. Clause 1 stays
    // listed for x3 and x4, as nothing satisfies it yet.
    EXPECT_EQ(toStd(m.getVecIdxClause(lit(2))), std::vector<int>{});
    EXPECT_EQ(toStd(m.getVecIdxClause(lit(3))), (std::vector<int>{1}));
    EXPECT_EQ(toStd(m.getVecIdxClause(lit(4))), (std::vector<int>{1}));
    EXPECT_EQ(m.getNbUnsat(1), 1);
    // Clause 1 stores three literals and has one false, and 3 - 1 = 2 makes it binary for x3 and
    // x4.
    EXPECT_EQ(m.getNbBinaryClause(lit(3)), 1);
    EXPECT_EQ(m.getNbBinaryClause(lit(4)), 1);
    // The lists of x1 are frozen as they were when it was assigned.
    EXPECT_EQ(toStd(m.getVecIdxClause(lit(1))), (std::vector<int>{0}));
    EXPECT_EQ(toStd(m.getVecIdxClause(lit(-1))), (std::vector<int>{1}));

    m.postUpdate(a);
    EXPECT_FALSE(m.varIsAssigned(0));
    EXPECT_EQ(toStd(m.getVecIdxClause(lit(2))), (std::vector<int>{0}));
    EXPECT_EQ(m.getNbUnsat(1), 0);
    EXPECT_EQ(m.getNbBinaryClause(lit(3)), 0);
}

// Both literals satisfy clause 0, but x1 comes first: it takes the clause out of the lists of x2
// and x3 and keeps it in its own frozen list. The list of x2 is already empty when x2 is assigned,
// and undoing must put the clause back just once.
TEST(DynamicUpdate, ClauseSatisfiedTwiceIsRemovedOnceByTheFirstLiteral) {
    vec<vec<Lit> > cls;
    makeClauses(cls, {{1, 2, 3}});
    DynamicOccurrenceManager m(cls, 3);
    vec<Lit> a;
    makeLits(a, {1, 2});
    m.preUpdate(a);
    EXPECT_EQ(toStd(m.getVecIdxClause(lit(1))), (std::vector<int>{0}));
    EXPECT_EQ(toStd(m.getVecIdxClause(lit(2))), std::vector<int>{});
    EXPECT_EQ(toStd(m.getVecIdxClause(lit(3))), std::vector<int>{});
    m.postUpdate(a);
    EXPECT_EQ(toStd(m.getVecIdxClause(lit(2))), (std::vector<int>{0}));
    EXPECT_EQ(toStd(m.getVecIdxClause(lit(3))), (std::vector<int>{0}));
}

TEST(DynamicUpdate, EmptyVectorChangesNothing) {
    vec<vec<Lit> > cls;
    makeClauses(cls, {{1, -2}});
    DynamicOccurrenceManager m(cls, 2);
    vec<Lit> none;
    m.preUpdate(none);
    EXPECT_FALSE(m.varIsAssigned(0));
    EXPECT_EQ(toStd(m.getVecIdxClause(lit(-2))), (std::vector<int>{0}));
    m.postUpdate(none);
    EXPECT_EQ(toStd(m.getVecIdxClause(lit(-2))), (std::vector<int>{0}));
}

// Randomized check against a from-scratch model of the residual formula.
namespace {

// State of a manager or of the model, reduced to what can be compared. Lists are sorted because
// undoing may bring an index back at another position.
struct Snapshot {
    std::vector<std::vector<int> > lists;  // sorted, per literal code
    std::vector<int> nbUnsat;
    std::vector<int> value;  // -1 unassigned, 0 false, 1 true
    bool operator==(const Snapshot& o) const {
        return lists == o.lists && nbUnsat == o.nbUnsat && value == o.value;
    }
};

// Distinct literals of each clause, and the expected state of the manager.
struct Reference {
    int nbVar;
    std::vector<std::vector<int> > cls;  // literal codes, distinct
    std::vector<int> value;
    std::vector<int> nbUnsat;
    std::map<int, std::vector<int> > frozen;  // literal code of an assigned variable -> list

    // Code l is variable l >> 1, negated when the low bit is set. Code 5 is the negation of
    // variable 2, so it is true when value[2] is 1 - 1 = 0; an open variable holds -1 and makes
    // neither sign true.
    bool isTrue(int l) const { return value[l >> 1] == 1 - (l & 1); }
    bool satisfied(int c) const {
        for (int l : cls[c])
            if (isTrue(l)) return true;
        return false;
    }
    std::vector<int> residualList(int l) const {
        std::vector<int> r;
        for (int c = 0; c < (int)cls.size(); c++)
            for (int b : cls[c])
                if (b == l && !satisfied(c)) r.push_back(c);
        return r;
    }
    // Makes l true: its lists freeze as they are just before, clauses
    // satisfied by then stop counting false literals.
    void assign(int l) {
        // Both lists are taken before value changes: afterwards the clauses holding l would count
        // as satisfied and drop out. A clause holding both l and its negation is in both lists and
        // so still gains a false literal.
        frozen[l] = residualList(l);
        frozen[l ^ 1] = residualList(l ^ 1);
        for (int c : frozen[l ^ 1]) nbUnsat[c]++;
        value[l >> 1] = 1 - (l & 1);
    }
    void unassign(int l) {
        value[l >> 1] = -1;
        // The frozen list names exactly the clauses that assign counted, so it is read here before
        // being erased.
        for (int c : frozen[l ^ 1]) nbUnsat[c]--;
        frozen.erase(l);
        frozen.erase(l ^ 1);
    }
    Snapshot expected() const {
        Snapshot s;
        for (int l = 0; l < 2 * nbVar; l++) s.lists.push_back(value[l >> 1] < 0 ? residualList(l) : frozen.at(l));
        s.nbUnsat = nbUnsat;
        s.value = value;
        return s;
    }
};

Snapshot snapshot(DynamicOccurrenceManager& m, int nbVar) {
    Snapshot s;
    for (int l = 0; l < 2 * nbVar; l++) s.lists.push_back(sorted(m.getVecIdxClause(toLit(l))));
    for (int c = 0; c < m.getNbClause(); c++) s.nbUnsat.push_back(m.getNbUnsat(c));
    for (int v = 0; v < nbVar; v++) {
        vec<Lit> pos;
        pos.push(mkLit(v));
        // No call returns the value itself: a one-literal clause holding the positive literal is
        // satisfied just when the variable is true.
        s.value.push_back(!m.varIsAssigned(v) ? -1 : m.isSatisfiedClause(pos) ? 1 : 0);
    }
    return s;
}

int expectedBinary(const Reference& r, const std::vector<int>& list) {
    int n = 0;
    for (int c : list)
        if ((int)r.cls[c].size() - r.nbUnsat[c] == 2) n++;
    return n;
}

}  // namespace

TEST(DynamicUpdate, NestedUpdatesMatchResidualFormula) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; round++) {
        int nbVar = 1 + rng() % 7;
        int nbClause = rng() % 12;
        vec<vec<Lit> > cls;
        Reference ref;
        ref.nbVar = nbVar;
        ref.value.assign(nbVar, -1);
        for (int c = 0; c < nbClause; c++) {
            cls.push();
            std::vector<int> distinct;
            int size = rng() % 5;  // empty clauses included
            for (int k = 0; k < size; k++) {
                int code = rng() % (2 * nbVar);
                // The manager's input keeps the repetition while the model drops it below, so the
                // two agree only if the manager removes duplicates itself.
                if (k > 0 && rng() % 8 == 0) code = toInt(cls.last()[0]);  // repeated literal
                cls.last().push(toLit(code));
                if (std::find(distinct.begin(), distinct.end(), code) == distinct.end()) distinct.push_back(code);
            }
            ref.cls.push_back(distinct);
        }
        ref.nbUnsat.assign(nbClause, 0);

        DynamicOccurrenceManager m(cls, nbVar);
        // The same walk on a manager that keeps its lists whole: what it
        // tells of the open literals and the unsatisfied clauses is the same.
        DynamicOccurrenceManager whole(0, nbVar, 0);
        whole.keepWholeLists();
        whole.initFormula(cls);
        Snapshot initial = snapshot(m, nbVar);
        ASSERT_EQ(initial, ref.expected());
        std::vector<int> capacities;
        // Undoing has to refill each list within the storage it had at the start, so these
        // capacities are compared after every step.
        for (int l = 0; l < 2 * nbVar; l++) capacities.push_back(m.getVecIdxClause(toLit(l)).capacity());

        // A random walk of nested pre/post pairs, as the counters make them.
        std::vector<vec<Lit>*> stack;
        std::vector<Snapshot> before;
        for (int step = 0; step < 20; step++) {
            std::vector<int> open;
            for (int v = 0; v < nbVar; v++)
                if (ref.value[v] < 0) open.push_back(v);
            bool push = stack.empty() || (!open.empty() && rng() % 2);
            if (push) {
                // Taking a prefix of the shuffled open variables means no variable is assigned
                // twice, within a vector or across nested ones. The length may be 0, so empty
                // updates are part of the walk.
                std::shuffle(open.begin(), open.end(), rng);
                vec<Lit>* lits = new vec<Lit>();
                int n = open.empty() ? 0 : rng() % (open.size() + 1);
                for (int i = 0; i < n; i++) lits->push(mkLit(open[i], rng() % 2));
                before.push_back(snapshot(m, nbVar));
                m.preUpdate(*lits);
                whole.preUpdate(*lits);
                for (int i = 0; i < lits->size(); i++) ref.assign(toInt((*lits)[i]));
                stack.push_back(lits);
            } else {
                vec<Lit>* lits = stack.back();
                stack.pop_back();
                m.postUpdate(*lits);
                whole.postUpdate(*lits);
                for (int i = lits->size() - 1; i >= 0; i--) ref.unassign(toInt((*lits)[i]));
                ASSERT_EQ(snapshot(m, nbVar), before.back()) << "round " << round << " step " << step;
                before.pop_back();
                delete lits;
            }
            Snapshot now = snapshot(m, nbVar);
            ASSERT_EQ(now, ref.expected()) << "round " << round << " step " << step;
            for (int l = 0; l < 2 * nbVar; l++) {
                Lit p = toLit(l);
                EXPECT_EQ(m.getNbBinaryClause(p), expectedBinary(ref, now.lists[l]));
                EXPECT_EQ(m.getNbClause(p), (int)now.lists[l].size());  // no index twice
                EXPECT_EQ(m.getVecIdxClause(p).capacity(), capacities[l]) << "a list was reallocated";
                // The manager with whole lists is compared on open literals only; for an assigned
                // literal its list need not equal the frozen one.
                if (ref.value[var(p)] >= 0) continue;
                EXPECT_EQ(sorted(whole.getVecIdxClause(p)), now.lists[l]) << "whole lists, literal " << l;
                EXPECT_EQ(whole.getNbClause(p), (int)now.lists[l].size());
                EXPECT_EQ(whole.getNbBinaryClause(p), expectedBinary(ref, now.lists[l]));
            }
            for (int c = 0; c < nbClause; c++) {
                EXPECT_EQ(whole.isSatisfiedClause(c), ref.satisfied(c));
                // The model stops counting false literals once a clause is satisfied. The manager
                // with whole lists is not held to that, so counts are compared on unsatisfied
                // clauses only.
                if (!ref.satisfied(c)) {
                    EXPECT_EQ(whole.getNbUnsat(c), ref.nbUnsat[c]) << "whole lists, clause " << c;
                }
            }
        }
        // Whatever is still nested after the last step is undone from the top, which must lead
        // back to the initial state.
        while (!stack.empty()) {
            m.postUpdate(*stack.back());
            whole.postUpdate(*stack.back());
            for (int i = stack.back()->size() - 1; i >= 0; i--) ref.unassign(toInt((*stack.back())[i]));
            delete stack.back();
            stack.pop_back();
        }
        ASSERT_EQ(snapshot(m, nbVar), initial);
    }
}
