// Random residual formulas: every key is checked word for word against a
// direct encoding of the residual formula, and cache lookups must hit
// exactly when the same variable set with the same touched clauses
// (restricted to unassigned literals, up to order and duplicates) was seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "CacheTestUtil.h"
#include "cache/ComponentSetIndex.h"
#include "occurrence/DynamicOccurrenceManager.h"

using namespace pmc;
using namespace pmc::cachetest;

namespace {

typedef std::vector<int> Codes;

// A component's residual: its variables and its touched clauses as sets of
// literal codes.
struct Residual {
    std::vector<int> vars;
    std::set<Codes> clauses;
    bool operator<(const Residual& o) const {
        return vars != o.vars ? vars < o.vars : clauses < o.clauses;
    }
};

struct ByLengthThenCodes {
    bool operator()(const Codes& a, const Codes& b) const {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    }
};

int width(uint64_t x) { return x < 256 ? 8 : x < 65536 ? 16 : 32; }

// The key written out from its definition, with ordinary containers.
Key referenceKey(const Residual& r) {
    int n = (int)r.vars.size();
    std::map<int, int> pos;
    for (int i = 0; i < n; i++) pos[r.vars[i]] = i;
    std::set<Codes, ByLengthThenCodes> renamed;
    for (const Codes& c : r.clauses) {
        Codes k;
        for (int lit : c) k.push_back(2 * pos[lit >> 1] + (lit & 1) + 1);
        std::sort(k.begin(), k.end());
        renamed.insert(k);
    }

    int W = width(4ull * n + 8);
    std::vector<uint64_t> fields;
    if (!renamed.empty() && n < (int)renamed.begin()->size()) fields.push_back((1ull << (W - 1)) + n);
    size_t lastLen = 0;
    for (const Codes& k : renamed) {
        if (k.size() != lastLen) fields.push_back((1ull << (W - 1)) + k.size());
        lastLen = k.size();
        for (int code : k) fields.push_back(code);
    }
    Key key;
    int perWord = 64 / W;
    for (size_t f = 0; f < fields.size(); f++) {
        if (f % perWord == 0) key.formula.push_back(0);
        key.formula.back() |= fields[f] << ((f % perWord) * W);
    }

    uint64_t header = (uint64_t)key.formula.size() << 24;
    uint64_t top = (uint64_t)r.vars.back() + 1;
    int w = width(top), k = 64 / w;
    uint64_t P = top / 64 + 1;
    if ((uint64_t)(n / k) > P) {
        key.info.assign(P + 1, 0);
        key.info[0] = header | P << 4;
        for (int v : r.vars) key.info[1 + v / 64] |= 1ull << (v % 64);
    } else {
        key.info.push_back(0);
        for (int i = 0; i < n; i++) {
            if (i % k == 0) key.info.push_back(0);
            key.info.back() |= (uint64_t)(r.vars[i] + 1) << (64 - w * (i % k + 1));
        }
        key.info[0] = header | (key.info.size() - 1) << 4 | (w == 8 ? 2 : w == 16 ? 3 : 4);
    }
    return key;
}

struct Formula {
    int nbVar;
    std::vector<std::vector<Lit> > clauses;
};

Formula randomFormula(std::mt19937& rng, int nbVar, int nbClause, int maxLen) {
    Formula f;
    f.nbVar = nbVar;
    for (int i = 0; i < nbClause; i++) {
        int len = 1 + (int)(rng() % maxLen);
        std::vector<int> vars(nbVar);
        for (int v = 0; v < nbVar; v++) vars[v] = v;
        std::shuffle(vars.begin(), vars.end(), rng);
        std::vector<Lit> c;
        for (int j = 0; j < len && j < nbVar; j++) c.push_back(mkLit(vars[j], rng() % 2));
        if (rng() % 10 == 0) c.push_back(~c[0]);  // now and then a tautology
        f.clauses.push_back(c);
    }
    return f;
}

void toClauses(const Formula& f, vec<vec<Lit> >& cls) {
    for (const std::vector<Lit>& c : f.clauses) {
        cls.push();
        for (Lit l : c) cls.last().push(l);
    }
}

// The residual of component `vars` under `value` (per variable: -1
// unassigned, 0 false, 1 true), computed from the clauses alone.
Residual residualOf(const Formula& f, const std::vector<int>& value, const std::vector<int>& vars) {
    Residual r;
    r.vars = vars;
    std::set<int> inComp(vars.begin(), vars.end());
    for (const std::vector<Lit>& c : f.clauses) {
        bool sat = false, touched = false;
        Codes rest;
        for (Lit l : c) {
            int val = value[var(l)];
            if (val == -1) {
                rest.push_back(toInt(l));
                continue;
            }
            if ((val == 1) != sign(l)) sat = true;
            else touched = true;
        }
        if (sat || !touched || rest.empty() || !inComp.count(rest[0] >> 1)) continue;
        std::sort(rest.begin(), rest.end());
        rest.erase(std::unique(rest.begin(), rest.end()), rest.end());
        r.clauses.insert(rest);
    }
    return r;
}

class KeyOracle {
public:
    CacheCNF<IntegerCount> cache;
    std::map<Residual, int> seen;  // residual -> its committed entry
    int hits = 0, misses = 0;
    int largest = 0, bitmaps = 0;

