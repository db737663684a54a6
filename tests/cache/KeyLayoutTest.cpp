#include <gtest/gtest.h>

#include <vector>

#include "CacheTestUtil.h"
#include "occurrence/DynamicOccurrenceManager.h"

using namespace pmc;
using namespace pmc::cachetest;

namespace {

// A manager over `clauses` with the literals of `assigned` made true, and a
// key builder and cache sized for it.
struct Fixture {
    DynamicOccurrenceManager occ;
    BucketManager bm;
    CacheCNF<IntegerCount> cache;
    vec<Lit> units;

    Fixture(vec<vec<Lit> >& clauses, int nbVar, std::initializer_list<int> assigned)
        : occ(clauses, nbVar), bm(&occ, clauses.size(), nbVar, occ.getMaxSizeClause()) {
        cache.initHashTable(nbVar, clauses.size(), occ.getMaxSizeClause());
        setVec(units, assigned);
        occ.preUpdate(units);
    }
    ~Fixture() { occ.postUpdate(units); }

    Key key(const std::vector<int>& vars) {
        vec<int> comp;
        setVars(comp, vars);
        return buildKey(bm, cache, comp);
    }
};

}  // namespace

// Component (x2, x5, x7) (0-based) whose touched clauses, restricted to the
// unassigned literals, are (x2 | -x5), (-x2 | x5 | x7) and (x5 | x7). Every
// way of writing the same residual formula must give the same words.
TEST(CacheKey, WorkedExampleAndItsEquivalentForms) {
    // DIMACS numbering: variable v is v + 1; x0 = 1, x1 = 2 are made false,
    // x4 = 5 true.
    typedef std::vector<std::vector<int> > Clauses;
    struct Case {
        const char* what;
        Clauses clauses;
    };
    const Case cases[] = {
        {"as listed", {{3, -6, 1}, {-3, 6, 8, 1}, {6, 8, 2}}},
        {"reversed", {{6, 8, 2}, {-3, 6, 8, 1}, {3, -6, 1}}},
        {"literals shuffled", {{1, -6, 3}, {8, 1, 6, -3}, {2, 8, 6}}},
        {"a clause repeated", {{-3, 6, 8, 1}, {3, -6, 1}, {6, 8, 2}, {-3, 8, 2, 6}}},
        {"untouched and satisfied clauses added",
         {{3, 8}, {3, -6, 1}, {5, -8, 1}, {-3, 6, 8, 1}, {6, 8, 2}, {-5, 3, -6}}},
    };
    for (const Case& c : cases) {
        vec<vec<Lit> > cls;
        for (const std::vector<int>& cl : c.clauses) {
            cls.push();
            for (int d : cl) cls.last().push(dimacsLit(d));
        }
        Fixture f(cls, 8, {-1, -2, 5});
        Key k = f.key({2, 5, 7});
        EXPECT_EQ(k.formula, (std::vector<uint64_t>{0x0302830503040182ull, 0x0000000000000005ull})) << c.what;
        EXPECT_EQ(k.info, (std::vector<uint64_t>{0x0000000002000012ull, 0x0306080000000000ull})) << c.what;
    }
}

// Only touched clauses enter the formula part: a clause satisfied by a true
// literal is in no list of an unassigned literal, and a clause with no false
// literal is in the lists but skipped.
TEST(CacheKey, ComponentWithoutTouchedClauseHasNoFormulaPart) {
    vec<vec<Lit> > cls;
    addClause(cls, {3, -6});      // untouched
    addClause(cls, {6, 8});       // untouched
    addClause(cls, {-1, -3, 8});  // satisfied by x0 false
    Fixture f(cls, 8, {-1});
    Key k = f.key({2, 5, 7});
    EXPECT_TRUE(k.formula.empty());
    EXPECT_EQ(k.info[0] >> 24, 0u);
    EXPECT_EQ(k.info, (std::vector<uint64_t>{0x12ull, 0x0306080000000000ull}));
    EXPECT_EQ(k.hash, CacheCNF<IntegerCount>::hash(k.info.data(), 2) ^ 0xdeadbeefu);
}

// Clauses of one length are in increasing order of their codes, a clause
// that is a prefix of another is not confused with it, and lengths come in
// increasing order, each behind its marker.
TEST(CacheKey, ClausesGroupedByLengthInCodeOrder) {
    vec<vec<Lit> > cls;  // variables 1..4 (0-based 0..3) in the component, x4 (DIMACS 5) false
    addClause(cls, {-2, 3, 4, 5});
    addClause(cls, {1, 2, 5});
    addClause(cls, {1, 2, 3, 5});
    addClause(cls, {-1, 5});
    addClause(cls, {1, -2, 5});
    addClause(cls, {1, 2, 5});
    Fixture f(cls, 5, {-5});
    Key k = f.key({0, 1, 2, 3});
    // codes: x0=1 -x0=2 x1=3 -x1=4 x2=5 x3=7
    // fields: 0x81 2 | 0x82 1 3 1 4 | 0x83 1 3 5  4 5 7
    EXPECT_EQ(k.formula, (std::vector<uint64_t>{0x8304010301820281ull, 0x0000070504050301ull}));
}

