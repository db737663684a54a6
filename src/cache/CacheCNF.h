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
// when half full.
//
// A cache may be given a budget in bytes, shared with a partner cache (the
// projected counter's and its model counter's). Before each key is built
// the memory of both is checked against it (word arrays with the room the
// next key needs, table, records, the counts' limbs); over it, the larger
// of the two evicts a batch and, if that is not enough, the other. A batch
// takes the committed entries whose count is stored, lowest rank first,
// until both together are down to three quarters of the budget. The rank
// is the entry's last use (made or found, in keys built) plus its hits
// times the keys built since the previous batch: each hit buys a round of
// survival, and hits are halved at every batch, so old hits fade. Entries
// still being counted (locked) are never evicted, nor is the key being
// built. After a batch the keys left are moved down in their order, the
// table is rebuilt and the word arrays give back what they no longer need.
// An evicted entry just is not found any more: counts stay exact.
#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "cache/CacheBucket.h"
#include "cache/CacheMemoryExhausted.h"
#include "core/CountTypes.h"
#include "mtl/Vec.h"

namespace pmc {

template <class T>
class CacheCNF {
public:
    static constexpr int INITIAL_SLOTS = 4096;           // a power of two
    static constexpr int MIN_SLOTS = 64;                 // the first table under the smallest budgets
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
    unsigned int growStep = GROW_STEP;  // words per growth step; smaller under a small budget

    // The budget, in bytes (0: none), shared with partner when there is one.
    uint64_t budgetBytes = 0;
    CacheCNF* partner = nullptr;
    uint64_t countBytes = 0;      // limbs of the stored counts
    unsigned int clock = 0;       // keys built: the unit of age
    unsigned int lastRoundClock = 0;
    uint64_t nbEvicted = 0;
    vec<uint64_t> rankScratch;    // of evict: rank and entry, then key position and entry

    CacheCNF(const CacheCNF&) = delete;
    CacheCNF& operator=(const CacheCNF&) = delete;

    static void* systemRealloc(void* p, size_t bytes) { return std::realloc(p, bytes); }

    // Grows a word array in steps of GROW_STEP words until `need` words fit.
    // The old block stays valid until the new one is in place; when memory
    // (or the 32-bit index range) runs out, CacheMemoryExhausted is thrown
    // with the array's name and the size it could not reach; the cache can
    // still be torn down.
    void reserveWords(uint64_t*& buf, unsigned int& cap, uint64_t need, const char* array) {
        if (cap >= need) return;
        if (need > MAX_WORDS) {
            uint64_t steps = (need + GROW_STEP - 1) / GROW_STEP;
            cannotGrow(array, steps * GROW_STEP);
        }
        while (cap < need) {
            uint64_t newCap = (uint64_t)cap + growStep;
            if (newCap > MAX_WORDS) newCap = MAX_WORDS;
            void* mem = wordRealloc(buf, newCap * sizeof(uint64_t));
            if (mem == nullptr) cannotGrow(array, newCap);
            buf = static_cast<uint64_t*>(mem);
            cap = (unsigned int)newCap;
        }
    }

    // Out of the way of the key building that reserveWords is part of.
    [[noreturn]] __attribute__((noinline, cold)) static void cannotGrow(const char* array, uint64_t capWords) {
        throw CacheMemoryExhausted(array, (unsigned long long)(capWords * sizeof(uint64_t)));
    }

public:
    CacheCNF()
        : maxBucketInfo(0), capBufferInfo(0), szBufferInfo(0), bufferInfo(nullptr), maxBlockClause(0),
          capBufferFormula(0), szBufferFormula(0), bufferFormula(nullptr), wordRealloc(systemRealloc) {}

    ~CacheCNF() {
        std::free(bufferInfo);
        std::free(bufferFormula);
    }

    // Entries stored, and the memory the cache holds: its word arrays, table,
    // records and the limbs of its counts.
    int nbEntries() const { return nbUsedSlots; }
    uint64_t bytes() const { return footprint(capBufferInfo, capBufferFormula); }
    uint64_t evictions() const { return nbEvicted; }

    // Bounds this cache and partner (null: none) together to `bytes` (0: no
    // bound); the partner must be given the same budget and this cache.
    // Under a small budget the word arrays grow in smaller steps, and an
    // empty table starts smaller: each at most a thirty-second of it.
    void setBudget(uint64_t bytes, CacheCNF* sharedWith) {
        budgetBytes = bytes;
        partner = sharedWith;
        uint64_t step = bytes / sizeof(uint64_t) / 32;
        growStep = bytes == 0 || step >= GROW_STEP ? GROW_STEP : step < 512 ? 512 : (unsigned int)step;
        if (bytes == 0 || nbUsedSlots != 0) return;
        int size = INITIAL_SLOTS;
        while (size > MIN_SLOTS && (uint64_t)size * sizeof(Slot) > bytes / 32) size /= 2;
        if (size == slots.size()) return;
        slots.clear(true);
        slots.growToZeroed(size);
    }
    uint64_t budget() const { return budgetBytes; }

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
        clock++;
        if (budgetBytes != 0) makeRoom();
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
        cb.hits = 0;
        cb.lastUse = clock;
        return e;
    }

