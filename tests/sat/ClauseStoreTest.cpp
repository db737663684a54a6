// Clause arena, clause layout, watcher lists and arena compaction.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "SatTestUtil.h"
#include "mtl/Alloc.h"
#include "sat/ClauseAllocator.h"
#include "sat/Solver.h"
#include "sat/Watches.h"

using namespace pmc;
using namespace sattest;

namespace {

// Requests each size from 1 up to upTo in turn and records a capacity only when it differs from
// the last one seen. Going up by one word at a time shows every growth step, because a large
// request would jump over several.
std::vector<uint32_t> capacitySteps(uint32_t upTo) {
    RegionAllocator<uint32_t> ra(0);
    std::vector<uint32_t> caps;
    for (uint32_t n = 1; n <= upTo; n++) {
        ra.capacity(n);
        if (caps.empty() || caps.back() != ra.capacity()) caps.push_back(ra.capacity());
    }
    return caps;
}

// Clears and refills the caller's vector, then returns a reference to it, so a call can stand
// directly as the argument of alloc. Every call on the same vector overwrites the literals of the
// previous one.
vec<Lit>& lits(vec<Lit>& out, std::initializer_list<int> ds) {
    out.clear();
    for (int d : ds) out.push(lit(d));
    return out;
}

}  // namespace

TEST(RegionAllocator, GrowsByTheFixedSequence) {
    // Each step fits adding half the capacity, an eighth of it and 2, with the sum rounded down to
    // an even number: from 8 that is 4 + 1 + 2 = 7, hence 6, giving 14.
    std::vector<uint32_t> expected = {2, 4, 8, 14, 24, 40, 66, 108};
    EXPECT_EQ(capacitySteps(108), expected);
}

TEST(RegionAllocator, EmptyArenaHasNoBuffer) {
    RegionAllocator<uint32_t> ra(0);
    EXPECT_EQ(ra.capacity(), 0u);
    EXPECT_EQ(ra.data(), nullptr);
}

TEST(RegionAllocator, AllocReturnsConsecutiveIndicesAndFreeOnlyCounts) {
    RegionAllocator<uint32_t> ra(0);
    EXPECT_EQ(ra.alloc(3), 0u);
    EXPECT_EQ(ra.alloc(5), 3u);
    EXPECT_EQ(ra.size(), 8u);
    // The 3 + 5 words fill the capacity step of 8 exactly, so the next single-word allocation has
    // to grow the buffer to 14.
    EXPECT_EQ(ra.capacity(), 8u);
    ra[7] = 42;
    EXPECT_EQ(ra.alloc(1), 8u);  // grows; contents and indices survive
    EXPECT_EQ(ra[7], 42u);
    EXPECT_EQ(ra.capacity(), 14u);
    ra.free(5);
    EXPECT_EQ(ra.wasted(), 5u);
    EXPECT_EQ(ra.size(), 9u);
}

TEST(RegionAllocator, GrowthPastTheWordLimitThrows) {
    RegionAllocator<uint32_t> ra(0);
    EXPECT_THROW(ra.capacity(UINT32_MAX), OutOfMemoryException);
}

TEST(RegionAllocator, MoveToHandsOverTheBuffer) {
    // b already has a capacity of its own, so the move has to replace an existing arena and not
    // just fill an empty one.
    RegionAllocator<uint32_t> a(0), b(10);
    a.alloc(4);
    a[2] = 7;
    a.free(1);
    a.moveTo(b);
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(b.size(), 4u);
    EXPECT_EQ(b.wasted(), 1u);
    EXPECT_EQ(b[2], 7u);
}

TEST(ClauseAllocator, SolverArenaStartsWithReservedWordsAndNoneUsed) {
    Solver s;
    EXPECT_EQ(s.ca.capacity(), 1114192u);
    EXPECT_EQ(s.ca.size(), 0u);
    EXPECT_EQ(s.ca.wasted(), 0u);
}

