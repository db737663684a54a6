#pragma once
// A sequence of lists that keeps the storage of every list it ever held.
// Clearing or shrinking the sequence empties its lists without freeing them,
// so a list slot used again appends without allocating. Meant for scratch
// that a recursion fills once per call: one pool per depth, reused by every
// call at that depth.
#include "mtl/Vec.h"

namespace pmc {

template <class T>
class ListPool {
    vec<vec<T> > lists;  // slots 0 .. n-1 are in use; the others keep their storage
    int n = 0;

public:
    int size() const { return n; }
    vec<T>& operator[](int i) { return lists[i]; }
    const vec<T>& operator[](int i) const { return lists[i]; }
    vec<T>& last() { return lists[n - 1]; }

    // Appends an empty list and returns it.
    vec<T>& push() {
        if (n == lists.size()) lists.push();
        else lists[n].clear();
        return lists[n++];
    }
    void pop() { n--; }
    // Drops the last k lists.
    void shrink(int k) { n -= k; }
    void clear() { n = 0; }
    // Exchanges the contents of lists i and j.
    void swapLists(int i, int j) { lists[i].swap(lists[j]); }
};

}  // namespace pmc
