// Key building must not allocate: its rows, marks, bucket lists and renaming
// table are sized once for the clause store and reused. Allocations are
// counted by wrapping the C allocator of this test program (operator new
// ends up there too). Sanitizer builds bring their own allocator, so the
// count is only taken in plain builds.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <vector>

#include "CacheTestUtil.h"
#include "occurrence/DynamicOccurrenceManager.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PMC_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define PMC_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef PMC_COUNT_ALLOCATIONS
#define PMC_COUNT_ALLOCATIONS 1
#endif

#if PMC_COUNT_ALLOCATIONS
static bool countingAllocations = false;
static long nbAllocations = 0;

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);

void* malloc(size_t n) {
    if (countingAllocations) nbAllocations++;
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t sz) {
    if (countingAllocations) nbAllocations++;
    return __libc_calloc(n, sz);
}
void* realloc(void* p, size_t n) {
    if (countingAllocations) nbAllocations++;
    return __libc_realloc(p, n);
}
}
#endif

using namespace pmc;
using namespace pmc::cachetest;

TEST(CacheKeyAllocation, KeyBuildingAllocatesNothing) {
#if !PMC_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocations are not counted under a sanitizer";
#else
    // 1500 clauses over 300 variables, each with one of 8 guard variables;
    // with every guard false, every clause is touched, which makes the
    // refinement split buckets as much as it ever does on 3-literal rows.
    const int nbVar = 308, nbClause = 1500;
    std::mt19937 rng(7);
    vec<vec<Lit> > cls;
    for (int i = 0; i < nbClause; i++) {
        cls.push();
        int len = i % 50 == 0 ? 9 : 3;
        for (int j = 0; j < len; j++) cls.last().push(mkLit((int)(rng() % 300), rng() % 2));
        cls.last().push(mkLit(300 + (int)(rng() % 8)));
    }
    DynamicOccurrenceManager occ(cls, nbVar);
    BucketManager bm(&occ, occ.getNbClause(), nbVar, occ.getMaxSizeClause());
    CacheCNF<IntegerCount> cache;
    cache.initHashTable(nbVar, occ.getNbClause(), occ.getMaxSizeClause());
    std::vector<uint64_t> info(2 * nbVar + 2), formula(2 * nbClause * occ.getMaxSizeClause());

    vec<Lit> guards;
    for (int v = 300; v < 308; v++) guards.push(mkLit(v, true));
    occ.preUpdate(guards);

    std::vector<int> committed;
    for (int round = 0; round < 6; round++) {
        vec<Lit> units;
        for (int k = 0; k < 3 * round; k++) {
            Var v = (Var)(rng() % 300);
            if (!occ.varIsAssigned(v)) {
                vec<Lit> one;
                one.push(mkLit(v, rng() % 2));
                occ.preUpdate(one);
                units.push(one[0]);
            }
        }
        vec<int> all;
        for (int v = 0; v < nbVar; v++) all.push(v);
        ListPool<int> comps;
        vec<int> freeVar, notFreeVar;
        occ.computeConnectedComponent(comps, all, freeVar, notFreeVar);
        ASSERT_GT(comps.size(), 0);

        // Encoding alone, on scratch words.
        uint64_t szFormula = 0;
        nbAllocations = 0;
        countingAllocations = true;
        for (int c = 0; c < comps.size(); c++) {
            bm.storeFormula(comps[c], formula.data(), szFormula);
            bm.saveDataInfo(info.data(), comps[c], szFormula);
        }
        countingAllocations = false;
        EXPECT_EQ(nbAllocations, 0) << "round " << round;

        // A whole lookup that hits, once the keys are in the cache.
        for (int c = 0; c < comps.size(); c++) {
            int idx = bm.collectBuckect(comps[c], &cache);
            if (cache.bucketAlreadyExist(idx) == -1) {
                cache.fixBucket(idx);
                cache.pushInHashTable(idx);
                cache.putInCache(idx, 1);
            } else {
                cache.removeBucket(idx);
            }
        }
        nbAllocations = 0;
        countingAllocations = true;
        int hits = 0;
        for (int c = 0; c < comps.size(); c++) {
            int idx = bm.collectBuckect(comps[c], &cache);
            if (cache.bucketAlreadyExist(idx) != -1) hits++;
            cache.removeBucket(idx);
        }
        countingAllocations = false;
        EXPECT_EQ(nbAllocations, 0) << "round " << round;
        EXPECT_EQ(hits, comps.size());

        for (int i = units.size() - 1; i >= 0; i--) {
            vec<Lit> one;
            one.push(units[i]);
            occ.postUpdate(one);
        }
    }
    occ.postUpdate(guards);
#endif
}
