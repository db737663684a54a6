#pragma once
// Binary min-heap of non-negative integers with a position index, so that
// membership is O(1) and a key change costs O(log n).
#include "mtl/Vec.h"

namespace pmc {

template <class Comp>
class Heap {
    Comp lt;
    vec<int> heap;     // heap of integers; position 0 is the top
    vec<int> indices;  // position of each integer in heap, -1 when absent

    static inline int left(int i) { return i * 2 + 1; }
    static inline int parent(int i) { return (i - 1) >> 1; }

    // The loops work on raw copies of the arrays and the size: their int
    // stores could otherwise alias the vecs' size fields, forcing reloads.
    void percolateUp(int i) {
        int* h = heap;
        int* pos = indices;
        int x = h[i];
        while (i != 0 && lt(x, h[parent(i)])) {
            h[i] = h[parent(i)];
            pos[h[i]] = i;
            i = parent(i);
        }
        h[i] = x;
        pos[x] = i;
    }

    void percolateDown(int i) {
        int* h = heap;
        int* pos = indices;
        const int n = heap.size();
        int x = h[i];
        for (;;) {
            // The right child only when strictly smaller, picked by adding
            // the comparison rather than branching on it: which child wins
            // is a coin toss that a branch predictor keeps missing.
            int child = left(i);
            if (child + 1 < n)
                child += lt(h[child + 1], h[child]);
            else if (child >= n)
                break;
            if (!lt(h[child], x)) break;
            h[i] = h[child];
            pos[h[i]] = i;
            i = child;
        }
        h[i] = x;
        pos[x] = i;
    }

public:
    explicit Heap(const Comp& c) : lt(c) {}

    int size() const { return heap.size(); }
    bool empty() const { return heap.size() == 0; }
    bool inHeap(int n) const { return n < indices.size() && indices[n] >= 0; }
    int operator[](int index) const { return heap[index]; }

    // n's key moved it towards the top.
    void decrease(int n) { percolateUp(indices[n]); }
    // n's key moved it towards the bottom.
    void increase(int n) { percolateDown(indices[n]); }

    void insert(int n) {
        indices.growTo(n + 1, -1);
        indices[n] = heap.size();
        heap.push(n);
        percolateUp(indices[n]);
    }

    int removeMin() {
        int x = heap[0];
        heap[0] = heap.last();
        indices[heap[0]] = 0;
        indices[x] = -1;
        heap.pop();
        if (heap.size() > 1) percolateDown(0);
        return x;
    }

    // Replaces the content by ns, then restores the heap order bottom-up.
    void build(const vec<int>& ns) {
        for (int i = 0; i < heap.size(); i++) indices[heap[i]] = -1;
        heap.clear();
        heap.capacity(ns.size());
        for (int i = 0; i < ns.size(); i++) {
            indices.growTo(ns[i] + 1, -1);
            indices[ns[i]] = i;
            heap.push_(ns[i]);
        }
        for (int i = heap.size() / 2 - 1; i >= 0; i--) percolateDown(i);
    }

    void clear(bool dealloc = false) {
        for (int i = 0; i < heap.size(); i++) indices[heap[i]] = -1;
        heap.clear(dealloc);
    }
};

}  // namespace pmc
