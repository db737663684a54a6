#include "io/Dimacs.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ExitStatus.h"
#include "io/InputRejection.h"
#include "io/ParseUtils.h"
#include "io/StreamBuffer.h"

namespace pmc {

[[noreturn]] static void headerError(const char* name, const char* what, int value) {
    std::fprintf(stderr, "PARSE ERROR! %s: %s %d in the \"p cnf\" header.\n", name, what, value);
    rejectInput(EXIT_PARSE_ERROR);
}

// "p cnf <variables> <clauses>". Returns the variable count; maxVar is the
// largest variable used by the clauses read so far.
static int readHeader(StreamBuffer& in, int maxVar, int& nbClauseHeader) {
    static const char tag[] = "p cnf";
    for (int i = 0; tag[i] != '\0'; i++, ++in)
        if (*in != tag[i]) unexpectedChar(*in, stdout);
    int nbVar = parseInt(in);
    nbClauseHeader = parseInt(in);
    if (nbVar < 0) headerError(in.name(), "negative variable count", nbVar);
    if (nbClauseHeader < 0) headerError(in.name(), "negative clause count", nbClauseHeader);
    if (nbVar > maxHeaderVariables) headerError(in.name(), "too large variable count", nbVar);
    if (nbVar < maxVar) {
        std::fprintf(stderr, "PARSE ERROR! %s: header of %d variables after a clause on variable %d.\n", in.name(),
                     nbVar, maxVar);
        rejectInput(EXIT_PARSE_ERROR);
    }
    return nbVar;
}

// Blanks between the words of a line: white space other than the line feed.
static bool isLineBlank(int c) { return c != '\n' && isWhitespace(c); }

// Reads the next word of the current line into word, nul-terminated, and
// stops before the line feed. Only the start of the word is kept (cap - 1
// bytes); a longer word ends in '+', and a nul byte inside becomes '+', so
// that neither matches a keyword by its first bytes.
static void readWord(StreamBuffer& in, char* word, int cap) {
    while (isLineBlank(*in)) ++in;
    int n = 0;
    for (; *in != EOF && *in != '\n' && !isLineBlank(*in); ++in)
        if (n < cap - 1) word[n++] = *in == 0 ? '+' : (char)*in;
        else word[cap - 2] = '+';
    word[n] = '\0';
}

// Skips a comment line that starts at the current byte, and tells whether it
// is an annotation of the model counting competition's format: a line whose
// words begin with "c p show", "c p weight", "c ind" or "w". pmcount reads
// them as comments, so a count that ignores them must not pass unnoticed.
static bool skipComment(StreamBuffer& in) {
    char w1[8], w2[8], w3[8];
    readWord(in, w1, sizeof w1);
    readWord(in, w2, sizeof w2);
    readWord(in, w3, sizeof w3);
    skipLine(in);
    if (std::strcmp(w1, "w") == 0) return true;
    if (std::strcmp(w1, "c") != 0) return false;
    if (std::strcmp(w2, "ind") == 0) return true;
    return std::strcmp(w2, "p") == 0 && (std::strcmp(w3, "show") == 0 || std::strcmp(w3, "weight") == 0);
}

int parse_DIMACS(gzFile input_stream, vec<vec<Lit> >& clauses, const char* name, bool* annotated) {
    StreamBuffer in(input_stream, name);
    vec<Lit> lits;  // the clause being read, reused for every clause
    bool header = false;
    int nbVar = 0;
    int nbClauseHeader = 0;
    int nbClauseRead = 0;
    int maxVar = 0;  // 1-based
    // Annotations count only at the start of a line, not after a clause's 0.
    bool lineStart = true;
    if (annotated != nullptr) *annotated = false;

    for (;;) {
        for (; isWhitespace(*in); ++in)
            if (*in == '\n') lineStart = true;
        int c = *in;
        if (c == EOF) break;
        if (c == 'p') {
            nbVar = readHeader(in, maxVar, nbClauseHeader);
            header = true;
            lineStart = false;
        } else if (c == 'c' || c == 'w') {
            bool annotation = skipComment(in);
            if (annotation && lineStart && annotated != nullptr) *annotated = true;
            lineStart = true;
        } else {
            lineStart = false;
            nbClauseRead++;
            lits.clear();
            for (;;) {
                int lit = parseInt(in);
                if (!header) {
                    std::fprintf(stderr, "PARSE ERROR! %s: value %d before the \"p cnf\" header.\n", name, lit);
                    rejectInput(EXIT_PARSE_ERROR);
                }
                if (lit == 0) break;
                int v = lit < 0 ? -lit : lit;
                if (v > nbVar) {
                    std::fprintf(stderr, "PARSE ERROR! %s: literal %d is beyond the %d variables of the header.\n",
                                 name, lit, nbVar);
                    rejectInput(EXIT_PARSE_ERROR);
                }
                if (v > maxVar) maxVar = v;
                lits.push(mkLit(v - 1, lit < 0));
            }
            clauses.push();
            vec<Lit>& clause = clauses.last();
            clause.capacity(lits.size());
            for (int i = 0; i < lits.size(); i++) clause.push_(lits[i]);
        }
    }

    // An empty file, or one of comments only, is no formula: counting it as
    // one without variables would print the count of another problem.
    if (!header) {
        std::fprintf(stderr, "PARSE ERROR! %s: no \"p cnf\" header.\n", name);
        rejectInput(EXIT_PARSE_ERROR);
    }
    if (nbClauseRead != nbClauseHeader)
        std::fprintf(stderr, "WARNING! DIMACS header mismatch: wrong number of clauses.\n");
    return nbVar;
}

}  // namespace pmc
