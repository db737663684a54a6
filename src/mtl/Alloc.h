#pragma once
// Word arena: one growing buffer of fixed-size units, handed out by index.
// Indices stay valid while the buffer grows (only the base address moves);
// freed units are only counted, and reclaimed by copying the live data into
// a fresh arena.
#include <cstdint>

#include "mtl/XAlloc.h"

namespace pmc {

template <class T>
class RegionAllocator {
    T* memory;
    uint32_t sz;
    uint32_t cap;
    uint32_t wasted_;

    RegionAllocator(const RegionAllocator&) = delete;
    RegionAllocator& operator=(const RegionAllocator&) = delete;

public:
    typedef uint32_t Ref;
    enum { Ref_Undef = UINT32_MAX };
    enum { Unit_Size = sizeof(T) };

    explicit RegionAllocator(uint32_t start_cap = 1024 * 1024) : memory(nullptr), sz(0), cap(0), wasted_(0) {
        capacity(start_cap);
    }
    ~RegionAllocator() {
        if (memory != nullptr) std::free(memory);
    }

    uint32_t size() const { return sz; }
    uint32_t capacity() const { return cap; }
    uint32_t wasted() const { return wasted_; }

    // Grows by about 13/8 plus 2 per step (always even) until min_cap fits.
    void capacity(uint32_t min_cap) {
        if (cap >= min_cap) return;
        while (cap < min_cap) {
            uint32_t prev_cap = cap;
            uint32_t delta = ((cap >> 1) + (cap >> 3) + 2) & ~1u;
            cap += delta;
            // Wrapped past 2^32 (checked at every step, so that a wrap can
            // never start the sequence over).
            if (cap <= prev_cap) throw OutOfMemoryException();
        }
        memory = static_cast<T*>(xrealloc(memory, sizeof(T) * static_cast<size_t>(cap)));
    }

    Ref alloc(int size) {
        uint32_t prev_sz = sz;
        capacity(sz + static_cast<uint32_t>(size));
        sz += static_cast<uint32_t>(size);
        if (sz < prev_sz) throw OutOfMemoryException();
        return prev_sz;
    }
    void free(int size) { wasted_ += static_cast<uint32_t>(size); }

    T& operator[](Ref r) { return memory[r]; }
    const T& operator[](Ref r) const { return memory[r]; }
    T* lea(Ref r) { return &memory[r]; }
    const T* lea(Ref r) const { return &memory[r]; }
    Ref ael(const T* t) { return static_cast<Ref>(t - &memory[0]); }

    // Hands the buffer to to (whose own buffer is released); this arena
    // becomes empty.
    void moveTo(RegionAllocator& to) {
        if (to.memory != nullptr) std::free(to.memory);
        to.memory = memory;
        to.sz = sz;
        to.cap = cap;
        to.wasted_ = wasted_;
        memory = nullptr;
        sz = cap = wasted_ = 0;
    }

    // Raw buffer, for tests.
    const T* data() const { return memory; }
};

}  // namespace pmc
