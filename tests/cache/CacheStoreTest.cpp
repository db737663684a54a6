#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CacheTestUtil.h"

using namespace pmc;
using namespace pmc::cachetest;

namespace {

// Writes a hand-made key into a fresh entry the way the key builder does.
template <class T>
int putKey(CacheCNF<T>& cache, const std::vector<uint64_t>& info, const std::vector<uint64_t>& formula) {
    int idx = cache.giveMeFreeBucket();
    unsigned int ref = cache.giveMeEmplacementBufferInfo();
    cacheBucket<T>& cb = cache.getCacheBucket(idx);
    cb.refBufferInfo = ref;
    uint64_t* f = cache.getBufferFormula(cb.refFormula);
    for (size_t i = 0; i < formula.size(); i++) f[i] = formula[i];
    uint64_t* in = cache.getBufferInfo(ref);
    for (size_t i = 0; i < info.size(); i++) in[i] = info[i];
    cb.szInfo = (unsigned int)info.size();
    cb.szFormula = (unsigned int)formula.size();
    cb.hashInfoValue = CacheCNF<T>::hash(in, cb.szInfo) ^ CacheCNF<T>::hash(f, cb.szFormula);
    return idx;
}

// One lookup: returns the hit, or commits the fresh entry and returns -1.
template <class T>
int lookup(CacheCNF<T>& cache, int fresh) {
    int hit = cache.bucketAlreadyExist(fresh);
    if (hit != -1) {
        cache.removeBucket(fresh);
        return hit;
    }
    cache.fixBucket(fresh);
    cache.pushInHashTable(fresh);
    return -1;
}

const std::vector<uint64_t> infoA = {0x0000000002000032ull, 0x0102030400000000ull, 0x0506070800000000ull,
                                     0x090a000000000000ull};
const std::vector<uint64_t> formulaA = {0x0302830503040182ull, 0x5ull};

}  // namespace

template <class T>
class CacheStore : public ::testing::Test {
protected:
    CacheCNF<T> cache;
    void SetUp() override { cache.initHashTable(100, 50, 4); }
};

typedef ::testing::Types<IntegerCount, FloatCount> CountTypes;
TYPED_TEST_SUITE(CacheStore, CountTypes);

TYPED_TEST(CacheStore, EntriesComeSixteenAtATimeHighestFirst) {
    CacheCNF<TypeParam>& cache = this->cache;
    EXPECT_EQ(cache.giveMeFreeBucket(), 15);
    EXPECT_EQ(cache.giveMeFreeBucket(), 14);
    for (int e = 13; e >= 0; e--) EXPECT_EQ(cache.giveMeFreeBucket(), e);
    EXPECT_EQ(cache.giveMeFreeBucket(), 31);  // next batch
    cache.removeBucket(31);
    EXPECT_EQ(cache.giveMeFreeBucket(), 31);  // a given-back entry is reused first
    cacheBucket<TypeParam>& cb = cache.getCacheBucket(31);
    EXPECT_TRUE(cb.locked);
    EXPECT_FALSE(cb.empty);
    EXPECT_TRUE(cb.fc == 0);
}

TYPED_TEST(CacheStore, LookupProtocol) {
    CacheCNF<TypeParam>& cache = this->cache;

    // Miss: the entry is committed, locked, and its words stay.
    int first = putKey(cache, infoA, formulaA);
    EXPECT_EQ(lookup(cache, first), -1);
    EXPECT_EQ(cache.getSzBufferInfo(), infoA.size());
    EXPECT_EQ(cache.getSzBufferFormula(), formulaA.size());

    // While the count is being computed, the same key misses.
    int again = putKey(cache, infoA, formulaA);
    EXPECT_EQ(cache.bucketAlreadyExist(again), -1);
    cache.removeBucket(again);

    cache.putInCache(first, TypeParam(42));
    EXPECT_FALSE(cache.getCacheBucket(first).locked);

    // Hit: the fresh entry is given back and the used lengths do not move.
    int fresh = putKey(cache, infoA, formulaA);
    unsigned int freshInfoRef = cache.getCacheBucket(fresh).refBufferInfo;
    unsigned int freshFormulaRef = cache.getCacheBucket(fresh).refFormula;
    EXPECT_EQ(lookup(cache, fresh), first);
    EXPECT_TRUE(cache.getCacheBucket(first).fc == 42);
    EXPECT_TRUE(cache.getCacheBucket(fresh).empty);
    EXPECT_EQ(cache.getSzBufferInfo(), infoA.size());
    EXPECT_EQ(cache.getSzBufferFormula(), formulaA.size());

    // The next key takes the given-back entry and overwrites its words.
    std::vector<uint64_t> formulaB = {0x0302830503040182ull, 0x6ull};
    int next = putKey(cache, infoA, formulaB);
    EXPECT_EQ(next, fresh);
    EXPECT_EQ(cache.getCacheBucket(next).refBufferInfo, freshInfoRef);
    EXPECT_EQ(cache.getCacheBucket(next).refFormula, freshFormulaRef);
    EXPECT_EQ(lookup(cache, next), -1);  // differs in the last formula word only
    cache.putInCache(next, TypeParam(7));

    // Both are now found, each with its own count.
    int probeA = putKey(cache, infoA, formulaA);
    EXPECT_EQ(lookup(cache, probeA), first);
    int probeB = putKey(cache, infoA, formulaB);
    EXPECT_EQ(lookup(cache, probeB), next);
    EXPECT_TRUE(cache.getCacheBucket(next).fc == 7);
}

