#include <gtest/gtest.h>

#include <cstdint>

#include "cache/ComponentSetIndex.h"

using namespace pmc;

// An entry is found only by both of its sets, word for word, with the tag
// stored beside it; a later pair in the same slot replaces it; an index
// without words finds nothing.
TEST(ComponentSetIndex, FindsOnlyTheExactPairOfSets) {
    for (int words : {1, 2, 4}) {
        ComponentSetIndex index;
        index.init(words, 0);  // one slot: every pair meets every other
        uint64_t a[8] = {}, b[8] = {};
        for (int i = 0; i < 2 * words; i++) a[i] = b[i] = 0x9e3779b97f4a7c15ull * (i + 1);
        EXPECT_EQ(index.find(a), -1) << words;
        index.store(a, 7, 0xfffffffeu);
        unsigned int tag = 0;
        EXPECT_EQ(index.find(a, tag), 7) << words;
        EXPECT_EQ(tag, 0xfffffffeu) << words;  // the whole tag, apart from the entry
        for (int i = 0; i < 2 * words; i++) {  // a difference in any word of either set
            b[i] ^= 1ull << (i * 5 % 64);
            EXPECT_EQ(index.find(b), -1) << words << ", word " << i;
            b[i] = a[i];
        }
        index.store(b, 0);  // entry 0 is an entry like any other
        EXPECT_EQ(index.find(b), 0) << words;
        b[2 * words - 1] ^= 1;
        index.store(b, 3);
        EXPECT_EQ(index.find(a), -1) << words;
        EXPECT_EQ(index.find(b, tag), 3) << words;
        EXPECT_EQ(tag, 0u) << words;
    }
    ComponentSetIndex none;
    none.init(0);
    uint64_t x[2] = {1, 2};
    none.store(x, 5);
    EXPECT_EQ(none.find(x), -1);
}
