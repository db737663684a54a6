#pragma once
// A shortcut to the component cache for formulas whose split works on bit
// sets: the cache entry last found or made for a component, looked up by
// the component's variables and its unsatisfied clauses, both as sets.
//
// Those two sets fix the cache key. A clause met by the split is not
// satisfied and its open variables all lie in the component, whose
// variables are all open; so its literals left in the key are those over
// the component's variables, and it is touched exactly when it has a
// variable outside. The same sets therefore mean the same key and the same
// entry, and a hit here spares building the key and comparing it. A miss
// says nothing: the caller builds the key and asks the cache.
//
// The table is direct-mapped and bounded: a new pair of sets takes the slot
// of its hash. Recent components are the ones found again, in the sibling
// branches of the search.
//
// Each slot keeps, next to the entry number, a tag the caller gives (the
// entry's generation in a cache that evicts), so that a slot left over from
// an entry since evicted and reused can be told apart by the caller.
#include <cstdint>

#include "mtl/Vec.h"

namespace pmc {

class ComponentSetIndex {
public:
    static const int kLogSlots = 16;  // a few MB: recent components are what is found again

    // For sets of `words` words each (0: the index stays empty and finds
    // nothing), in 2^logSlots slots. Forgets every stored pair.
    void init(int words, int logSlots = kLogSlots) {
        setWords = words;
        slotBits = logSlots;
        table.clear(true);
        if (words > 0) table.growToZeroed(stride() << logSlots);
    }
    int words() const { return setWords; }

    // The entry stored for the sets (the variables, then the clauses,
    // words() words each) and its tag, or -1.
    int find(const uint64_t* sets, unsigned int& tag) const {
        if (setWords == 0) return -1;
        const uint64_t* slot = static_cast<const uint64_t*>(table) + stride() * slotOf(sets);
        if (slot[0] == 0) return -1;
        for (int i = 0; i < 2 * setWords; i++)
            if (slot[1 + i] != sets[i]) return -1;
        tag = (unsigned int)(slot[0] >> 32);
        return (int)((slot[0] & 0xffffffffu) - 1);
    }

    int find(const uint64_t* sets) const {
        unsigned int tag;
        return find(sets, tag);
    }

    void store(const uint64_t* sets, int entry, unsigned int tag = 0) {
        if (setWords == 0) return;
        uint64_t* slot = static_cast<uint64_t*>(table) + stride() * slotOf(sets);
        slot[0] = (uint64_t)tag << 32 | ((uint64_t)entry + 1);
        for (int i = 0; i < 2 * setWords; i++) slot[1 + i] = sets[i];
    }

private:
    int setWords = 0;
    int slotBits = kLogSlots;
    vec<uint64_t> table;  // per slot: the tag, then entry + 1 in the low half (0 when free), then the sets

    size_t stride() const { return 2 * setWords + 1; }  // words per slot

    size_t slotOf(const uint64_t* sets) const {
        uint64_t h = 0x9E3779B97F4A7C15ULL;
        for (int i = 0; i < 2 * setWords; i++) h = (h ^ sets[i]) * 0xFF51AFD7ED558CCDULL;
        return (size_t)(h >> (63 - slotBits) >> 1);  // the top slotBits bits, the best mixed
    }
};

}  // namespace pmc