// Keys that share a hash chain must still be told apart by every part of
// the comparison: the header, the inner and last info words, the formula
// length and words. All keys below are forced into one chain with one hash.
TYPED_TEST(CacheStore, OnlyEqualKeysMatchWithinAChain) {
    CacheCNF<TypeParam>& cache = this->cache;
    std::vector<std::pair<std::vector<uint64_t>, std::vector<uint64_t> > > keys = {
        {infoA, formulaA},
        {{0x0000000002000033ull, infoA[1], infoA[2], infoA[3]}, formulaA},   // form
        {{infoA[0], infoA[1], 0x0506070900000000ull, infoA[3]}, formulaA},   // inner info word
        {{infoA[0], infoA[1], infoA[2], 0x090b000000000000ull}, formulaA},   // last info word
        {{0x0000000003000032ull, infoA[1], infoA[2], infoA[3]}, formulaA},   // formula length in header
        {infoA, {formulaA[0]}},                                              // formula length
        {infoA, {formulaA[0] + 1, formulaA[1]}},                             // first formula word
        {{0x0000000002000012ull, infoA[1]}, formulaA},                       // info length
    };
    const unsigned int chain = 12345;
    std::vector<int> committed;
    for (size_t i = 0; i < keys.size(); i++) {
        int idx = putKey(cache, keys[i].first, keys[i].second);
        cache.getCacheBucket(idx).hashInfoValue = chain;
        EXPECT_EQ(lookup(cache, idx), -1) << "key " << i;
        cache.putInCache(idx, TypeParam((int)i));
        committed.push_back(idx);
    }
    for (size_t i = 0; i < keys.size(); i++) {
        int idx = putKey(cache, keys[i].first, keys[i].second);
        cache.getCacheBucket(idx).hashInfoValue = chain;
        EXPECT_EQ(lookup(cache, idx), committed[i]) << "key " << i;
    }
}

// The table doubles as it fills: every committed key is still found after
// many doublings, including keys whose hashes share the low bits that pick
// a slot, and keys never committed are not.
TYPED_TEST(CacheStore, EveryKeyIsFoundAfterTheTableGrows) {
    CacheCNF<TypeParam>& cache = this->cache;
    const int n = 20000;
    std::vector<int> committed;
    for (int i = 0; i < n; i++) {
        int idx = putKey(cache, infoA, {formulaA[0], (uint64_t)i});
        if (i % 64 == 0) cache.getCacheBucket(idx).hashInfoValue = 77;  // one crowded run of slots
        ASSERT_EQ(lookup(cache, idx), -1) << "key " << i;
        cache.putInCache(idx, TypeParam(i));
        committed.push_back(idx);
    }
    for (int i = 0; i < n; i++) {
        int idx = putKey(cache, infoA, {formulaA[0], (uint64_t)i});
        if (i % 64 == 0) cache.getCacheBucket(idx).hashInfoValue = 77;
        ASSERT_EQ(lookup(cache, idx), committed[i]) << "key " << i;
    }
    int fresh = putKey(cache, infoA, {formulaA[0], (uint64_t)n});
    EXPECT_EQ(lookup(cache, fresh), -1);
}

