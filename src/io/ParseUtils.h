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

// The byte at which the reader stopped, printable in a message: the character
// in quotes, a control or non-ASCII byte as '\xHH'.
static inline void printByte(FILE* out, int c) {
    if (c > 32 && c < 127) std::fprintf(out, "'%c'", c);
    else if (c == ' ') std::fputs("' '", out);
    else std::fprintf(out, "'\\x%02x'", c & 0xff);
}

// A byte where something else was expected (expected: what, for the
// message), or the end of the input.
[[noreturn]] static inline void unexpectedChar(StreamBuffer& in, const char* expected) {
    int c = *in;
    if (c == EOF) {
        std::fprintf(stderr, "PARSE ERROR! Unexpected end of file at %s, line %ld (expected %s).\n", in.name(),
                     in.line(), expected);
    } else {
        std::fputs("PARSE ERROR! Unexpected char: ", stderr);
        printByte(stderr, c);
        std::fprintf(stderr, " at %s, line %ld (expected %s).\n", in.name(), in.line(), expected);
    }
    rejectInput(EXIT_PARSE_ERROR);
}

// A number whose magnitude passes 2^31-1. Printed as read (the digits still
// in the input included, up to a bound) so that the user can find it.
[[noreturn]] static inline void numberTooLarge(StreamBuffer& in, bool neg, int64_t prefix) {
    long line = in.line();
    std::fprintf(stderr, "PARSE ERROR! %s, line %ld: number %s%lld", in.name(), line, neg ? "-" : "",
                 (long long)prefix);
    int shown = 0;
    for (; *in >= '0' && *in <= '9'; ++in)
        if (shown++ < 40) std::fputc(*in, stderr);
    std::fprintf(stderr, "%s does not fit in 32 bits.\n", shown > 40 ? "..." : "");
    rejectInput(EXIT_PARSE_ERROR);
}

// Reads one signed decimal integer; the byte after its digits is not
// consumed. The magnitude is checked: a wrapped value would silently name
// another variable.
// expected names what the number is, for the message of a non-digit.
static inline int parseInt(StreamBuffer& in, const char* expected = "a number") {
    skipWhitespace(in);
    bool neg = false;
    if (*in == '-') {
        neg = true;
        ++in;
    } else if (*in == '+') {
        ++in;
    }
    if (*in < '0' || *in > '9') unexpectedChar(in, expected);
    int64_t val = 0;
    do {
        val = val * 10 + (*in - '0');
        ++in;
        if (val > INT_MAX) numberTooLarge(in, neg, val);
    } while (*in >= '0' && *in <= '9');
    return neg ? (int)-val : (int)val;
}

}  // namespace pmc
