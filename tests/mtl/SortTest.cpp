#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "mtl/Sort.h"
#include "sat/SolverTypes.h"

using namespace pmc;

struct CountingLt {
    int* calls;
    bool operator()(int a, int b) {
        (*calls)++;
        return a < b;
    }
};

TEST(Sort, FifteenElementsUseSelectionSortSixteenQuicksort) {
    // On sorted input, selection sort makes n(n-1)/2 comparisons; quicksort
    // partitions 16 elements around the middle one (17 comparisons) and then
    // selection-sorts two halves of 8 (28 each).
    for (int n : {15, 16}) {
        std::vector<int> a(n);
        for (int i = 0; i < n; i++) a[i] = i;
        int calls = 0;
        sort(a.data(), n, CountingLt{&calls});
        EXPECT_EQ(calls, n == 15 ? 105 : 73) << n;
        EXPECT_TRUE(std::is_sorted(a.begin(), a.end()));
    }
}

TEST(Sort, AgreesWithTheStandardSortOnRandomArrays) {
    std::mt19937 rng(11);
    for (int round = 0; round < 300; round++) {
        int n = (int)(rng() % 70);
        vec<int> v;
        std::vector<int> ref;
        for (int i = 0; i < n; i++) {
            int x = (int)(rng() % 20);  // many duplicates
            v.push(x);
            ref.push_back(x);
        }
        sort(v);
        std::sort(ref.begin(), ref.end());
        for (int i = 0; i < n; i++) ASSERT_EQ(v[i], ref[i]) << "round " << round;
    }
}

TEST(Sort, SelectionSortTakesTheEarliestOfEqualMinima) {
    typedef std::pair<int, char> P;
    struct FirstLt {
        bool operator()(const P& a, const P& b) { return a.first < b.first; }
    };
    std::vector<P> a = {{1, 'a'}, {1, 'b'}, {0, 'c'}, {0, 'd'}};
    selectionSort(a.data(), 4, FirstLt());
    // c swaps with a; d, the later of the two zeros, swaps with b.
    EXPECT_EQ(a, (std::vector<P>{{0, 'c'}, {0, 'd'}, {1, 'a'}, {1, 'b'}}));
    std::vector<P> b = {{1, 'a'}, {1, 'b'}, {0, 'c'}};
    selectionSort(b.data(), 3, FirstLt());
    EXPECT_EQ(b, (std::vector<P>{{0, 'c'}, {1, 'b'}, {1, 'a'}}));  // not stable
}

TEST(Sort, LiteralsOfAVariableEndUpSideBySide) {
    vec<Lit> clause;
    for (int i = 0; i < 20; i++) clause.push(mkLit((i * 7) % 10, i >= 10));  // each variable in both signs
    sort(clause);
    for (int i = 0; i < 20; i++) EXPECT_EQ(clause[i], mkLit(i / 2, i % 2 == 1)) << i;
}
