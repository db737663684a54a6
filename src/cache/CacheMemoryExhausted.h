#pragma once
// Thrown when a cache's word array cannot grow: the memory is spent, or the
// array would pass the 32-bit range its entries index it with. The program
// prints the message on standard output and ends with status 30
// (EXIT_CACHE_MEMORY); the library turns it into an error of that code.
#include <cstdio>

namespace pmc {

class CacheMemoryExhausted {
public:
    // array: the array's name; bytes: the size it could not grow to.
    CacheMemoryExhausted(const char* array, unsigned long long bytes) {
        // Formatted here, into the object: the handler may run with no
        // memory left to build a string in.
        std::snprintf(message_, sizeof message_, "Memory out %s %llu", array, bytes);
    }
    // "Memory out bufferInfo 8388608", without a line end.
    const char* message() const { return message_; }

private:
    char message_[80];
};

}  // namespace pmc
