/*
 * Sorts raw arrays and vecs by a caller's comparison, or by < when none is given. The vec
 * overloads pass their buffer and size to the pointer version, which partitions and recurses until
 * a part has at most 15 elements.
 */
#pragma once
// In-place, unstable sort: selection sort for short arrays, Hoare quicksort
// with the middle element as pivot above that.
#include "mtl/Vec.h"

namespace pmc {

template <class T>
struct LessThan_default {
    bool operator()(T x, T y) { return x < y; }
};

template <class T, class LessThan>
void selectionSort(T* array, int size, LessThan lt) {
    for (int i = 0; i < size - 1; i++) {
        int best = i;
        for (int j = i + 1; j < size; j++)
            if (lt(array[j], array[best])) best = j;
        T tmp = array[i];
        array[i] = array[best];
        array[best] = tmp;
    }
}
template <class T>
static inline void selectionSort(T* array, int size) {
    selectionSort(array, size, LessThan_default<T>());
}

template <class T, class LessThan>
void sort(T* array, int size, LessThan lt) {
    if (size <= 15) {
        selectionSort(array, size, lt);
        return;
    }
    // A copy, since the swaps below may move the middle element.
    T pivot = array[size / 2];
    int i = -1;
    int j = size;
    for (;;) {
        // No bounds check: the pivot, then the swapped elements, stop both scans. This needs a
        // strict lt, false for equal elements.
        do i++;
        while (lt(array[i], pivot));
        do j--;
        while (lt(pivot, array[j]));
        if (i >= j) break;
        T tmp = array[i];
        array[i] = array[j];
        array[j] = tmp;
    }
    // Both parts are non-empty, so the recursion ends; 16 equal elements swap pairwise and split 8
    // and 8.
    sort(array, i, lt);
    sort(&array[i], size - i, lt);
}
template <class T>
static inline void sort(T* array, int size) {
    sort(array, size, LessThan_default<T>());
}

template <class T, class LessThan>
void sort(vec<T>& v, LessThan lt) {
    sort(static_cast<T*>(v), v.size(), lt);
}
template <class T>
void sort(vec<T>& v) {
    sort(v, LessThan_default<T>());
}

}  // namespace pmc
