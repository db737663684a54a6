#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "mtl/Heap.h"

using namespace pmc;

// Smaller key nearer the top; keys live outside the heap, as activities do.
struct KeyLt {
    const std::vector<int>* key;
    bool operator()(int a, int b) const { return (*key)[a] < (*key)[b]; }
};

static void expectHeapOrder(const Heap<KeyLt>& h, const std::vector<int>& key) {
    for (int i = 1; i < h.size(); i++) EXPECT_FALSE(key[h[i]] < key[h[(i - 1) / 2]]) << "position " << i;
    for (int i = 0; i < h.size(); i++) EXPECT_TRUE(h.inHeap(h[i]));
}

TEST(Heap, RemoveMinReturnsKeysInOrderUnderRandomOperations) {
    std::mt19937 rng(7);
    for (int round = 0; round < 20; round++) {
        const int n = 40;
        std::vector<int> key(n);
        for (int i = 0; i < n; i++) key[i] = i * 3 + 1;  // distinct keys
        std::shuffle(key.begin(), key.end(), rng);
        Heap<KeyLt> h(KeyLt{&key});
        std::vector<bool> in(n, false);
        for (int op = 0; op < 200; op++) {
            int x = (int)(rng() % n);
            if (!in[x]) {
                h.insert(x);
                in[x] = true;
            } else if (rng() % 2) {
                key[x] -= 1 + (int)(rng() % 100);  // move towards the top
                h.decrease(x);
            } else if (!h.empty()) {
                int best = -1;
                for (int v = 0; v < n; v++)
                    if (in[v] && (best < 0 || key[v] < key[best])) best = v;
                int got = h.removeMin();
                EXPECT_EQ(key[got], key[best]);
                EXPECT_FALSE(h.inHeap(got));
                in[got] = false;
            }
            expectHeapOrder(h, key);
            for (int v = 0; v < n; v++) EXPECT_EQ(h.inHeap(v), (bool)in[v]);
        }
    }
}

TEST(Heap, RemoveMinOnSmallHeaps) {
    std::vector<int> key = {5, 3, 9};
    Heap<KeyLt> h(KeyLt{&key});
    h.insert(2);
    EXPECT_EQ(h.removeMin(), 2);
    EXPECT_TRUE(h.empty());
    EXPECT_FALSE(h.inHeap(2));

    h.insert(0);
    h.insert(1);
    EXPECT_EQ(h[0], 1);
    EXPECT_EQ(h.removeMin(), 1);
    EXPECT_EQ(h.size(), 1);
    EXPECT_TRUE(h.inHeap(0));
    EXPECT_FALSE(h.inHeap(1));
    EXPECT_FALSE(h.inHeap(7));  // never inserted, beyond the index array
}

TEST(Heap, EqualKeysNeverOvertakeEachOther) {
    // Strict comparisons: among equal keys the element already nearer the
    // top stays there, so ties are broken by position, deterministically.
    std::vector<int> key(6, 4);
    Heap<KeyLt> h(KeyLt{&key});
    vec<int> ns;
    for (int x : {3, 1, 5, 2}) ns.push(x);
    h.build(ns);
    for (int i = 0; i < 4; i++) EXPECT_EQ(h[i], ns[i]);
    std::vector<int> order;
    while (!h.empty()) order.push_back(h.removeMin());
    EXPECT_EQ(order, (std::vector<int>{3, 2, 5, 1}));
}

TEST(Heap, BuildReplacesTheContent) {
    std::vector<int> key = {6, 2, 8, 4, 0, 5};
    Heap<KeyLt> h(KeyLt{&key});
    h.insert(0);
    h.insert(4);
    h.insert(5);
    vec<int> ns;
    for (int x : {2, 3, 1, 0}) ns.push(x);
    h.build(ns);
    EXPECT_FALSE(h.inHeap(4));
    EXPECT_FALSE(h.inHeap(5));
    EXPECT_EQ(h.size(), 4);
    expectHeapOrder(h, key);
    std::vector<int> order;
    while (!h.empty()) order.push_back(h.removeMin());
    EXPECT_EQ(order, (std::vector<int>{1, 3, 0, 2}));
}
