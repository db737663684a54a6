#pragma once
// One entry of the component cache: where its key lives in the cache's word
// arrays, its state flags, what the eviction ranks it by and, once computed,
// the count of the component.

namespace pmc {

template <class T>
struct cacheBucket {
    bool locked;                 // key reserved or in the table, count not stored yet: never matches
    bool empty;                  // on the free list
    unsigned char hits;          // lookups that found it, halved at each eviction round; at most 255
    unsigned int hashInfoValue;  // hash of the info words xor hash of the formula words
    unsigned int szInfo;         // words of the key's info part
    unsigned int szFormula;      // words of the key's formula part
    unsigned int refBufferInfo;  // first info word in bufferInfo
    unsigned int refFormula;     // first formula word in bufferFormula
    unsigned int lastUse;        // the cache's clock (keys built) when it was made or last found
    unsigned int generation;     // times the record was evicted: with its number, names its occupant
    T fc;                        // the stored count

    cacheBucket()
        : locked(false), empty(false), hits(0), hashInfoValue(0), szInfo(0), szFormula(0), refBufferInfo(0),
          refFormula(0), lastUse(0), generation(0), fc(0) {}
};

}  // namespace pmc
