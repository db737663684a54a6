#pragma once
// Sets of small non-negative integers as rows of 64-bit words: element i is
// bit i % 64 of word i / 64. A table of such sets keeps K words per row.
#include <cstdint>

namespace pmc {

inline void addBit(uint64_t* set, int i) { set[i >> 6] |= (uint64_t)1 << (i & 63); }
inline void removeBit(uint64_t* set, int i) { set[i >> 6] &= ~((uint64_t)1 << (i & 63)); }

// Calls f(i) for every element i of the K-word set, in increasing order.
template <int K, class F>
inline void forEachBit(const uint64_t* set, F f) {
    for (int w = 0; w < K; w++)
        for (uint64_t m = set[w]; m; m &= m - 1) f((w << 6) + __builtin_ctzll(m));
}

// acc |= row i of rows (K words a row), for every element i of set.
template <int K>
inline void orRowsOf(const uint64_t* set, const uint64_t* rows, uint64_t* acc) {
    forEachBit<K>(set, [&](int i) {
        const uint64_t* row = rows + i * K;
        for (int x = 0; x < K; x++) acc[x] |= row[x];
    });
}

}  // namespace pmc
