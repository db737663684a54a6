#include <gtest/gtest.h>

#include "mtl/Vec.h"

using namespace pmc;

TEST(Vec, CapacityGrowsByTheFixedSequence) {
    vec<int> v;
    std::vector<int> caps;
    for (int i = 0; i < 200; i++) {
        v.push(i);
        if (caps.empty() || caps.back() != v.capacity()) caps.push_back(v.capacity());
    }
    std::vector<int> expected = {2, 4, 8, 14, 22, 34, 52, 80, 122, 184, 278};
    EXPECT_EQ(caps, expected);
    for (int i = 0; i < 200; i++) EXPECT_EQ(v[i], i);
}