TEST(ClauseAllocator, ClauseLayoutInWords) {
    ClauseAllocator ca(0);
    vec<Lit> ps;
    CRef p = ca.alloc(lits(ps, {1, -2, 35}), false);
    CRef l = ca.alloc(lits(ps, {-3, 4}), true);
    // From here on problem clauses get a trailing extra word too. The learnt clause above has one
    // without this switch, so the sizes are 2 + 3 = 5, 2 + 2 + 1 = 5 and 2 + 3 + 1 = 6 words.
    ca.extra_clause_field = true;
    CRef e = ca.alloc(lits(ps, {1, -2, 35}), false);

    // Taken after the last alloc, since growth may move the buffer. The flag writes further down
    // allocate nothing, so they show through this pointer.
    const uint32_t* w = ca.data();
    // Problem clause: no flags, size in bits 7..31, markIdx, literals.
    EXPECT_EQ(p, 0u);
    EXPECT_EQ(w[0], 3u << 7);
    EXPECT_EQ(w[1], 0u);
    EXPECT_EQ(w[2], (uint32_t)toInt(lit(1)));
    EXPECT_EQ(w[3], (uint32_t)toInt(lit(-2)));
    EXPECT_EQ(w[4], (uint32_t)toInt(lit(35)));
    // Learnt clause: learnt (bit 3) and has_extra (bit 4), activity 0.0f.
    EXPECT_EQ(l, 5u);
    EXPECT_EQ(w[5], (2u << 7) | (1u << 3) | (1u << 4));
    EXPECT_EQ(w[9], 0u);
    EXPECT_EQ(ca.size(), 10u + 6u);
    // Problem clause with the extra word: the abstraction of variables 0, 1, 34.
    EXPECT_EQ(e, 10u);
    EXPECT_EQ(w[10], (3u << 7) | (1u << 4));
    // Variable 34 maps to bit 34 % 32 = 2, so the word is binary 111. Variables 32 apart share a
    // bit.
    EXPECT_EQ(w[15], (1u << 0) | (1u << 1) | (1u << (34 % 32)));
    EXPECT_EQ(ca[e].abstraction(), w[15]);

    // The flag accessors hit their own bits.
    ca[p].mark(1);
    ca[p].markView(true);
    ca[p].attached(true);
    ca[p].markIdx(0xdeadbeef);
    EXPECT_EQ(w[0], (3u << 7) | 1u | (1u << 2) | (1u << 6));
    EXPECT_EQ(w[1], 0xdeadbeefu);

    ca.free(l);
    // The count covers the whole learnt clause: header, markIdx, two literals and the activity
    // word.
    EXPECT_EQ(ca.wasted(), 5u);
}

TEST(ClauseAllocator, RelocCopiesOnceAndKeepsMarks) {
    ClauseAllocator from(0), to(0);
    vec<Lit> ps;
    CRef a = from.alloc(lits(ps, {1, 2, 3}), true);
    from[a].activity() = 2.5f;
    from[a].markView(true);
    from[a].markIdx(17);
    from[a].attached(true);
    // Two references to one clause, as a clause list and a watcher would hold. Both must end up at
    // the same copy.
    CRef first = a, second = a;
    from.reloc(first, to);
    from.reloc(second, to);  // second visit follows the forwarding reference
    EXPECT_EQ(first, second);
    // Two leading words, three literals and the activity make 6. A second copy would have made it
    // 12.
    EXPECT_EQ(to.size(), 6u);
    EXPECT_TRUE(from[a].reloced());
    const Clause& c = to[first];
    EXPECT_EQ(c.size(), 3);
    EXPECT_EQ(c[2], lit(3));
    EXPECT_TRUE(c.learnt());
    EXPECT_FALSE(c.reloced());
    EXPECT_TRUE(c.markView());
    EXPECT_TRUE(c.attached());
    EXPECT_EQ(c.markIdx(), 17u);
    EXPECT_EQ(const_cast<Clause&>(c).activity(), 2.5f);
}

TEST(Watcher, EqualityIgnoresTheBlocker) {
    // Only cref is compared, so a watcher can be found and removed by its clause without knowing
    // which blocker it was stored with.
    EXPECT_EQ(Watcher(5, lit(1)), Watcher(5, lit(-2)));
    EXPECT_NE(Watcher(5, lit(1)), Watcher(6, lit(1)));
}

