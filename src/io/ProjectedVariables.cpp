#include "io/ProjectedVariables.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ExitStatus.h"
#include "io/InputRejection.h"

namespace pmc {

static bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads one line (without its line feed) into line, nul-terminated. False
// when the file has no more line: a last line needs no line feed, and a
// final line feed starts no new line.
static bool readLine(FILE* f, vec<char>& line) {
    line.clear();
    int c = std::getc(f);
    if (c == EOF) return false;
    while (c != EOF && c != '\n') {
        line.push((char)c);
        c = std::getc(f);
    }
    line.push('\0');
    return true;
}

[[noreturn]] static void badPiece(const char* file, int lineNo, char* b, char* e, const char* what) {
    while (b < e && isBlank(*b)) b++;
    while (e > b && isBlank(e[-1])) e--;
    *e = '\0';
    std::fprintf(stderr, "ERROR! %s, line %d: \"%s\" %s.\n", file, lineNo, b, what);
    rejectInput(EXIT_BAD_PROJECTION);
}

// One comma-separated piece [b, e): leading white space, then a decimal
// variable number; whatever follows the number is ignored, so a line of
// blank-separated numbers contributes its first one.
static int parsePiece(const char* file, int lineNo, char* b, char* e, int nbVar) {
    char* p = b;
    while (p < e && isBlank(*p)) p++;
    bool neg = false;
    if (p < e && (*p == '+' || *p == '-')) neg = *p++ == '-';
    if (p == e || *p < '0' || *p > '9') badPiece(file, lineNo, b, e, "is not a variable number");
    int64_t v = 0;
    for (; p < e && *p >= '0' && *p <= '9'; p++) {
        v = v * 10 + (*p - '0');
        if (v > INT_MAX) badPiece(file, lineNo, b, e, "does not fit in 32 bits");
    }
    if (neg || v == 0) badPiece(file, lineNo, b, e, "is not a positive variable number");
    if (v > nbVar) {
        std::fprintf(stderr, "ERROR! %s, line %d: variable %d is beyond the %d variables of the header.\n", file,
                     lineNo, (int)v, nbVar);
        rejectInput(EXIT_BAD_PROJECTION);
    }
    return (int)v;
}

void parseProjectedVariable(const char* fileP, int nbVar, vec<bool>& varProjected) {
    int base = varProjected.size();
    if (std::strcmp(fileP, "/dev/null") == 0) {
        varProjected.growTo(base + nbVar, true);
        return;
    }
    varProjected.growTo(base + nbVar, false);

    FILE* f = std::fopen(fileP, "r");
    if (f == nullptr) return;
    // Closed also when a rejection unwinds the reader.
    struct Closer {
        FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{f};
    vec<char> line;
    for (int lineNo = 1; readLine(f, line); lineNo++) {
        char* b = line;
        char* end = b + line.size() - 1;
        bool severalPieces = std::memchr(b, ',', end - b) != nullptr;
        for (;;) {
            char* e = static_cast<char*>(std::memchr(b, ',', end - b));
            bool last = e == nullptr;
            if (last) e = end;
            // A comma that ends the line leaves an empty last piece: allowed.
            bool blank = true;
            for (char* p = b; p < e && blank; p++) blank = isBlank(*p);
            if (!(last && severalPieces && blank)) varProjected[base + parsePiece(fileP, lineNo, b, e, nbVar) - 1] = true;
            if (last) break;
            b = e + 1;
        }
    }
    if (std::ferror(f)) {
        // Unreadable (a directory, an I/O error): taken like a file that
        // cannot be opened, rather than a partial list.
        for (int i = base; i < varProjected.size(); i++) varProjected[i] = false;
    }
}

}  // namespace pmc