// Under a budget the cache evicts in batches and goes on. The oldest keys
// are evicted and then simply miss; a key found now and then survives; a
// key still being counted (locked) is never evicted and takes its count
// when it comes; every key still there is found with its own count after
// the keys were moved down, and the memory stays near the budget.
TYPED_TEST(CacheStore, EvictsOldKeysButNeverLockedOrRecentlyFoundOnes) {
    CacheCNF<TypeParam>& cache = this->cache;
    const uint64_t budget = 96 * 1024;
    cache.setBudget(budget, nullptr);
    auto key = [](int i) { return std::vector<uint64_t>{formulaA[0], (uint64_t)(i + 1000)}; };
    // The entry found for key i, or -1; the cache is left as it was.
    auto find = [&](int i) {
        int probe = putKey(cache, infoA, key(i));
        int hit = cache.bucketAlreadyExist(probe);
        cache.removeBucket(probe);
        return hit;
    };

    int locked = putKey(cache, infoA, key(-1));
    ASSERT_EQ(lookup(cache, locked), -1);
    int kept = putKey(cache, infoA, key(-2));
    ASSERT_EQ(lookup(cache, kept), -1);
    cache.putInCache(kept, TypeParam(1000));

    const int n = 5000;
    std::vector<int> entry(n);
    std::vector<unsigned int> generation(n);
    uint64_t largest = 0;
    for (int i = 0; i < n; i++) {
        int idx = putKey(cache, infoA, key(i));
        ASSERT_EQ(lookup(cache, idx), -1) << "key " << i;
        cache.putInCache(idx, TypeParam(i));
        entry[i] = idx;
        generation[i] = cache.generationOf(idx);
        if (i % 50 == 0) {
            ASSERT_EQ(find(-2), kept) << "key " << i;
            cache.noteHit(kept);
        }
        largest = std::max(largest, cache.bytes());
    }
    EXPECT_GT(cache.evictions(), 1000u);
    EXPECT_LE(largest, budget + budget / 16);

    EXPECT_EQ(find(0), -1);
    EXPECT_FALSE(cache.holds(entry[0], generation[0]));
    EXPECT_EQ(find(n - 1), entry[n - 1]);
    EXPECT_TRUE(cache.holds(entry[n - 1], generation[n - 1]));
    EXPECT_EQ(find(-2), kept);
    EXPECT_TRUE(cache.getCacheBucket(kept).fc == 1000);
    EXPECT_EQ(find(-1), -1);  // locked: there, but not found before its count
    cache.putInCache(locked, TypeParam(77));
    ASSERT_EQ(find(-1), locked);
    EXPECT_TRUE(cache.getCacheBucket(locked).fc == 77);

    int found = 0;
    for (int i = 0; i < n; i++) {
        int hit = find(i);
        if (hit == -1) continue;
        found++;
        EXPECT_EQ(hit, entry[i]) << "key " << i;
        EXPECT_TRUE(cache.getCacheBucket(hit).fc == i) << "key " << i;
    }
    EXPECT_EQ(found + 2, cache.nbEntries());
    EXPECT_GT(found, 100);
}

// Two caches under one budget: the larger one gives way, even when the
// other is the one making a key. (The keys are of a realistic size: an
// evicted entry's record stays for the next entry of its cache, so with
// tiny keys the larger cache could free little.)
TYPED_TEST(CacheStore, ASharedBudgetEvictsFromTheLargerCache) {
    CacheCNF<TypeParam>& big = this->cache;
    CacheCNF<TypeParam> small;
    small.initHashTable(100, 50, 4);
    const uint64_t budget = 256 * 1024;
    big.setBudget(budget, &small);
    small.setBudget(budget, &big);
    auto key = [](int i) {
        std::vector<uint64_t> k(24, formulaA[0]);
        k.back() = (uint64_t)i;
        return k;
    };
    int n = 0;
    while (big.evictions() == 0 && n < 100000) {
        int idx = putKey(big, infoA, key(n++));
        ASSERT_EQ(lookup(big, idx), -1);
        big.putInCache(idx, TypeParam(n));
    }
    ASSERT_GT(big.evictions(), 0u);
    uint64_t before = big.evictions();
    for (int i = 0; i < n / 2 && big.evictions() == before; i++) {
        int idx = putKey(small, infoA, key(i));
        ASSERT_EQ(lookup(small, idx), -1);
        small.putInCache(idx, TypeParam(i));
    }
    EXPECT_GT(big.evictions(), before);
    EXPECT_EQ(small.evictions(), 0u);
    EXPECT_LE(big.bytes() + small.bytes(), budget + budget / 16);
}

