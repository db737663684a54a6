#pragma once
// Growable array over realloc'ed storage. Elements must be trivially
// relocatable: the buffer is moved bitwise when it grows.
#include <climits>
#include <cstdint>
#include <new>

#include "mtl/XAlloc.h"

namespace pmc {

template <class T>
class vec {
    T* data;
    int sz;
    int cap;

    vec(const vec<T>&) = delete;
    vec<T>& operator=(const vec<T>&) = delete;

public:
    vec() : data(nullptr), sz(0), cap(0) {}
    explicit vec(int size) : data(nullptr), sz(0), cap(0) { growTo(size); }
    vec(int size, const T& pad) : data(nullptr), sz(0), cap(0) { growTo(size, pad); }
    ~vec() { clear(true); }

    operator T*() { return data; }
    operator const T*() const { return data; }

    int size() const { return sz; }
    int capacity() const { return cap; }
    void capacity(int min_cap);

    void shrink(int n) {
        for (int i = 0; i < n; i++) {
            sz--;
            data[sz].~T();
        }
    }
    void push() {
        if (sz == cap) capacity(sz + 1);
        new (&data[sz]) T();
        sz++;
    }
    void push(const T& elem) {
        if (sz == cap) {
            T copy(elem);  // elem may live inside the buffer that is about to move
            capacity(sz + 1);
            new (&data[sz]) T(copy);
        } else {
            new (&data[sz]) T(elem);
        }
        sz++;
    }
    // Append without a capacity check; the caller reserved room beforehand.
    void push_(const T& elem) { new (&data[sz++]) T(elem); }
    // The size, after the caller wrote elements [size, n) through the raw
    // pointer within the capacity; for element types with trivial
    // constructors and destructors only.
    void setSize_(int n) { sz = n; }
    void pop() {
        sz--;
        data[sz].~T();
    }

    const T& last() const { return data[sz - 1]; }
    T& last() { return data[sz - 1]; }
    const T& operator[](int index) const { return data[index]; }
    T& operator[](int index) { return data[index]; }

    void copyTo(vec<T>& copy) const {
        copy.clear();
        copy.growTo(sz);
        for (int i = 0; i < sz; i++) copy[i] = data[i];
    }
    // Hands the buffer over to dest; this vec becomes empty.
    void moveTo(vec<T>& dest) {
        dest.clear(true);
        dest.data = data;
        dest.sz = sz;
        dest.cap = cap;
        data = nullptr;
        sz = 0;
        cap = 0;
    }

    // Exchanges the buffers of two vecs.
    void swap(vec<T>& other) {
        T* d = data;
        data = other.data;
        other.data = d;
        int t = sz;
        sz = other.sz;
        other.sz = t;
        t = cap;
        cap = other.cap;
        other.cap = t;
    }

    void growTo(int size);
    // growTo for a vec that never had a buffer, with the zero-filled pages of
    // calloc: for element types whose value-initialised state is all zero
    // bytes (numbers, pointers, vec), untouched elements cost no page faults.
    void growToZeroed(int size);
    void growTo(int size, const T& pad);
    void initialize(int size, const T& value);
    void clear(bool dealloc = false);
};

template <class T>
void vec<T>::capacity(int min_cap) {
    if (cap >= min_cap) return;
    // 64-bit so that min_cap near INT_MAX cannot wrap into a small request.
    int64_t need = ((int64_t)min_cap - cap + 1) & ~(int64_t)1;
    int64_t grow = ((cap >> 1) + 2) & ~1;
    int64_t add = need > grow ? need : grow;
    if (add > INT_MAX - cap) throw OutOfMemoryException();
    int newCap = cap + (int)add;
    data = static_cast<T*>(xrealloc(data, static_cast<uint64_t>(newCap) * sizeof(T)));
    cap = newCap;
}

template <class T>
void vec<T>::growTo(int size, const T& pad) {
    if (sz >= size) return;
    capacity(size);
    for (int i = sz; i < size; i++) new (&data[i]) T(pad);
    sz = size;
}

template <class T>
void vec<T>::growTo(int size) {
    if (sz >= size) return;
    capacity(size);
    for (int i = sz; i < size; i++) new (&data[i]) T();
    sz = size;
}

template <class T>
void vec<T>::growToZeroed(int size) {
    if (data != nullptr || size <= 0) {
        growTo(size);
        return;
    }
    int64_t even = (static_cast<int64_t>(size) + 1) & ~static_cast<int64_t>(1);
    if (even > INT_MAX) throw OutOfMemoryException();
    int newCap = static_cast<int>(even);
    data = static_cast<T*>(std::calloc(static_cast<size_t>(newCap), sizeof(T)));
    if (data == nullptr) throw OutOfMemoryException();
    cap = newCap;
    sz = size;
}

template <class T>
void vec<T>::initialize(int size, const T& value) {
    capacity(size);
    for (int i = 0; i < size; i++) {
        if (i < sz) data[i] = value;
        else new (&data[i]) T(value);
    }
    for (int i = size; i < sz; i++) data[i].~T();
    sz = size;
}

template <class T>
void vec<T>::clear(bool dealloc) {
    if (data == nullptr) return;
    for (int i = 0; i < sz; i++) data[i].~T();
    sz = 0;
    if (dealloc) {
        std::free(data);
        data = nullptr;
        cap = 0;
    }
}

}  // namespace pmc
