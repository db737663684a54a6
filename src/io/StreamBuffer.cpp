#include "io/StreamBuffer.h"

#include <cstdlib>

#include "core/ExitStatus.h"
#include "mtl/XAlloc.h"

namespace pmc {

StreamBuffer::StreamBuffer(gzFile input, const char* name)
    : in(input), buf(nullptr), pos(0), size(0), name_(name) {
    buf = static_cast<unsigned char*>(xrealloc(nullptr, buffer_size));
    refill();
}

StreamBuffer::~StreamBuffer() { std::free(buf); }

void StreamBuffer::refill() {
    pos = 0;
    size = gzread(in, buf, buffer_size);
    if (size < 0) {
        // A failed read (a directory, a truncated or corrupt gzip stream) must
        // not pass for the end of the file: the formula would be cut short.
        int err = 0;
        const char* msg = gzerror(in, &err);
        std::fprintf(stderr, "PARSE ERROR! %s: read error: %s\n", name_, msg != nullptr ? msg : "unknown");
        std::exit(EXIT_PARSE_ERROR);
    }
}

}  // namespace pmc
