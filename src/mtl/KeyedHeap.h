#pragma once
// Binary heap of non-negative integers ordered by a double key, highest key
// on top, with a position index. Each entry carries a copy of its key, so a
// comparison reads the entry instead of following the integer into a
// separate key array; the owner of the keys reports every change of a
// member's key (raise, scaleKeys). Comparisons are strict, so among equal
// keys the element nearer the top stays there: ties go by position, which
// the sequence of operations fixes, and the solver's decision order with it.
#include "mtl/Vec.h"

namespace pmc {

class KeyedHeap {
    struct Entry {
        double key;
        int x;
    };
    vec<Entry> heap;   // position 0 is the top
    vec<int> indices;  // position of each integer in heap, -1 when absent

    static inline int left(int i) { return i * 2 + 1; }
    static inline int parent(int i) { return (i - 1) >> 1; }

    // The loops work on raw copies of the arrays: their stores could
    // otherwise alias the vecs' size fields, forcing reloads.
    void percolateUp(int i) {
        Entry* h = heap;
        int* pos = indices;
        Entry e = h[i];
        while (i != 0 && e.key > h[parent(i)].key) {
            h[i] = h[parent(i)];
            pos[h[i].x] = i;
            i = parent(i);
        }
        h[i] = e;
        pos[e.x] = i;
    }

    void percolateDown(int i) {
        Entry* h = heap;
        int* pos = indices;
        const int n = heap.size();
        Entry e = h[i];
        for (;;) {
            // The right child only when its key is strictly higher, picked by
            // adding the comparison rather than branching on it: which child
            // wins is a coin toss that a branch predictor keeps missing.
            int child = left(i);
            if (child + 1 < n)
                child += h[child + 1].key > h[child].key;
            else if (child >= n)
                break;
            if (!(h[child].key > e.key)) break;
            h[i] = h[child];
            pos[h[i].x] = i;
            i = child;
        }
        h[i] = e;
        pos[e.x] = i;
    }

public:
    int size() const { return heap.size(); }
    bool empty() const { return heap.size() == 0; }
    bool inHeap(int x) const { return x < indices.size() && indices[x] >= 0; }
    int operator[](int index) const { return heap[index].x; }

    // x's key rose to key.
    void raise(int x, double key) {
        int i = indices[x];
        heap[i].key = key;
        percolateUp(i);
    }

    // Every key was multiplied by factor: the copies follow, and the order,
    // which the owner's keys keep, needs no move.
    void scaleKeys(double factor) {
        for (int i = 0; i < heap.size(); i++) heap[i].key *= factor;
    }

    void insert(int x, double key) {
        indices.growTo(x + 1, -1);
        indices[x] = heap.size();
        heap.push(Entry{key, x});
        percolateUp(indices[x]);
    }

    int removeTop() {
        int x = heap[0].x;
        heap[0] = heap.last();
        indices[heap[0].x] = 0;
        indices[x] = -1;
        heap.pop();
        if (heap.size() > 1) percolateDown(0);
        return x;
    }

    // Replaces the content by xs, with keys key[x], then restores the heap
    // order bottom-up.
    void build(const vec<int>& xs, const vec<double>& key) {
        for (int i = 0; i < heap.size(); i++) indices[heap[i].x] = -1;
        heap.clear();
        heap.capacity(xs.size());
        for (int i = 0; i < xs.size(); i++) {
            indices.growTo(xs[i] + 1, -1);
            indices[xs[i]] = i;
            heap.push_(Entry{key[xs[i]], xs[i]});
        }
        for (int i = heap.size() / 2 - 1; i >= 0; i--) percolateDown(i);
    }

    void clear(bool dealloc = false) {
        for (int i = 0; i < heap.size(); i++) indices[heap[i].x] = -1;
        heap.clear(dealloc);
    }
};

}  // namespace pmc
