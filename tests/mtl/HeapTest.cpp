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

// The decision order, and so the whole search, depends on how ties are
// broken: the positions left by the sequence of operations decide. These
// orders were produced by the textbook sift-down (right child only when
// strictly smaller) and must not change.
TEST(Heap, TieOrderAfterMixedOperationsIsPinned) {
    std::vector<int> key(10, 1);
    Heap<KeyLt> h(KeyLt{&key});
    vec<int> ns;
    for (int x : {4, 9, 0, 7, 2, 5, 8, 1}) ns.push(x);
    h.build(ns);
    for (int x : {8, 0, 5}) {
        key[x] = -1;
        h.decrease(x);
    }
    key[3] = -1;
    h.insert(3);
    h.insert(6);
    std::vector<int> order;
    while (!h.empty()) order.push_back(h.removeMin());
    EXPECT_EQ(order, (std::vector<int>{8, 3, 0, 5, 4, 7, 2, 9, 1, 6}));
}

// A plain array heap with the textbook sift-down, as reference for the
// positions (not just the keys) the heap leaves under many ties.
struct ReferenceHeap {
    std::vector<int> h;
    const std::vector<int>* key;
    bool lt(int a, int b) const { return (*key)[a] < (*key)[b]; }
    void up(int i) {
        int x = h[i];
        while (i != 0 && lt(x, h[(i - 1) / 2])) {
            h[i] = h[(i - 1) / 2];
            i = (i - 1) / 2;
        }
        h[i] = x;
    }
    void down(int i) {
        int n = (int)h.size(), x = h[i];
        while (2 * i + 1 < n) {
            int l = 2 * i + 1, r = l + 1;
            int child = r < n && lt(h[r], h[l]) ? r : l;
            if (!lt(h[child], x)) break;
            h[i] = h[child];
            i = child;
        }
        h[i] = x;
    }
    int pos(int x) const { return (int)(std::find(h.begin(), h.end(), x) - h.begin()); }
};

TEST(Heap, SamePositionsAsTheTextbookHeapUnderManyTies) {
    std::mt19937 rng(11);
    for (int round = 0; round < 30; round++) {
        const int n = 1 + (int)(rng() % 40);
        std::vector<int> key(n);
        for (int& k : key) k = (int)(rng() % 4);  // few distinct keys: ties everywhere
        Heap<KeyLt> h(KeyLt{&key});
        ReferenceHeap ref{{}, &key};
        for (int op = 0; op < 300; op++) {
            int x = (int)(rng() % n);
            if (!h.inHeap(x)) {
                h.insert(x);
                ref.h.push_back(x);
                ref.up((int)ref.h.size() - 1);
            } else if (rng() % 2) {
                key[x] -= (int)(rng() % 2);
                h.decrease(x);
                ref.up(ref.pos(x));
            } else {
                int got = h.removeMin();
                int want = ref.h[0];
                ref.h[0] = ref.h.back();
                ref.h.pop_back();
                if (ref.h.size() > 1) ref.down(0);
                ASSERT_EQ(got, want) << "round " << round << " op " << op;
            }
            ASSERT_EQ(h.size(), (int)ref.h.size());
            for (int i = 0; i < h.size(); i++) ASSERT_EQ(h[i], ref.h[i]) << "round " << round << " op " << op;
        }
    }
}
