#pragma once
// Byte-level helpers of the DIMACS reader: white space, comment lines and
// signed decimal integers read from a StreamBuffer.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/ExitStatus.h"
#include "io/InputRejection.h"
#include "io/StreamBuffer.h"

namespace pmc {

static inline bool isWhitespace(int c) { return (c >= 9 && c <= 13) || c == 32; }

static inline void skipWhitespace(StreamBuffer& in) {
    while (isWhitespace(*in)) ++in;
}

// Skips up to and including the next line feed, or to the end of the input.
static inline void skipLine(StreamBuffer& in) {
    for (;;) {
        int c = *in;
        if (c == EOF) return;
        ++in;
        if (c == '\n') return;
    }
}

// EOF prints as the byte 255.
[[noreturn]] static inline void unexpectedChar(int c, FILE* out) {
    std::fprintf(out, "PARSE ERROR! Unexpected char: %c\n", c);
    rejectInput(EXIT_PARSE_ERROR);
}

// A number whose magnitude passes 2^31-1. Printed as read (the digits still
// in the input included, up to a bound) so that the user can find it.
[[noreturn]] static inline void numberTooLarge(StreamBuffer& in, bool neg, int64_t prefix) {
    std::fprintf(stderr, "PARSE ERROR! %s: number %s%lld", in.name(), neg ? "-" : "", (long long)prefix);
    int shown = 0;
    for (; *in >= '0' && *in <= '9'; ++in)
        if (shown++ < 40) std::fputc(*in, stderr);
    std::fprintf(stderr, "%s does not fit in 32 bits.\n", shown > 40 ? "..." : "");
    rejectInput(EXIT_PARSE_ERROR);
}

// Reads one signed decimal integer; the byte after its digits is not
// consumed. The magnitude is checked: a wrapped value would silently name
// another variable.
static inline int parseInt(StreamBuffer& in) {
    skipWhitespace(in);
    bool neg = false;
    if (*in == '-') {
        neg = true;
        ++in;
    } else if (*in == '+') {
        ++in;
    }
    if (*in < '0' || *in > '9') unexpectedChar(*in, stderr);
    int64_t val = 0;
    do {
        val = val * 10 + (*in - '0');
        ++in;
        if (val > INT_MAX) numberTooLarge(in, neg, val);
    } while (*in >= '0' && *in <= '9');
    return neg ? (int)-val : (int)val;
}

}  // namespace pmc
