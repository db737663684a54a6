#pragma once
// Checks the DIMACS reader on one input: the reader either accepts it with
// clauses inside the header's range or rejects it with status 3, never
// crashes, and agrees with a direct reading of the format written from the
// rules users see (docs/input-formats.md), byte by byte, also on whether a line begins with
// a competition annotation. The gzip-compressed form of the input must read
// exactly like the plain one.
#include <unistd.h>
#include <zlib.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "Check.h"
#include "Gzip.h"
#include "MemoryFile.h"
#include "Rejection.h"
#include "core/MemoryLimit.h"
#include "io/Dimacs.h"
#include "io/ParserProblem.h"

namespace pmc_fuzz {

struct DimacsOutcome {
    int status = 0;  // 0: accepted
    int nbVar = 0;
    std::vector<std::vector<int> > clauses;  // DIMACS literals
    bool annotated = false;

    bool operator==(const DimacsOutcome& o) const {
        // Only the status tells rejected inputs apart.
        if (status != 0 || o.status != 0) return status == o.status;
        return nbVar == o.nbVar && clauses == o.clauses && annotated == o.annotated;
    }
};

inline DimacsOutcome readWithProgram(const std::string& bytes) {
    MemoryFile file(bytes);
    gzFile in = gzdopen(dup(file.descriptor()), "rb");
    FUZZ_CHECK(in != nullptr, "gzdopen failed");
    DimacsOutcome r;
    pmc::vec<pmc::vec<pmc::Lit> > clauses;
    r.status = runReader([&] { r.nbVar = pmc::parse_DIMACS(in, clauses, file.path(), &r.annotated); });
    gzclose(in);
    for (int i = 0; i < clauses.size(); i++) {
        r.clauses.emplace_back();
        for (int j = 0; j < clauses[i].size(); j++) {
            pmc::Lit p = clauses[i][j];
            // A rejected input returns no variable count to check against.
            FUZZ_CHECK(r.status != 0 || (pmc::var(p) >= 0 && pmc::var(p) < r.nbVar),
                       "literal code %d beyond %d variables", pmc::toInt(p), r.nbVar);
            r.clauses.back().push_back(pmc::sign(p) ? -(pmc::var(p) + 1) : pmc::var(p) + 1);
        }
    }
    if (r.status == 0) FUZZ_CHECK(r.nbVar >= 0 && r.nbVar <= pmc::maxHeaderVariables, "variable count %d", r.nbVar);
    return r;
}

// The same input read as standard input ("-"), the way a pipe reaches
// pmcount; descriptor 0 is restored afterwards.
inline DimacsOutcome readFromStandardInput(const std::string& bytes) {
    MemoryFile file(bytes);
    int saved = dup(0);
    FUZZ_CHECK(saved >= 0 && dup2(file.descriptor(), 0) == 0, "cannot redirect standard input");
    DimacsOutcome r;
    pmc::vec<pmc::vec<pmc::Lit> > clauses;
    pmc::vec<double> weights;
    r.status = runReader(
        [&] { r.nbVar = pmc::ParserProblem::parseProblem("-", "/dev/null", clauses, weights, false, &r.annotated); });
    dup2(saved, 0);
    close(saved);
    for (int i = 0; i < clauses.size(); i++) {
        r.clauses.emplace_back();
        for (int j = 0; j < clauses[i].size(); j++) {
            pmc::Lit p = clauses[i][j];
            r.clauses.back().push_back(pmc::sign(p) ? -(pmc::var(p) + 1) : pmc::var(p) + 1);
        }
    }
    if (r.status == 0) FUZZ_CHECK(weights.size() == 2 * r.nbVar, "%d weights for %d variables", weights.size(), r.nbVar);
    return r;
}

// The format as docs/input-formats.md states it, read straight from the bytes.
class ReferenceDimacs {
public:
    explicit ReferenceDimacs(const std::string& b) : bytes(b), pos(0) {}

