#include <gtest/gtest.h>

#include "cache/CacheCNF.h"
#include "core/CountTypes.h"

using namespace pmc;

TEST(CacheHash, KnownValues) {
    struct Case {
        std::vector<uint64_t> words;
        unsigned int expected;
    };
    const Case cases[] = {
        {{}, 0xdeadbeefu},
        {{0}, 0xdeadbef3u},  // a zero tail skips the final mixing
        {{0x1122334455667788ull}, 0x0cb75037u},
        {{1, 2, 3}, 0x46994a26u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CacheCNF<IntegerCount>::hash(c.words.data(), (unsigned int)c.words.size()), c.expected)
            << "length " << c.words.size();
}

// Every word and both halves of it must reach the result, whatever the
// length: a half that is never mixed in would make distinct keys collide
// systematically.
TEST(CacheHash, EveryHalfOfEveryWordMatters) {
    for (unsigned int len = 1; len <= 7; len++) {
        std::vector<uint64_t> w(len);
        for (unsigned int i = 0; i < len; i++) w[i] = 0x0101010101010101ull * (i + 1);
        unsigned int base = CacheCNF<IntegerCount>::hash(w.data(), len);
        for (unsigned int i = 0; i < len; i++)
            for (int shift : {0, 32}) {
                std::vector<uint64_t> v = w;
                v[i] ^= 1ull << shift;
                EXPECT_NE(CacheCNF<IntegerCount>::hash(v.data(), len), base)
                    << "length " << len << " word " << i << " bit " << shift;
            }
    }
}