    // Looks the component up, checking the key words and the outcome.
    // With touched, the key is built from those clauses (as the component
    // split lists them) instead of from the occurrence lists.
    void check(BucketManager& bm, const Formula& f, const std::vector<int>& value, vec<int>& comp,
               const vec<int>* touched = nullptr) {
        std::vector<int> vars;
        for (int i = 0; i < comp.size(); i++) vars.push_back(comp[i]);
        Residual r = residualOf(f, value, vars);
        largest = std::max(largest, comp.size());

        int idx = touched ? bm.collectBuckect(comp, *touched, &cache) : bm.collectBuckect(comp, &cache);
        Key got = readKey(cache, idx);
        Key want = referenceKey(r);
        ASSERT_EQ(got.info, want.info) << describe(r);
        ASSERT_EQ(got.formula, want.formula) << describe(r);
        if ((got.info[0] & 15) == 0) bitmaps++;

        int hit = cache.bucketAlreadyExist(idx);
        auto it = seen.find(r);
        if (it == seen.end()) {
            ASSERT_EQ(hit, -1) << describe(r);
            cache.fixBucket(idx);
            cache.pushInHashTable(idx);
            cache.putInCache(idx, IntegerCount(idx));
            seen[r] = idx;
            misses++;
        } else {
            ASSERT_EQ(hit, it->second) << describe(r);
            ASSERT_TRUE(cache.getCacheBucket(hit).fc == hit);
            cache.removeBucket(idx);
            hits++;
        }
    }

    static std::string describe(const Residual& r) {
        std::string s = "vars";
        for (int v : r.vars) s += " " + std::to_string(v);
        s += "; clauses";
        for (const Codes& c : r.clauses) {
            s += " (";
            for (int lit : c) s += (lit & 1 ? " -" : " ") + std::to_string(lit >> 1);
            s += " )";
        }
        return s;
    }
};

// Components of the current assignment, plus the union of all of them
// (also closed, and larger), keyed both from the occurrence lists and from
// the touched clauses the split lists.
void checkComponents(KeyOracle& oracle, DynamicOccurrenceManager& occ, BucketManager& bm, const Formula& f,
                     const std::vector<int>& value) {
    vec<int> all;
    for (int v = 0; v < f.nbVar; v++) all.push(v);
    ListPool<int> comps, touched;
    vec<int> freeVar, notFreeVar;
    occ.computeConnectedComponent(comps, all, freeVar, notFreeVar, &touched);
    ASSERT_EQ(touched.size(), comps.size());
    vec<int> allTouched;
    for (int i = 0; i < comps.size(); i++) {
        oracle.check(bm, f, value, comps[i]);
        oracle.check(bm, f, value, comps[i], &touched[i]);
        // The formula part is written within its own words: those after it
        // keep what they held.
        const uint64_t kSentinel = 0x5a5a5a5a5a5a5a5aull;
        std::vector<uint64_t> words(16 + (size_t)touched[i].size() * f.nbVar, kSentinel);
        uint64_t sz = 0;
        bm.storeFormulaOfClauses(comps[i], touched[i], words.data(), sz);
        for (size_t w = sz; w < words.size(); w++) ASSERT_EQ(words[w], kSentinel) << "word " << w << " of " << sz;
        for (int j = 0; j < touched[i].size(); j++) allTouched.push(touched[i][j]);
    }
    if (comps.size() > 1) {
        oracle.check(bm, f, value, notFreeVar);
        oracle.check(bm, f, value, notFreeVar, &allTouched);
    }
}

void assignRandom(std::mt19937& rng, const Formula& f, std::vector<int>& value, vec<Lit>& lits, int count) {
    lits.clear();
    for (int tries = 0; tries < 4 * count && lits.size() < count; tries++) {
        int v = (int)(rng() % f.nbVar);
        if (value[v] != -1) continue;
        value[v] = (int)(rng() % 2);
        lits.push(mkLit(v, value[v] == 0));
    }
}

void unassign(std::vector<int>& value, vec<Lit>& lits) {
    for (int i = 0; i < lits.size(); i++) value[var(lits[i])] = -1;
}

}  // namespace

