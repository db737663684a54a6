#pragma once
// The component cache: counts of finished components, keyed by the exact
// encoding of their residual formula (built by BucketManager).
//
// Keys are never copied. A key is written once into the scratch space past
// the used prefixes of two word arrays (info parts and formula parts),
// compared there, and committed by moving the end markers. Entries are
// fixed-size records named by their index. An open-addressed table maps a
// key's hash to entry numbers; each slot holds the entry's hash next to its
// number, so a lookup passes over entries of another hash without touching
// their records or keys (on a large cache each of those is a cache miss),
// and the slots it reads usually share one cache line. The table doubles
// when half full. Nothing is ever evicted.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "cache/CacheBucket.h"
#include "core/ExitStatus.h"
#include "mtl/Vec.h"

namespace pmc {

template <class T>
class CacheCNF {
public:
    static constexpr int INITIAL_SLOTS = 4096;           // a power of two
    static constexpr unsigned int GROW_STEP = 1048576;   // words per growth step of a word array (8 MiB)
    static constexpr uint64_t MAX_WORDS = UINT32_MAX;    // entries index the word arrays with 32 bits

    typedef void* (*ReallocFn)(void*, size_t);

private:
    vec<cacheBucket<T> > tabCached;
    vec<int> freeEmplacementBucket;
    struct Slot {
        unsigned int hash;  // the entry's hashInfoValue
        int entry;          // 1 + the entry number, 0 when the slot is free
    };
    vec<Slot> slots;      // a power of two of them; at most half are used
    int nbUsedSlots = 0;

    // Sizes are kept in 64 bits: clauses x longest clause can exceed 32 bits,
    // and a wrapped reserve would let a key overrun its array.
    uint64_t maxBucketInfo;  // largest info part of a key, in words
    unsigned int capBufferInfo, szBufferInfo;
    uint64_t* bufferInfo;

    uint64_t maxBlockClause;  // clauses x longest clause; a formula part needs at most twice that
    unsigned int capBufferFormula, szBufferFormula;
    uint64_t* bufferFormula;

    ReallocFn wordRealloc;  // how the word arrays grow; tests swap in a failing one

    CacheCNF(const CacheCNF&) = delete;
    CacheCNF& operator=(const CacheCNF&) = delete;

    static void* systemRealloc(void* p, size_t bytes) { return std::realloc(p, bytes); }

    // Grows a word array in steps of GROW_STEP words until `need` words fit.
    // The old block stays valid until the new one is in place; when memory
    // (or the 32-bit index range) runs out the run ends with status 30.
    void reserveWords(uint64_t*& buf, unsigned int& cap, uint64_t need, const char* failFormat) {
        if (cap >= need) return;
        if (need > MAX_WORDS) {
            uint64_t steps = (need + GROW_STEP - 1) / GROW_STEP;
            outOfMemory(failFormat, steps * GROW_STEP);
        }
        while (cap < need) {
            uint64_t newCap = (uint64_t)cap + GROW_STEP;
            if (newCap > MAX_WORDS) newCap = MAX_WORDS;
            void* mem = wordRealloc(buf, newCap * sizeof(uint64_t));
            if (mem == nullptr) outOfMemory(failFormat, newCap);
            buf = static_cast<uint64_t*>(mem);
            cap = (unsigned int)newCap;
        }
    }

    static void outOfMemory(const char* failFormat, uint64_t capWords) {
        std::printf(failFormat, (unsigned long long)(capWords * sizeof(uint64_t)));
        std::fflush(stdout);
        std::exit(EXIT_CACHE_MEMORY);
    }

public:
    CacheCNF()
        : maxBucketInfo(0), capBufferInfo(0), szBufferInfo(0), bufferInfo(nullptr), maxBlockClause(0),
          capBufferFormula(0), szBufferFormula(0), bufferFormula(nullptr), wordRealloc(systemRealloc) {}

    ~CacheCNF() {
        std::free(bufferInfo);
        std::free(bufferFormula);
    }

    // Entries stored, and the memory they take: the table, and the words of
    // the keys in use (the word arrays grow in steps of 8 MiB ahead).
    int nbEntries() const { return nbUsedSlots; }
    uint64_t bytes() const {
        return ((uint64_t)szBufferInfo + szBufferFormula) * sizeof(uint64_t) +
               (uint64_t)slots.size() * sizeof(Slot) + (uint64_t)tabCached.size() * sizeof(cacheBucket<T>);
    }