// Watchers of a solver: each attached clause has its two watchers, in the
// lists of the complements of its first two literals.
static void expectWatchersValid(Solver& s) {
    // Lazily removed clauses leave watchers behind until this runs, and those would fail the mark
    // check below.
    s.watches.cleanAll();
    // Indexed by clause reference, which is a word offset into the arena, hence one counter per
    // arena word and not per clause.
    std::vector<int> count(s.ca.size(), 0);
    for (int v = 0; v < s.nVars(); v++)
        for (int sg = 0; sg < 2; sg++) {
            Lit p = mkLit(v, sg);
            vec<Watcher>& ws = s.watches[p];
            for (int i = 0; i < ws.size(); i++) {
                ASSERT_LT(ws[i].cref, s.ca.size());
                const Clause& c = s.ca[ws[i].cref];
                ASSERT_EQ(c.mark(), 0u);
                // The list of p holds the clauses that p becoming true may make unit or false, so
                // one of their first two literals must be ~p.
                ASSERT_TRUE(c[0] == ~p || c[1] == ~p);
                count[ws[i].cref]++;
            }
        }
    for (int k = 0; k < 2; k++) {
        vec<CRef>& cs = k == 0 ? s.clauses : s.learnts;
        for (int i = 0; i < cs.size(); i++) {
            EXPECT_TRUE(s.ca[cs[i]].attached());
            EXPECT_EQ(count[cs[i]], 2);
        }
    }
}

TEST(SolverClauseStore, AttachAndStrictAndLazyRemoval) {
    Solver s;
    load(s, 4, {{1, 2, 3}, {-1, 2, 4}, {2, 3, 4}});
    CRef c0 = s.clauses[0], c1 = s.clauses[1];
    // Three clauses of three literals each. Removing one below takes the total to 6.
    EXPECT_EQ(s.clauses_literals, 9u);
    EXPECT_EQ(s.watches[~s.ca[c0][0]].size(), 1);

    // Strict: the watchers leave at once.
    Lit w0 = ~s.ca[c0][0], w1 = ~s.ca[c0][1];
    int n1 = s.watches[w1].size();
    s.removeClause(c0, true);
    EXPECT_EQ(s.watches[w0].size(), 0);
    EXPECT_EQ(s.watches[w1].size(), n1 - 1);
    EXPECT_FALSE(s.watches.isDirty(w0));
    // Freeing only counts words, so the removed clause can still be read here. After a garbage
    // collection c0 would no longer be valid.
    EXPECT_EQ(s.ca[c0].mark(), 1u);
    EXPECT_FALSE(s.ca[c0].attached());
    EXPECT_EQ(s.ca.wasted(), 5u);
    EXPECT_EQ(s.clauses_literals, 6u);

    // Lazy: the lists are only smudged until cleanAll.
    Lit l0 = ~s.ca[c1][0], l1 = ~s.ca[c1][1];
    int before = s.watches[l0].size();
    s.removeClause(c1);
    EXPECT_EQ(s.watches[l0].size(), before);
    EXPECT_TRUE(s.watches.isDirty(l0));
    EXPECT_TRUE(s.watches.isDirty(l1));
    int dirties = s.watches.nbDirties();
    s.watches.smudge(l0);  // a second smudge records nothing new
    EXPECT_EQ(s.watches.nbDirties(), dirties);
    s.watches.cleanAll();
    EXPECT_EQ(s.watches[l0].size(), before - 1);
    EXPECT_EQ(s.watches.nbDirties(), 0);
    EXPECT_FALSE(s.watches.isDirty(l0));
}

TEST(SolverClauseStore, StrictRemovalDeletesTheFirstEqualWatcher) {
    Solver s;
    load(s, 3, {});
    vec<Watcher>& ws = s.watches[lit(1)];
    ws.push(Watcher(4, lit(2)));
    ws.push(Watcher(8, lit(3)));
    ws.push(Watcher(4, lit(3)));
    // The blocker matches neither watcher of clause 4, so the match is by cref alone. The first
    // one goes and the others keep their order.
    remove(ws, Watcher(4, lit(-3)));
    ASSERT_EQ(ws.size(), 2);
    EXPECT_EQ(ws[0].cref, 8u);
    EXPECT_EQ(ws[1].cref, 4u);
    EXPECT_EQ(ws[1].blocker, lit(3));
    // The references 4 and 8 are made up and name no clause of this solver, so they are taken out
    // again.
    ws.clear();
}