TEST(CacheKeyRandom, EqualKeysExactlyForEqualResiduals) {
    std::mt19937 rng(20240611);
    KeyOracle oracle;
    // Sized for the largest formula below.
    oracle.cache.initHashTable(80, 120, 6);

    struct Regime {
        int nbVar, nbClause, maxLen, maxAssign, rounds;
    };
    // Few variables make equal residuals frequent; more variables reach the
    // bitmap form (16+ variables) and 16-bit formula fields (62+); dense
    // formulas give components with many touched clauses; rows of up to 10
    // literals over 8-bit and 16-bit fields share their first codes (the
    // sort's prefix) with other rows.
    const Regime regimes[] = {{4, 4, 3, 2, 50},   {6, 8, 3, 3, 30},   {8, 30, 4, 4, 20},
                              {40, 60, 3, 20, 6}, {80, 120, 5, 4, 4}, {30, 120, 4, 6, 6},
                              {20, 30, 10, 3, 10}, {75, 120, 9, 3, 4}, {12, 40, 10, 2, 10}};
    for (const Regime& g : regimes) {
        for (int round = 0; round < g.rounds; round++) {
            Formula f = randomFormula(rng, g.nbVar, 1 + (int)(rng() % g.nbClause), g.maxLen);
            vec<vec<Lit> > cls;
            toClauses(f, cls);
            DynamicOccurrenceManager occ(cls, f.nbVar);
            // One builder for all encodings over this manager: it must be
            // left clean by each of them.
            BucketManager bm(&occ, cls.size(), f.nbVar, occ.getMaxSizeClause());
            std::vector<int> value(f.nbVar, -1);

            for (int step = 0; step < 3; step++) {
                vec<Lit> outer, inner;
                assignRandom(rng, f, value, outer, 1 + (int)(rng() % g.maxAssign));
                occ.preUpdate(outer);
                checkComponents(oracle, occ, bm, f, value);

                assignRandom(rng, f, value, inner, 1 + (int)(rng() % g.maxAssign));
                occ.preUpdate(inner);
                checkComponents(oracle, occ, bm, f, value);
                occ.postUpdate(inner);
                unassign(value, inner);

                checkComponents(oracle, occ, bm, f, value);  // as before the inner step: hits
                occ.postUpdate(outer);
                unassign(value, outer);
                if (HasFatalFailure()) return;
            }
        }
    }
    // Both outcomes and both info forms must have been exercised for the
    // test to mean anything.
    EXPECT_GT(oracle.hits, 100);
    EXPECT_GT(oracle.misses, 100);
    EXPECT_GT(oracle.bitmaps, 20);
    EXPECT_GE(oracle.largest, 62);  // 16-bit formula fields
}

// Rows longer than 7 literals take the general sort of the builder; two long
// clauses that differ only in a false literal must give one row.
TEST(CacheKeyRandom, LongIdenticalRowsAppearOnce) {
    Formula f;
    f.nbVar = 10;
    std::vector<Lit> head;
    for (int v = 0; v < 8; v++) head.push_back(mkLit(v, v % 3 == 0));
    for (int extra : {8, 9}) {
        std::vector<Lit> c = head;
        c.push_back(mkLit(extra, false));
        f.clauses.push_back(c);
    }
    f.clauses.push_back({mkLit(0, false), mkLit(1, false), mkLit(9, false)});
    vec<vec<Lit> > cls;
    toClauses(f, cls);
    DynamicOccurrenceManager occ(cls, f.nbVar);
    BucketManager bm(&occ, cls.size(), f.nbVar, occ.getMaxSizeClause());
    KeyOracle oracle;
    oracle.cache.initHashTable(f.nbVar, cls.size(), occ.getMaxSizeClause());
    std::vector<int> value(f.nbVar, -1);
    value[8] = value[9] = 0;
    vec<Lit> falsified;
    falsified.push(mkLit(8, true));
    falsified.push(mkLit(9, true));
    occ.preUpdate(falsified);
    checkComponents(oracle, occ, bm, f, value);
    occ.postUpdate(falsified);
}