    // Makes sure the largest possible key fits past the used prefixes, so
    // that key building never checks for room. Returns where the info part
    // of the next key starts.
    unsigned int giveMeEmplacementBufferInfo() {
        reserveWords(bufferInfo, capBufferInfo, (uint64_t)szBufferInfo + maxBucketInfo, "bufferInfo");
        reserveWords(bufferFormula, capBufferFormula, (uint64_t)szBufferFormula + 2 * maxBlockClause,
                     "bufferFormula");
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
        cacheBucket<T>& cb = tabCached[idxBucketSave];
        countBytes -= limbBytes(cb.fc);
        cb.fc = r;
        countBytes += limbBytes(cb.fc);
        cb.locked = false;
    }

    // A lookup found entry idx: it is younger again, and one hit stronger.
    void noteHit(int idx) {
        cacheBucket<T>& cb = tabCached[idx];
        cb.lastUse = clock;
        if (cb.hits != 255) cb.hits++;
    }

    // Whether entry idx still holds the count it held when its generation
    // was read (it has not been evicted since).
    unsigned int generationOf(int idx) const { return tabCached[idx].generation; }
    bool holds(int idx, unsigned int generation) const {
        const cacheBucket<T>& cb = tabCached[idx];
        return cb.generation == generation && !cb.empty && !cb.locked;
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

    // Bytes of heap the limbs of a count take.
    static uint64_t limbBytes(const T& x) {
        if constexpr (std::is_same<T, IntegerCount>::value)
            return (uint64_t)x.backend().data()[0]._mp_alloc * sizeof(mp_limb_t);
        else
            return ((uint64_t)x.backend().data()[0]._mp_prec + 1) * sizeof(mp_limb_t);
    }

    // Words of a word array of capacity cap and use used once the next key
    // has its room: the growth steps reserveWords would take.
    uint64_t wordsWithRoom(unsigned int cap, uint64_t need) const {
        if (need <= cap) return cap;
        return cap + (need - cap + growStep - 1) / growStep * growStep;
    }

    uint64_t footprint(uint64_t infoWords, uint64_t formulaWords) const {
        return (infoWords + formulaWords) * sizeof(uint64_t) + (uint64_t)slots.capacity() * sizeof(Slot) +
               (uint64_t)tabCached.capacity() * sizeof(cacheBucket<T>) +
               (uint64_t)freeEmplacementBucket.capacity() * sizeof(int) +
               (uint64_t)rankScratch.capacity() * sizeof(uint64_t) + countBytes;
    }

    // The memory with the room for the next key, and for the next records
    // and the larger table when the next entry would need them (records
    // grow by half, the table doubles).
    uint64_t footprintWithRoom() const {
        uint64_t bytes = footprint(wordsWithRoom(capBufferInfo, (uint64_t)szBufferInfo + maxBucketInfo),
                                   wordsWithRoom(capBufferFormula, (uint64_t)szBufferFormula + 2 * maxBlockClause));
        if (freeEmplacementBucket.size() == 0 && tabCached.size() + 16 > tabCached.capacity())
            bytes += ((uint64_t)tabCached.capacity() / 2 + 16) * sizeof(cacheBucket<T>);
        if (2 * (nbUsedSlots + 1) > slots.size()) bytes += (uint64_t)slots.size() * sizeof(Slot);
        return bytes;
    }

    // Over the budget, evicts from the larger of the two caches, then if
    // need be from the other, down to three quarters of the budget.
    void makeRoom() {
        CacheCNF* first = this;
        CacheCNF* second = partner;
        uint64_t total = footprintWithRoom();
        if (second != nullptr) {
            uint64_t other = second->footprintWithRoom();
            total += other;
            if (other > total - other) std::swap(first, second);
        }
        if (total <= budgetBytes) return;
        uint64_t target = budgetBytes - budgetBytes / 4;
        uint64_t freed = first->evict(total - target);
        if (second != nullptr && freed < total - target) second->evict(total - target - freed);
    }

    // One batch: evicts entries lowest rank first until about `need` bytes
    // are freed or nothing evictable is left; returns the bytes freed.
    uint64_t evict(uint64_t need) {
        uint64_t span = clock - lastRoundClock;
        rankScratch.clear();
        for (int e = 0; e < tabCached.size(); e++) {
            const cacheBucket<T>& cb = tabCached[e];
            if (cb.empty || cb.locked) continue;
            uint64_t rank = (uint64_t)cb.lastUse + (uint64_t)cb.hits * span;
            if (rank > UINT32_MAX) rank = UINT32_MAX;
            rankScratch.push(rank << 32 | (uint64_t)e);
        }
        std::sort((uint64_t*)rankScratch, (uint64_t*)rankScratch + rankScratch.size());

        uint64_t freed = 0;
        int k = 0;
        for (; k < rankScratch.size() && freed < need; k++) {
            int e = (int)(rankScratch[k] & UINT32_MAX);
            cacheBucket<T>& cb = tabCached[e];
            // The record and a float's limbs stay, for the next entries to
            // reuse: they are counted as freed too, so that a batch takes
            // a quarter of the entries, not nearly all when records are
            // much of the memory.
            freed += ((uint64_t)cb.szInfo + cb.szFormula) * sizeof(uint64_t) + 2 * sizeof(Slot) +
                     sizeof(cacheBucket<T>) + limbBytes(cb.fc);
            if constexpr (std::is_same<T, IntegerCount>::value) {
                countBytes -= limbBytes(cb.fc);
                T none;  // holds no limbs
                cb.fc.swap(none);
            }
            cb.empty = true;
            // A record evicted 2^32 times would take a generation an old
            // set-index slot may hold: it is retired instead.
            if (++cb.generation != UINT32_MAX) freeEmplacementBucket.push(e);
        }
        if (k == 0) {
            rankScratch.clear(true);
            return 0;
        }
        nbEvicted += (uint64_t)k;
        lastRoundClock = clock;
        for (int e = 0; e < tabCached.size(); e++) tabCached[e].hits >>= 1;
        compactWords();
        rebuildSlots();
        rankScratch.clear(true);
        // The clock only orders entries: it is moved back before it could
        // wrap, keeping the order.
        if (clock > (1u << 31)) {
            unsigned int shift = clock - (1u << 30);
            for (int e = 0; e < tabCached.size(); e++)
                tabCached[e].lastUse = tabCached[e].lastUse > shift ? tabCached[e].lastUse - shift : 0;
            clock -= shift;
            lastRoundClock = clock;
        }
        return freed;
    }

    // Moves the keys of the entries left down to the start of the word
    // arrays, in the order they were committed (the same in both arrays),
    // and shrinks the arrays to what they hold plus the room of one key.
    void compactWords() {
        rankScratch.clear();
        for (int e = 0; e < tabCached.size(); e++)
            if (!tabCached[e].empty) rankScratch.push((uint64_t)tabCached[e].refBufferInfo << 32 | (uint64_t)e);
        std::sort((uint64_t*)rankScratch, (uint64_t*)rankScratch + rankScratch.size());
        unsigned int info = 0, formula = 0;
        for (int k = 0; k < rankScratch.size(); k++) {
            cacheBucket<T>& cb = tabCached[(int)(rankScratch[k] & UINT32_MAX)];
            assert(cb.refBufferInfo >= info && cb.refFormula >= formula);
            std::memmove(bufferInfo + info, bufferInfo + cb.refBufferInfo, cb.szInfo * sizeof(uint64_t));
            std::memmove(bufferFormula + formula, bufferFormula + cb.refFormula, cb.szFormula * sizeof(uint64_t));
            cb.refBufferInfo = info;
            cb.refFormula = formula;
            info += cb.szInfo;
            formula += cb.szFormula;
        }
        szBufferInfo = info;
        szBufferFormula = formula;
        shrinkWords(bufferInfo, capBufferInfo, wordsWithRoom(0, (uint64_t)info + maxBucketInfo));
        shrinkWords(bufferFormula, capBufferFormula, wordsWithRoom(0, (uint64_t)formula + 2 * maxBlockClause));
    }

    void shrinkWords(uint64_t*& buf, unsigned int& cap, uint64_t words) {
        if (words >= cap || words > MAX_WORDS) return;
        void* mem = std::realloc(buf, words * sizeof(uint64_t));
        if (mem == nullptr) return;  // the larger block stays
        buf = static_cast<uint64_t*>(mem);
        cap = (unsigned int)words;
    }

    // The table again from the entries left, sized so that it is at most a
    // quarter full.
    void rebuildSlots() {
        int live = 0;
        for (int e = 0; e < tabCached.size(); e++)
            if (!tabCached[e].empty) live++;
        int size = MIN_SLOTS;
        while (size < slots.size() && size < 4 * (live + 1)) size *= 2;
        vec<Slot> fresh;
        fresh.growToZeroed(size);
        for (int e = 0; e < tabCached.size(); e++)
            if (!tabCached[e].empty) placeInSlots(fresh, Slot{tabCached[e].hashInfoValue, e + 1});
        fresh.swap(slots);
        nbUsedSlots = live;
    }

    static bool sameWords(const uint64_t* x, const uint64_t* y, unsigned int n) {
        for (unsigned int j = 0; j < n; j++)
            if (x[j] != y[j]) return false;
        return true;
    }
};

}  // namespace pmc
