#include "io/StreamBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/ExitStatus.h"
#include "io/InputRejection.h"
#include "mtl/XAlloc.h"

namespace pmc {

StreamBuffer::StreamBuffer(gzFile input, const char* name)
    : in(input), buf(nullptr), pos(0), size(0), name_(name), linesBefore(0) {
    buf = static_cast<unsigned char*>(xrealloc(nullptr, buffer_size));
    try {
        refill();
    } catch (...) {
        // A rejected first chunk unwinds without running the destructor.
        std::free(buf);
        throw;
    }
}

StreamBuffer::~StreamBuffer() { std::free(buf); }

long StreamBuffer::line() const {
    int end = pos < size ? pos : (size > 0 ? size : 0);
    return linesBefore + std::count(buf, buf + end, '\n') + 1;
}

void StreamBuffer::refill() {
    if (size > 0) linesBefore += std::count(buf, buf + size, '\n');
    pos = 0;
    size = gzread(in, buf, buffer_size);
    int err = Z_OK;
    const char* msg = gzerror(in, &err);
    if (size < 0 || (err != Z_OK && err != Z_STREAM_END)) {
        // A failed read (a directory, a truncated or corrupt gzip stream) must
        // not pass for the end of the file: the formula would be cut short.
        if (msg == nullptr) msg = "unknown";
        // zlib's text usually starts with the path already.
        size_t n = std::strlen(name_);
        if (std::strncmp(msg, name_, n) == 0 && std::strncmp(msg + n, ": ", 2) == 0) msg += n + 2;
        std::fprintf(stderr, "PARSE ERROR! %s: read error: %s\n", name_, msg);
        rejectInput(EXIT_PARSE_ERROR);
    }
}

}  // namespace pmc