TEST(SolverClauseStore, RemovingAReasonClearsTheReason) {
    Solver s;
    load(s, 3, {{-1, 2, 3}});
    CRef cr = s.clauses[0];
    s.newDecisionLevel();
    s.uncheckedEnqueue(lit(1));
    s.uncheckedEnqueue(lit(-3));
    EXPECT_EQ(s.propagate(), CRef_Undef);
    ASSERT_EQ(s.value(lit(2)), l_True);
    EXPECT_EQ(s.reason(1), cr);
    EXPECT_TRUE(s.locked(s.ca[cr]));
    // The clause is removed while it is the reason of variable 1. The assignment stays, but the
    // reason must be cleared, or it would keep pointing at freed words.
    s.removeClause(cr);
    EXPECT_EQ(s.value(lit(2)), l_True);
    EXPECT_EQ(s.reason(1), CRef_Undef);
}

TEST(SolverClauseStore, SatisfiedAndLocked) {
    Solver s;
    load(s, 3, {{1, 2, 3}});
    const Clause& c = s.ca[s.clauses[0]];
    EXPECT_FALSE(s.satisfied(c));
    EXPECT_FALSE(s.locked(c));
    s.newDecisionLevel();
    s.uncheckedEnqueue(lit(3));
    EXPECT_TRUE(s.satisfied(c));
    EXPECT_FALSE(s.locked(c));  // true, but as a decision
}

TEST(SolverClauseStore, GarbageCollectKeepsOrderActivitiesAndWatchers) {
    std::mt19937 rng(7);
    Formula f = random3Sat(rng, 60, 256);
    Solver s;
    load(s, 60, f);
    s.conflict_budget = 400;  // stop part-way with learnt clauses around
    s.solve_(false, 0);
    ASSERT_GT(s.learnts.size(), 4);

    // Waste some words, keep a reason of level 0 (if any) around.
    s.removeClause(s.learnts[0]);
    // removeClause leaves the list itself alone, so the caller closes the gap. Shifting, rather
    // than moving the last entry in, keeps the order that is compared later.
    for (int i = 1; i < s.learnts.size(); i++) s.learnts[i - 1] = s.learnts[i];
    s.learnts.shrink(1);
    s.removeClause(s.clauses.last());
    s.clauses.shrink(1);

    struct Snap {
        std::vector<int> lits;
        float act;
    };
    // Copies literals and activities by value, because collection changes the references. Activity
    // is read for learnt clauses only, as a problem clause holds no activity.
    auto snap = [&](vec<CRef>& cs) {
        std::vector<Snap> out;
        for (int i = 0; i < cs.size(); i++) {
            Clause& c = s.ca[cs[i]];
            Snap sn;
            for (int k = 0; k < c.size(); k++) sn.lits.push_back(toInt(c[k]));
            sn.act = c.learnt() ? c.activity() : 0;
            out.push_back(sn);
        }
        return out;
    };
    auto before_c = snap(s.clauses), before_l = snap(s.learnts);
    // Compaction must leave exactly these words, so the figure is taken before it runs.
    uint32_t live = s.ca.size() - s.ca.wasted();

    s.garbageCollect();
    EXPECT_EQ(s.ca.wasted(), 0u);
    EXPECT_EQ(s.ca.size(), live);
    auto after_c = snap(s.clauses), after_l = snap(s.learnts);
    ASSERT_EQ(after_c.size(), before_c.size());
    ASSERT_EQ(after_l.size(), before_l.size());
    for (size_t i = 0; i < after_c.size(); i++) EXPECT_EQ(after_c[i].lits, before_c[i].lits);
    for (size_t i = 0; i < after_l.size(); i++) {
        EXPECT_EQ(after_l[i].lits, before_l[i].lits);
        EXPECT_EQ(after_l[i].act, before_l[i].act);  // bit-exact
    }
    for (int i = 0; i < s.trail.size(); i++) {
        CRef r = s.reason(var(s.trail[i]));
        if (r != CRef_Undef) {
            // The implied literal stands first in its reason clause, so a reason redirected to a
            // wrong clause would show up here.
            EXPECT_EQ(s.ca[r][0], s.trail[i]);
        }
    }
    expectWatchersValid(s);

    // The solver still answers correctly with the compacted arena.
    s.budgetOff();
    s.setNeedModel(true);
    lbool res = s.solve_(false, 0);
    ASSERT_NE(res, l_Undef);
    if (res == l_True)
        for (const auto& c : f) {
            bool sat = false;
            for (int d : c) sat = sat || (s.model[var(lit(d))] ^ sign(lit(d))) == l_True;
            EXPECT_TRUE(sat);
        }
}

