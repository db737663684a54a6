#pragma once
#include "mtl/Vec.h"

namespace pmc {

// Removes the first occurrence of item, keeping the order of the others.
// The item must be present.
template <class V, class T>
static inline void remove(V& ts, const T& t) {
    int j = 0;
    for (; j < ts.size() && !(ts[j] == t); j++) {}
    for (; j < ts.size() - 1; j++) ts[j] = ts[j + 1];
    ts.pop();
}

template <class V, class T>
static inline bool find(V& ts, const T& t) {
    int j = 0;
    for (; j < ts.size() && !(ts[j] == t); j++) {}
    return j < ts.size();
}

}  // namespace pmc