// The first marker carries at most the number of variables, so when every
// touched clause is longer (a tautology here), the part opens with an empty
// group.
TEST(CacheKey, ClausesLongerThanTheComponent) {
    vec<vec<Lit> > cls;
    addClause(cls, {1, -1, 2, 3});
    Fixture f(cls, 3, {-3});
    Key k = f.key({0, 1});
    EXPECT_EQ(k.formula, std::vector<uint64_t>{0x0000000302018382ull});  // 0x82 | 0x83 1 2 3
}

TEST(CacheKey, InfoPartListOrBitmap) {
    vec<vec<Lit> > none;
    DynamicOccurrenceManager occ(none, 400);
    BucketManager bm(&occ, 0, 400, 0);
    struct Case {
        const char* what;
        std::vector<int> vars;
        std::vector<uint64_t> words;
    };
    std::vector<int> from300;
    for (int v = 300; v <= 340; v++) from300.push_back(v);
    std::vector<int> nine = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<int> sixteen;
    for (int v = 0; v < 16; v++) sixteen.push_back(v);
    std::vector<int> wide = {5, 70000};
    const Case cases[] = {
        // largest variable + 1 = 201 fits a byte; 4 / 8 = 0 is not above the bitmap's 4 words
        {"8-bit list", {0, 64, 65, 200}, {0x0000000000000012ull, 0x014142c900000000ull}},
        // a second word holds the ninth variable
        {"8-bit list over two words", nine, {0x22ull, 0x0102030405060708ull, 0x0900000000000000ull}},
        // 16 / 8 = 2 is above the bitmap's single word
        {"bitmap of one word", sixteen, {0x10ull, 0x000000000000ffffull}},
        // 341 needs two bytes; 41 / 4 = 10 is above the bitmap's 6 words
        {"bitmap of six words", from300, {0x60ull, 0, 0, 0, 0, 0xfffff00000000000ull, 0x00000000001fffffull}},
        {"32-bit list", wide, {0x14ull, 0x0000000600011171ull}},
        {"16-bit list", {300, 301, 302, 303, 304}, {0x23ull, 0x012d012e012f0130ull, 0x0131000000000000ull}},
    };
    for (const Case& c : cases) {
        vec<int> v;
        setVars(v, c.vars);
        std::vector<uint64_t> tab(c.words.size() + 2, 0xababababababababull);
        int sz = bm.saveDataInfo(tab.data(), v, 0x1234);
        ASSERT_EQ(sz, (int)c.words.size()) << c.what;
        EXPECT_EQ(tab[0] >> 24, 0x1234u) << c.what;
        tab[0] &= 0xffffff;
        EXPECT_EQ(std::vector<uint64_t>(tab.begin(), tab.begin() + sz), c.words) << c.what;
    }
}

// The formula fields are as narrow as 4n + 8 allows: 8 bits up to 61
// variables, 16 bits up to 16381, then 32 bits. Seen on a single touched
// unit clause: a marker for length 1 followed by the code 1.
TEST(CacheKey, FormulaFieldWidth) {
    struct Case {
        int n;
        uint64_t word;
    };
    const Case cases[] = {
        {61, 0x0181ull},
        {62, 0x00018001ull},
        {16381, 0x00018001ull},
        {16382, 0x0000000180000001ull},
    };
    for (const Case& c : cases) {
        vec<vec<Lit> > cls;
        cls.push();
        cls.last().push(mkLit(0));
        cls.last().push(mkLit(c.n));
        DynamicOccurrenceManager occ(cls, c.n + 1);
        BucketManager bm(&occ, 1, c.n + 1, 2);
        CacheCNF<IntegerCount> cache;
        cache.initHashTable(c.n + 1, 1, 2);
        vec<Lit> units;
        units.push(mkLit(c.n, true));
        occ.preUpdate(units);
        vec<int> comp;
        for (int v = 0; v < c.n; v++) comp.push(v);
        Key k = buildKey(bm, cache, comp);
        EXPECT_EQ(k.formula, std::vector<uint64_t>{c.word}) << c.n << " variables";
        EXPECT_EQ(k.info[0] >> 24, 1u);
        occ.postUpdate(units);
    }
}
