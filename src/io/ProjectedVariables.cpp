#include "io/ProjectedVariables.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ExitStatus.h"
#include "io/InputRejection.h"

namespace pmc {

static bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A file named by the user that cannot be read: reading it as empty would
// count with no variable projected, the count of another problem.
[[noreturn]] static void unreadable(const char* file, int error) {
    std::fprintf(stderr, "ERROR! Impossible to read the file of projected variables %s: %s\n", file,
                 std::strerror(error));
    rejectInput(EXIT_PROJECTION_FILE);
}

// Reads one line (without its line feed) into line, nul-terminated. False
// when the file has no more line: a last line needs no line feed, and a
// final line feed starts no new line. A read error (a directory, an I/O
// error) ends the reading before the line cut short is looked at.
static bool readLine(FILE* f, const char* file, vec<char>& line) {
    line.clear();
    errno = 0;
    int c = std::getc(f);
    while (c != EOF && c != '\n') {
        line.push((char)c);
        c = std::getc(f);
    }
    if (c == EOF && std::ferror(f)) unreadable(file, errno != 0 ? errno : EIO);
    if (c == EOF && line.size() == 0) return false;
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
// variable number, then nothing but white space (a CR line end). A line of
// blank-separated numbers is refused rather than read as its first number.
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
    while (p < e && isBlank(*p)) p++;
    if (p != e) badPiece(file, lineNo, b, e, "is not one variable number: variables are separated by commas");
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
    if (f == nullptr) unreadable(fileP, errno);
    // Closed also when a rejection unwinds the reader.
    struct Closer {
        FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{f};
    vec<char> line;
    for (int lineNo = 1; readLine(f, fileP, line); lineNo++) {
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
}

}  // namespace pmc
