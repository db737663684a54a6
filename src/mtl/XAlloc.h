#pragma once
// Reallocation that turns an exhausted memory into an exception.
#include <cerrno>
#include <cstdlib>

namespace pmc {

class OutOfMemoryException {};

// realloc, but a failed reallocation throws instead of returning null.
static inline void* xrealloc(void* ptr, size_t bytes) {
    errno = 0;
    void* mem = std::realloc(ptr, bytes);
    if (mem == nullptr && bytes != 0) throw OutOfMemoryException();
    return mem;
}

}  // namespace pmc
