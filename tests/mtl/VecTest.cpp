#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "mtl/Alg.h"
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

    v.capacity(100);  // below the current capacity: nothing changes
    EXPECT_EQ(v.capacity(), 278);
    v.capacity(279);  // one past: the ordinary growth step
    EXPECT_EQ(v.capacity(), 418);
    v.capacity(1001);  // far past: exactly what was asked, rounded up to even
    EXPECT_EQ(v.capacity(), 1002);
}

TEST(Vec, CapacityBeyondIntRangeThrowsWithoutAllocating) {
    vec<char> v;
    EXPECT_THROW(v.capacity(INT_MAX), OutOfMemoryException);
    EXPECT_EQ(v.capacity(), 0);
    EXPECT_EQ((char*)v, nullptr);
}

TEST(Vec, PushOfOwnElementSurvivesTheMove) {
    vec<int> v;
    v.push(7);
    v.push(8);  // capacity 2, full: the next push moves the buffer
    v.push(v[0]);
    EXPECT_EQ(v.size(), 3);
    EXPECT_EQ(v[2], 7);
}

TEST(Vec, ClearKeepsOrReleasesTheBuffer) {
    vec<int> never;
    never.clear();
    never.clear(true);
    EXPECT_EQ(never.size(), 0);
    EXPECT_EQ(never.capacity(), 0);

    vec<int> v;
    for (int i = 0; i < 10; i++) v.push(i);
    int cap = v.capacity();
    v.clear();
    EXPECT_EQ(v.size(), 0);
    EXPECT_EQ(v.capacity(), cap);
    EXPECT_NE((int*)v, nullptr);
    v.push(3);
    v.clear(true);
    EXPECT_EQ(v.size(), 0);
    EXPECT_EQ(v.capacity(), 0);
    EXPECT_EQ((int*)v, nullptr);
}

TEST(Vec, GrowToFillsOnlyNewSlots) {
    vec<int> v;
    v.push(5);
    v.push(6);
    v.growTo(1);  // not above the size: nothing changes
    EXPECT_EQ(v.size(), 2);
    v.growTo(5);
    ASSERT_EQ(v.size(), 5);
    EXPECT_EQ(v[1], 6);
    EXPECT_EQ(v[2], 0);
    EXPECT_EQ(v[4], 0);
    v.growTo(8, -1);
    ASSERT_EQ(v.size(), 8);
    EXPECT_EQ(v[4], 0);
    EXPECT_EQ(v[5], -1);
    EXPECT_EQ(v[7], -1);

    v.initialize(3, 9);  // overwrites and cuts to the new size
    ASSERT_EQ(v.size(), 3);
    EXPECT_EQ(v[0], 9);
    EXPECT_EQ(v[2], 9);
}

TEST(Vec, CopyToReplacesTheDestination) {
    vec<int> src, dst;
    for (int i = 0; i < 5; i++) src.push(10 + i);
    for (int i = 0; i < 9; i++) dst.push(-1);
    src.copyTo(dst);
    ASSERT_EQ(dst.size(), 5);
    for (int i = 0; i < 5; i++) EXPECT_EQ(dst[i], 10 + i);
    dst[0] = 99;  // a copy, not a shared buffer
    EXPECT_EQ(src[0], 10);
}

// Element type that counts its live instances, to check that the vec
// constructs and destroys each element exactly once.
struct Counted {
    static int live;
    int v;
    Counted() : v(0) { live++; }
    Counted(const Counted& o) : v(o.v) { live++; }
    Counted& operator=(const Counted& o) = default;
    ~Counted() { live--; }
};
int Counted::live = 0;

TEST(Vec, ElementsAreDestroyedExactlyOnce) {
    {
        vec<Counted> v;
        for (int i = 0; i < 20; i++) v.push();  // several buffer moves
        EXPECT_EQ(Counted::live, 20);
        v.pop();
        v.shrink(4);
        v.shrink(0);
        EXPECT_EQ(Counted::live, 15);
        v.clear();
        EXPECT_EQ(Counted::live, 0);
        v.growTo(6);
        EXPECT_EQ(Counted::live, 6);
    }
    EXPECT_EQ(Counted::live, 0);
    {
        vec<vec<Counted> > nested;
        nested.growTo(3);
        for (int i = 0; i < 3; i++) nested[i].growTo(i + 1);
        nested.push();  // moves the inner vecs bitwise
        nested.last().growTo(4);
        EXPECT_EQ(Counted::live, 10);
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(Alg, RemoveDropsTheFirstOccurrenceAndKeepsTheOrder) {
    vec<int> v;
    for (int x : {4, 7, 1, 7, 9}) v.push(x);
    remove(v, 7);
    std::vector<int> got(&v[0], &v[0] + v.size());
    EXPECT_EQ(got, (std::vector<int>{4, 1, 7, 9}));
    remove(v, 9);  // the last element
    remove(v, 4);  // the first element
    got.assign(&v[0], &v[0] + v.size());
    EXPECT_EQ(got, (std::vector<int>{1, 7}));
}