TYPED_TEST(CacheStore, FormulaArrayNeverAllocatedWithoutClauses) {
    CacheCNF<TypeParam>& cache = this->cache;
    cache.initHashTable(10, 0, 0);
    EXPECT_EQ(cache.getMaxBlockClause(), 0u);
    std::vector<uint64_t> info = {0x12ull, 0x0102000000000000ull};
    int idx = putKey(cache, info, {});
    EXPECT_EQ(cache.getBufferFormula(0), nullptr);
    EXPECT_EQ(cache.getCapBufferFormula(), 0u);
    EXPECT_EQ(cache.getCapBufferInfo(), CacheCNF<TypeParam>::GROW_STEP);
    EXPECT_EQ(lookup(cache, idx), -1);
    cache.putInCache(idx, TypeParam(3));
    EXPECT_EQ(lookup(cache, putKey(cache, info, {})), idx);
}

// The arrays grow by whole steps, and only when the reserve for the largest
// key no longer fits past the used prefix; committed keys survive the move.
TEST(CacheStoreGrowth, GrowsOneStepWhenTheReserveRunsOut) {
    typedef CacheCNF<IntegerCount> Cache;
    Cache cache;
    // maxBucketInfo = 2 * 524282 + 1 + 1 = GROW_STEP - 10
    cache.initHashTable(524282, 1000, 1);
    ASSERT_EQ(cache.getMaxBucketInfo(), Cache::GROW_STEP - 10);

    std::vector<uint64_t> info10(10, 0), info1 = {0x10ull};
    for (int i = 0; i < 10; i++) info10[i] = 0x1000 + i;
    int a = putKey(cache, info10, {7});
    EXPECT_EQ(cache.getCapBufferInfo(), Cache::GROW_STEP);
    EXPECT_EQ(cache.getCapBufferFormula(), Cache::GROW_STEP);  // 2 * 1000 words of reserve
    EXPECT_EQ(lookup(cache, a), -1);
    cache.putInCache(a, 5);

    int b = putKey(cache, info1, {8});  // used 10 + reserve fits exactly
    EXPECT_EQ(cache.getCapBufferInfo(), Cache::GROW_STEP);
    EXPECT_EQ(lookup(cache, b), -1);
    cache.putInCache(b, 6);

    int c = putKey(cache, info1, {9});  // one word short: one more step
    EXPECT_EQ(cache.getCapBufferInfo(), 2 * Cache::GROW_STEP);
    EXPECT_EQ(cache.getCapBufferFormula(), Cache::GROW_STEP);
    cache.removeBucket(c);

    EXPECT_EQ(lookup(cache, putKey(cache, info10, {7})), a);
    EXPECT_EQ(lookup(cache, putKey(cache, info1, {8})), b);
}

namespace {
// The message of what making room for a key threw ("" when it did not).
std::string cannotGrowMessage(CacheCNF<IntegerCount>& cache) {
    try {
        cache.giveMeEmplacementBufferInfo();
    } catch (const CacheMemoryExhausted& e) {
        return e.message();
    }
    return "";
}
}  // namespace

// Sizes past 32 bits are computed in 64 bits rather than wrapped: 2^30
// clauses of 8 literals need 2^34 formula words of reserve, which 32-bit
// indices cannot address, so the count ends instead of overrunning the array.

TEST(CacheStore, ReserveBeyondThirtyTwoBitsIsNotWrapped) {
    CacheCNF<IntegerCount> cache;
    cache.initHashTable(10, 1u << 30, 8);
    EXPECT_EQ(cache.getMaxBlockClause(), 1ull << 33);
    EXPECT_EQ(cannotGrowMessage(cache), "Memory out bufferFormula 137438953472");
}

namespace {
int reallocsBeforeFailure = 0;
void* failingRealloc(void* p, size_t bytes) {
    if (reallocsBeforeFailure-- > 0) return std::realloc(p, bytes);
    return nullptr;
}
}  // namespace

// The failure is thrown (the program ends with status 30, the library
// returns an error), and the cache stays whole: once memory is back, the
// same request succeeds, and the cache is torn down without a fault.
TEST(CacheStore, WordArrayThatCannotGrowThrowsAndStaysWhole) {
    struct Case {
        int okReallocs;
        const char* message;
    };
    const Case cases[] = {
        {0, "Memory out bufferInfo 8388608"},
        {1, "Memory out bufferFormula 8388608"},
    };
    for (const Case& c : cases) {
        CacheCNF<IntegerCount> cache;
        cache.initHashTable(10, 10, 3);
        cache.setWordRealloc(failingRealloc);
        reallocsBeforeFailure = c.okReallocs;
        EXPECT_EQ(cannotGrowMessage(cache), c.message);
        reallocsBeforeFailure = 1 << 30;
        EXPECT_EQ(cannotGrowMessage(cache), "") << c.message;
    }
}
