#pragma once
// Buffered byte reader over a zlib gz handle, which reads gzip-compressed and
// plain files alike. The input is pulled in chunks of 1 MiB so that the
// DIMACS reader touches every byte once without a call per byte.
#include <zlib.h>

#include <cstdio>

namespace pmc {

class StreamBuffer {
public:
    enum { buffer_size = 1048576 };

    // name only serves the error messages.
    explicit StreamBuffer(gzFile input, const char* name = "input");
    ~StreamBuffer();

    // Current byte (0..255), or EOF once the input is used up.
    int operator*() const { return pos < size ? buf[pos] : EOF; }
    void operator++() {
        pos++;
        if (pos >= size && size > 0) refill();
    }
    const char* name() const { return name_; }
    // Line of the current byte, from 1. Computed on demand (for messages):
    // the hot path only moves pos, and each chunk's line feeds are counted
    // once, when it is replaced.
    long line() const;

private:
    gzFile in;
    unsigned char* buf;
    int pos;
    int size;  // valid bytes in buf; 0 at the end of the input
    const char* name_;
    long linesBefore;  // line feeds in the chunks already replaced

    void refill();

    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;
};

}  // namespace pmc