TEST(SolverClauseStore, GarbageCollectWithNoLiveClauses) {
    Solver s;
    load(s, 3, {{1, 2, 3}});
    s.removeClause(s.clauses[0]);
    // The list still holds the reference to the freed clause, which the collection must not copy
    // as live.
    s.clauses.clear();
    s.garbageCollect();
    EXPECT_EQ(s.ca.size(), 0u);
    // All 5 words were wasted, so 5 - 5 = 0 words are needed and the new arena never gets a
    // buffer.
    EXPECT_EQ(s.ca.capacity(), 0u);
    EXPECT_EQ(s.ca.data(), nullptr);
    EXPECT_EQ(s.watches[lit(-1)].size(), 0);
}

TEST(SolverClauseStore, CheckGarbageComparesWastedWithTheFraction) {
    Solver s;
    load(s, 4, {{1, 2, 3}, {1, 2, 4}, {2, 3, 4}, {-1, -2, -3}, {-2, -3, -4}});
    // 25 words used; removing one clause wastes 5 = 20%: not above 0.2.
    ASSERT_EQ(s.ca.size(), 25u);
    s.removeClause(s.clauses[0]);
    for (int i = 1; i < s.clauses.size(); i++) s.clauses[i - 1] = s.clauses[i];
    s.clauses.shrink(1);
    // 5 is not greater than 25 * 0.2 = 5, so nothing happens. With 0.19 the limit is 4.75 and the
    // collection runs.
    s.checkGarbage();
    EXPECT_EQ(s.ca.wasted(), 5u);
    s.checkGarbage(0.19);
    EXPECT_EQ(s.ca.wasted(), 0u);
    EXPECT_EQ(s.ca.size(), 20u);
    // After the shift the first entry is the former second clause {1, 2, 4}, whose last literal
    // tells it apart from the removed one.
    EXPECT_EQ(s.ca[s.clauses[0]][2], lit(4));
}

TEST(SolverClauseStore, GarbageCollectRewritesTheReasonsOfTheTrail) {
    std::mt19937 rng(11);
    Formula f = random3Sat(rng, 40, 170);
    Solver s;
    load(s, 40, f);
    // Decide until some literals are implied, undoing decisions that conflict.
    for (int v = 0; v < 40 && s.decisionLevel() < 8; v++) {
        if (s.value(v) != l_Undef) continue;
        s.newDecisionLevel();
        s.uncheckedEnqueue(mkLit(v, true));
        // Only the level just opened is undone. Earlier decisions and what they imply stay on the
        // trail.
        if (s.propagate() != CRef_Undef) s.cancelUntil(s.decisionLevel() - 1);
    }
    // Waste words with clauses that are not reasons.
    int j = 0, removed = 0;
    for (int i = 0; i < s.clauses.size(); i++) {
        // Locked clauses are reasons of current assignments and must survive, as their rewriting
        // is what is tested. Kept clauses are packed to the front in order through j.
        if (removed < 20 && !s.locked(s.ca[s.clauses[i]])) {
            s.removeClause(s.clauses[i]);
            removed++;
        } else {
            s.clauses[j++] = s.clauses[i];
        }
    }
    s.clauses.shrink(s.clauses.size() - j);
    int implied = 0;
    for (int i = 0; i < s.trail.size(); i++) implied += s.reason(var(s.trail[i])) != CRef_Undef;
    // Without a few implied literals the loop after the collection would check nothing and still
    // pass.
    ASSERT_GT(implied, 3);

    s.garbageCollect();
    // Marks the word offsets where a clause starts, so a reason that was left at its old offset,
    // or points into the middle of a clause, is caught even when it lies within the arena.
    std::vector<bool> isClause(s.ca.size(), false);
    for (int i = 0; i < s.clauses.size(); i++) isClause[s.clauses[i]] = true;
    for (int i = 0; i < s.trail.size(); i++) {
        CRef r = s.reason(var(s.trail[i]));
        if (r == CRef_Undef) continue;
        ASSERT_LT(r, s.ca.size());
        EXPECT_TRUE(isClause[r]);
        EXPECT_EQ(s.ca[r][0], s.trail[i]);
        EXPECT_TRUE(s.locked(s.ca[r]));
    }
    expectWatchersValid(s);
}