    DimacsOutcome read() {
        DimacsOutcome r;
        r.status = 3;
        bool header = false;
        int maxVar = 0;
        bool lineStart = true;
        for (;;) {
            size_t before = pos;
            skipBlanks();
            if (bytes.find('\n', before) < pos) lineStart = true;
            int c = peek();
            if (c < 0) break;
            if (c == 'p') {
                lineStart = false;
                if (bytes.compare(pos, 5, "p cnf") != 0) return r;
                pos += 5;
                // One line: blanks, a count, blanks, a count, then only
                // blanks up to the line end.
                long long nbVar, nbClause;
                if (!count(nbVar) || !count(nbClause)) return r;
                while (lineBlank(peek())) pos++;
                if (peek() >= 0 && peek() != '\n') return r;
                if (nbVar < 0 || nbClause < 0 || nbVar > (INT_MAX - 1) / 2 || nbVar < maxVar) return r;
                unsigned long long limit = pmc::memoryLimitBytes();
                if (limit != 0 && (unsigned long long)nbVar * pmc::kBytesPerDeclaredVariable > limit) {
                    r.status = 20;
                    return r;
                }
                r.nbVar = (int)nbVar;
                header = true;
            } else if (c == 'c' || c == 'w') {
                size_t end = bytes.find('\n', pos);
                if (end == std::string::npos) end = bytes.size();
                if (lineStart && annotation(bytes.substr(pos, end - pos))) r.annotated = true;
                pos = end < bytes.size() ? end + 1 : end;
                lineStart = true;
            } else {
                lineStart = false;
                std::vector<int> clause;
                for (;;) {
                    long long lit;
                    if (!number(lit) || !header) return r;
                    if (lit == 0) break;
                    long long v = lit < 0 ? -lit : lit;
                    if (v > r.nbVar) return r;
                    if (v > maxVar) maxVar = (int)v;
                    clause.push_back((int)lit);
                }
                r.clauses.push_back(clause);
            }
        }
        if (!header) return r;
        r.status = 0;
        return r;
    }

private:
    const std::string& bytes;
    size_t pos;

    int peek() const { return pos < bytes.size() ? (unsigned char)bytes[pos] : -1; }
    static bool blank(int c) { return (c >= 9 && c <= 13) || c == 32; }
    // A line whose words begin with "c p show", "c p weight", "c ind" or "w".
    static bool annotation(const std::string& line) {
        std::vector<std::string> words;
        size_t i = 0;
        while (words.size() < 3) {
            i = line.find_first_not_of(" \t\r\v\f", i);
            if (i == std::string::npos) break;
            size_t j = line.find_first_of(" \t\r\v\f", i);
            if (j == std::string::npos) j = line.size();
            words.push_back(line.substr(i, j - i));
            i = j;
        }
        words.resize(3);
        if (words[0] == "w") return true;
        if (words[0] != "c") return false;
        return words[1] == "ind" || (words[1] == "p" && (words[2] == "show" || words[2] == "weight"));
    }
    static bool lineBlank(int c) { return c >= 0 && c != '\n' && blank(c); }
    // A count of the header: blanks of the same line, then a number.
    bool count(long long& v) {
        if (!lineBlank(peek())) return false;
        while (lineBlank(peek())) pos++;
        return peek() != '\n' && number(v);
    }
    void skipBlanks() {
        while (peek() >= 0 && blank(peek())) pos++;
    }
    // A signed decimal number of magnitude at most 2^31 - 1.
    bool number(long long& v) {
        skipBlanks();
        bool neg = false;
        if (peek() == '-' || peek() == '+') neg = bytes[pos++] == '-';
        if (peek() < '0' || peek() > '9') return false;
        v = 0;
        while (peek() >= '0' && peek() <= '9') {
            v = v * 10 + (bytes[pos++] - '0');
            if (v > INT_MAX) return false;
        }
        if (neg) v = -v;
        return true;
    }
};

inline void checkDimacs(const uint8_t* data, size_t size) {
    std::string bytes((const char*)data, size);
    DimacsOutcome program = readWithProgram(bytes);
    FUZZ_CHECK(program.status == 0 || program.status == 3 || program.status == 20,
               "DIMACS reader ended with status %d", program.status);
    // The problem reader also makes the weight table of the header's
    // variables: read as standard input only what makes a small one.
    if (program.nbVar <= 100000) {
        DimacsOutcome piped = readFromStandardInput(bytes);
        FUZZ_CHECK(piped == program, "standard input read differently: status %d vs %d", piped.status,
                   program.status);
    }
    // zlib reads a file that starts with the gzip magic as compressed data.
    if (size >= 2 && data[0] == 0x1f && data[1] == 0x8b) return;
    DimacsOutcome reference = ReferenceDimacs(bytes).read();
    FUZZ_CHECK(program == reference, "reader status %d, %d variables, %zu clauses; expected status %d, %d, %zu",
               program.status, program.nbVar, program.clauses.size(), reference.status, reference.nbVar,
               reference.clauses.size());
    DimacsOutcome compressed = readWithProgram(gzipBytes(bytes));
    FUZZ_CHECK(compressed == program, "gzip form read differently: status %d vs %d", compressed.status,
               program.status);
}

}  // namespace pmc_fuzz