// Rows longer than 7 literals are sorted by a prefix of their first codes,
// then within equal prefixes by the whole rows: three rows that share their
// first seven literals, listed against the key order of their eighth (a
// false literal makes each a touched clause of the key).
TEST(CacheKeyRandom, RowsWithEqualPrefixesComeInKeyOrder) {
    Formula f;
    f.nbVar = 11;
    for (int last : {9, 8, 7}) {
        std::vector<Lit> c;
        for (int v = 0; v < 7; v++) c.push_back(mkLit(v, v % 2 == 0));
        c.push_back(mkLit(last, false));
        c.push_back(mkLit(10, false));
        f.clauses.push_back(c);
    }
    vec<vec<Lit> > cls;
    toClauses(f, cls);
    DynamicOccurrenceManager occ(cls, f.nbVar);
    BucketManager bm(&occ, cls.size(), f.nbVar, occ.getMaxSizeClause());
    KeyOracle oracle;
    oracle.cache.initHashTable(f.nbVar, cls.size(), occ.getMaxSizeClause());
    std::vector<int> value(f.nbVar, -1);
    value[10] = 0;
    vec<Lit> falsified;
    falsified.push(mkLit(10, true));
    occ.preUpdate(falsified);
    checkComponents(oracle, occ, bm, f, value);
    occ.postUpdate(falsified);
}

// The component split of a small formula can give each component's
// variables and unsatisfied clauses as sets instead of its touched clauses.
// Within one formula, the same sets must always give the same key (the
// shortcut of ComponentSetIndex rests on it), the touched clauses listed
// from the sets must give the key of the occurrence lists, and the index
// must only ever answer with the entry stored for exactly those sets.
TEST(CacheKeyRandom, SameSetsGiveTheSameKey) {
    std::mt19937 rng(4242);
    CacheCNF<IntegerCount> cache;
    cache.initHashTable(450, 450, 5);
    int repeats = 0, indexHits = 0;
    for (int nbVar : {6, 12, 60, 100, 250, 450})
        for (int round = 0; round < 12; round++) {
            Formula f = randomFormula(rng, nbVar, 1 + (int)(rng() % nbVar), 3 + round % 3);
            vec<vec<Lit> > cls;
            toClauses(f, cls);
            DynamicOccurrenceManager occ(cls, f.nbVar);
            BucketManager bm(&occ, cls.size(), f.nbVar, occ.getMaxSizeClause());
            int words = occ.setWords();
            ASSERT_GT(words, 0);
            // Four slots as well: there, different sets keep meeting in a slot.
            ComponentSetIndex index, tiny;
            index.init(words);
            tiny.init(words, 2);
            std::map<std::vector<uint64_t>, Key> keyOf;
            std::map<std::vector<uint64_t>, int> idOf;
            std::vector<int> value(f.nbVar, -1);
            vec<int> all;
            for (int v = 0; v < f.nbVar; v++) all.push(v);

            for (int step = 0; step < 12; step++) {
                vec<Lit> lits;
                assignRandom(rng, f, value, lits, 1 + (int)(rng() % (1 + nbVar / 4)));
                occ.preUpdate(lits);
                ListPool<int> comps, touched;
                vec<int> freeVar, notFreeVar;
                vec<uint64_t> sets;
                bool unused = true;
                int n = occ.computeConnectedComponentUnderPhases(comps, all, freeVar, notFreeVar, &touched, nullptr,
                                                                 &unused, &sets);
                ASSERT_EQ(sets.size(), 2 * words * n);
                for (int i = 0; i < n; i++) {
                    const uint64_t* s = &sets[2 * words * i];
                    std::vector<uint64_t> pair(s, s + 2 * words);
                    vec<int> listed;
                    occ.touchedClausesOf(s + words, listed);
                    int idx = bm.collectBuckect(comps[i], listed, &cache);
                    Key k = readKey(cache, idx);
                    cache.removeBucket(idx);
                    ASSERT_EQ(k, buildKey(bm, cache, comps[i]));
                    auto it = keyOf.find(pair);
                    if (it != keyOf.end()) {
                        ASSERT_EQ(k, it->second);
                        repeats++;
                    } else
                        keyOf[pair] = k;

                    int found = index.find(s), foundTiny = tiny.find(s);
                    if (found >= 0) {
                        ASSERT_EQ(found, idOf.at(pair));
                        indexHits++;
                    }
                    if (foundTiny >= 0) {
                        ASSERT_EQ(foundTiny, idOf.at(pair));
                    }
                    int id = (int)idOf.size();
                    if (idOf.count(pair) == 0) idOf[pair] = id;
                    index.store(s, idOf[pair]);
                    tiny.store(s, idOf[pair]);
                }
                // Undone half the time, so that earlier residuals come back.
                if (rng() % 2) {
                    occ.postUpdate(lits);
                    unassign(value, lits);
                }
                if (HasFatalFailure()) return;
            }
        }
    EXPECT_GT(repeats, 50);
    EXPECT_GT(indexHits, 50);
}
