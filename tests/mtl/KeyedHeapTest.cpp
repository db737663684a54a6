#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "mtl/KeyedHeap.h"

using namespace pmc;

// Keys live outside the heap, as activities do; the heap holds copies.
static void setKeys(vec<double>& v, const std::vector<double>& k) {
    v.clear();
    for (double x : k) v.push(x);
}

static void expectHeapOrder(const KeyedHeap& h, const vec<double>& key) {
    for (int i = 1; i < h.size(); i++) EXPECT_FALSE(key[h[i]] > key[h[(i - 1) / 2]]) << "position " << i;
    for (int i = 0; i < h.size(); i++) EXPECT_TRUE(h.inHeap(h[i]));
}

TEST(KeyedHeap, RemoveTopReturnsKeysInOrderUnderRandomOperations) {
    std::mt19937 rng(7);
    for (int round = 0; round < 20; round++) {
        const int n = 40;
        std::vector<double> k(n);
        for (int i = 0; i < n; i++) k[i] = i * 3 + 1;  // distinct keys
        std::shuffle(k.begin(), k.end(), rng);
        vec<double> key;
        setKeys(key, k);
        KeyedHeap h;
        std::vector<bool> in(n, false);
        for (int op = 0; op < 200; op++) {
            int x = (int)(rng() % n);
            if (!in[x]) {
                h.insert(x, key[x]);
                in[x] = true;
            } else if (rng() % 3 == 0) {
                key[x] += 1 + (int)(rng() % 100);  // move towards the top
                h.raise(x, key[x]);
            } else if (rng() % 7 == 0) {
                // A rescale keeps the order: only the copies change.
                for (int v = 0; v < n; v++) key[v] *= 0.5;
                h.scaleKeys(0.5);
            } else if (!h.empty()) {
                int best = -1;
                for (int v = 0; v < n; v++)
                    if (in[v] && (best < 0 || key[v] > key[best])) best = v;
                int got = h.removeTop();
                EXPECT_EQ(key[got], key[best]);
                EXPECT_FALSE(h.inHeap(got));
                in[got] = false;
            }
            expectHeapOrder(h, key);
            for (int v = 0; v < n; v++) EXPECT_EQ(h.inHeap(v), (bool)in[v]);
        }
    }
}

TEST(KeyedHeap, RemoveTopOnSmallHeaps) {
    vec<double> key;
    setKeys(key, {5, 7, 1});
    KeyedHeap h;
    h.insert(2, key[2]);
    EXPECT_EQ(h.removeTop(), 2);
    EXPECT_TRUE(h.empty());
    EXPECT_FALSE(h.inHeap(2));

    h.insert(0, key[0]);
    h.insert(1, key[1]);
    EXPECT_EQ(h[0], 1);
    EXPECT_EQ(h.removeTop(), 1);
    EXPECT_EQ(h.size(), 1);
    EXPECT_TRUE(h.inHeap(0));
    EXPECT_FALSE(h.inHeap(1));
    EXPECT_FALSE(h.inHeap(7));  // never inserted, beyond the index array
}

// Ties are broken by position, deterministically, and the decision order,
// so the whole search, depends on how: these orders are pinned.
TEST(KeyedHeap, TieOrdersArePinned) {
    {
        // Strict comparisons: among equal keys the element already nearer
        // the top stays there.
        vec<double> key;
        setKeys(key, std::vector<double>(6, 4));
        KeyedHeap h;
        vec<int> ns;
        for (int x : {3, 1, 5, 2}) ns.push(x);
        h.build(ns, key);
        for (int i = 0; i < 4; i++) EXPECT_EQ(h[i], ns[i]);
        std::vector<int> order;
        while (!h.empty()) order.push_back(h.removeTop());
        EXPECT_EQ(order, (std::vector<int>{3, 2, 5, 1}));
    }
    {
        // Equal keys, raises to a common higher key, insertions of both.
        vec<double> key;
        setKeys(key, std::vector<double>(10, 1));
        KeyedHeap h;
        vec<int> ns;
        for (int x : {4, 9, 0, 7, 2, 5, 8, 1}) ns.push(x);
        h.build(ns, key);
        for (int x : {8, 0, 5}) {
            key[x] = 3;
            h.raise(x, key[x]);
        }
        h.insert(3, 3);
        h.insert(6, 1);
        std::vector<int> order;
        while (!h.empty()) order.push_back(h.removeTop());
        EXPECT_EQ(order, (std::vector<int>{8, 3, 0, 5, 4, 7, 2, 9, 1, 6}));
    }
}

TEST(KeyedHeap, BuildReplacesTheContent) {
    vec<double> key;
    setKeys(key, {-6, -2, -8, -4, 0, -5});
    KeyedHeap h;
    h.insert(0, key[0]);
    h.insert(4, key[4]);
    h.insert(5, key[5]);
    vec<int> ns;
    for (int x : {2, 3, 1, 0}) ns.push(x);
    h.build(ns, key);
    EXPECT_FALSE(h.inHeap(4));
    EXPECT_FALSE(h.inHeap(5));
    EXPECT_EQ(h.size(), 4);
    expectHeapOrder(h, key);
    std::vector<int> order;
    while (!h.empty()) order.push_back(h.removeTop());
    EXPECT_EQ(order, (std::vector<int>{1, 3, 0, 2}));
}