    void initHashTable(unsigned int mVar, unsigned int nbC, int mSize) {
        setInfoFormula(mVar, nbC, mSize);
        slots.clear(true);
        slots.growToZeroed(INITIAL_SLOTS);
        nbUsedSlots = 0;
        std::free(bufferInfo);
        std::free(bufferFormula);
        capBufferInfo = szBufferInfo = 0;
        bufferInfo = nullptr;
        capBufferFormula = szBufferFormula = 0;
        bufferFormula = nullptr;
    }

    void setInfoFormula(unsigned int mVar, unsigned int nbC, int mSize) {
        uint64_t longest = mSize > 0 ? (uint64_t)mSize : 0;
        maxBlockClause = (uint64_t)nbC * longest;
        maxBucketInfo = 2 * (uint64_t)mVar + longest + 1;
    }

    // A fresh entry for the key about to be built. Entries are made 16 at a
    // time and handed out highest number first.
    int giveMeFreeBucket() {
        if (freeEmplacementBucket.size() == 0) {
            for (int i = 0; i < 16; i++) {
                freeEmplacementBucket.push(tabCached.size());
                tabCached.push();
                tabCached.last().empty = true;
            }
        }
        int e = freeEmplacementBucket.last();
        freeEmplacementBucket.pop();
        cacheBucket<T>& cb = tabCached[e];
        cb.refFormula = szBufferFormula;
        cb.empty = false;
        cb.locked = true;
        return e;
    }

    // Makes sure the largest possible key fits past the used prefixes, so
    // that key building never checks for room. Returns where the info part
    // of the next key starts.
    unsigned int giveMeEmplacementBufferInfo() {
        reserveWords(bufferInfo, capBufferInfo, (uint64_t)szBufferInfo + maxBucketInfo,
                     "Memory out bufferInfo %llu\n");
        reserveWords(bufferFormula, capBufferFormula, (uint64_t)szBufferFormula + 2 * maxBlockClause,
                     "Memory out bufferFormula %llu\n");
        return szBufferInfo;
    }

    // Valid until the next giveMeEmplacementBufferInfo.
    uint64_t* getBufferInfo(int idx) { return bufferInfo + idx; }
    uint64_t* getBufferFormula(int idx) { return bufferFormula + idx; }

    // Bob Jenkins' lookup3 mixing over the 32-bit halves of the words, high
    // half first, three halves per round.
    static unsigned int hash(const uint64_t* entry, unsigned int length) {
        uint32_t a, b, c;
        a = b = c = 0xdeadbeefu + 4u * length;
        uint64_t tail;
        unsigned int i = 0;
        for (;;) {
            if (i + 1 >= length) {
                if (i + 1 != length) return c;
                tail = entry[i];
                break;
            }
            a += hi(entry[i]);
            b += lo(entry[i]);
            c += hi(entry[i + 1]);
            mix(a, b, c);
            if (i + 2 >= length) {
                tail = entry[i + 1];
                break;
            }
            a += lo(entry[i + 1]);
            b += hi(entry[i + 2]);
            c += lo(entry[i + 2]);
            mix(a, b, c);
            i += 3;
        }
        uint32_t th = hi(tail), tl = lo(tail);
        if (th == 0 && tl == 0) return c;
        if (th != 0) {
            if (tl != 0) b += tl;
            a += th;
        }
        final(a, b, c);
        return c;
    }

    // The committed, unlocked entry whose key equals that of the fresh entry
    // idx, or -1.
    int bucketAlreadyExist(int idx) {
        const cacheBucket<T>& r = tabCached[idx];
        const uint64_t* rInfo = bufferInfo + r.refBufferInfo;
        if (slots.size() == 0) return -1;
        unsigned int mask = (unsigned int)slots.size() - 1;
        for (unsigned int i = r.hashInfoValue & mask;; i = (i + 1) & mask) {
            Slot sl = slots[i];
            if (sl.entry == 0) return -1;
            int e = sl.entry - 1;
            if (sl.hash != r.hashInfoValue || e == idx) continue;
            const cacheBucket<T>& b = tabCached[e];
            const uint64_t* bInfo = bufferInfo + b.refBufferInfo;

            // Cheap rejection first: info length, form and the inner info words.
            if (b.szInfo != r.szInfo || ((bInfo[0] ^ rInfo[0]) & 0xffffff) != 0) continue;
            unsigned int j = 1;
            while (j + 1 < r.szInfo && bInfo[j] == rInfo[j]) j++;
            if (j + 1 < r.szInfo) continue;

            if (b.locked || b.empty) continue;
            if (!sameWords(bInfo, rInfo, r.szInfo)) continue;
            if (b.szFormula != r.szFormula) continue;
            if (!sameWords(bufferFormula + b.refFormula, bufferFormula + r.refFormula, r.szFormula)) continue;
            return e;
        }
    }

    void removeBucket(int idx) {
        tabCached[idx].empty = true;
        freeEmplacementBucket.push(idx);
    }

    // Commits the key words of the fresh entry, which must be the last key built.
    void fixBucket(int refBucket) {
        szBufferInfo += tabCached[refBucket].szInfo;
        szBufferFormula += tabCached[refBucket].szFormula;
    }

    void pushInHashTable(int idx) {
        if (2 * (nbUsedSlots + 1) > slots.size()) growSlots();
        placeInSlots(slots, Slot{tabCached[idx].hashInfoValue, idx + 1});
        nbUsedSlots++;
    }

    void putInCache(int idxBucketSave, const T& r) {
        tabCached[idxBucketSave].fc = r;
        tabCached[idxBucketSave].locked = false;
    }

    // Valid until the next giveMeFreeBucket.
    cacheBucket<T>& getCacheBucket(int idx) { return tabCached[idx]; }

    // Test seam: the reallocation used to grow the word arrays.
    void setWordRealloc(ReallocFn fn) { wordRealloc = fn; }

    unsigned int getSzBufferInfo() const { return szBufferInfo; }
    unsigned int getSzBufferFormula() const { return szBufferFormula; }
    unsigned int getCapBufferInfo() const { return capBufferInfo; }
    unsigned int getCapBufferFormula() const { return capBufferFormula; }
    uint64_t getMaxBucketInfo() const { return maxBucketInfo; }
    uint64_t getMaxBlockClause() const { return maxBlockClause; }

private:
    static uint32_t hi(uint64_t w) { return (uint32_t)(w >> 32); }
    static uint32_t lo(uint64_t w) { return (uint32_t)w; }
    static uint32_t rot(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

    static void mix(uint32_t& a, uint32_t& b, uint32_t& c) {
        a -= c; a ^= rot(c, 4);  c += b;
        b -= a; b ^= rot(a, 6);  a += c;
        c -= b; c ^= rot(b, 8);  b += a;
        a -= c; a ^= rot(c, 16); c += b;
        b -= a; b ^= rot(a, 19); a += c;
        c -= b; c ^= rot(b, 4);  b += a;
    }

    static void final(uint32_t& a, uint32_t& b, uint32_t& c) {
        c ^= b; c -= rot(b, 14);
        a ^= c; a -= rot(c, 11);
        b ^= a; b -= rot(a, 25);
        c ^= b; c -= rot(b, 16);
        a ^= c; a -= rot(c, 4);
        b ^= a; b -= rot(a, 14);
        c ^= b; c -= rot(b, 24);
    }

    static void placeInSlots(vec<Slot>& table, Slot sl) {
        unsigned int mask = (unsigned int)table.size() - 1;
        unsigned int i = sl.hash & mask;
        while (table[i].entry != 0) i = (i + 1) & mask;
        table[i] = sl;
    }

    // Twice the slots; the stored hashes place the entries again.
    void growSlots() {
        if (slots.size() > INT_MAX / 2) throw OutOfMemoryException();
        vec<Slot> bigger;
        bigger.growToZeroed(slots.size() ? 2 * slots.size() : INITIAL_SLOTS);
        for (int i = 0; i < slots.size(); i++)
            if (slots[i].entry != 0) placeInSlots(bigger, slots[i]);
        bigger.swap(slots);
    }

    static bool sameWords(const uint64_t* x, const uint64_t* y, unsigned int n) {
        for (unsigned int j = 0; j < n; j++)
            if (x[j] != y[j]) return false;
        return true;
    }
};

}  // namespace pmc
