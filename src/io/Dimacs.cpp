#include "io/Dimacs.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ExitStatus.h"
#include "core/MemoryLimit.h"
#include "io/InputRejection.h"
#include "io/ParseUtils.h"
#include "io/StreamBuffer.h"

namespace pmc {


[[noreturn]] static void headerError(StreamBuffer& in, long line, const char* what, int value) {
    std::fprintf(stderr, "PARSE ERROR! %s, line %ld: %s %d in the \"p cnf\" header.\n", in.name(), line, what, value);
    rejectInput(EXIT_PARSE_ERROR);
}

// Blanks between the words of a line: white space other than the line feed.
static bool isLineBlank(int c) { return c != '\n' && isWhitespace(c); }

[[noreturn]] static void malformedHeader(StreamBuffer& in, long line) {
    std::fprintf(stderr,
                 "PARSE ERROR! %s, line %ld: the header must be one line \"p cnf VARIABLES CLAUSES\" with exactly two "
                 "numbers.\n",
                 in.name(), line);
    rejectInput(EXIT_PARSE_ERROR);
}

// Refuses a header whose variables alone would take more memory than the
// process may use: every declared variable gets its rows in the readers'
// tables, in three solvers, two occurrence managers and the counters'
// weight tables, about kBytesPerDeclaredVariable in all (measured: 480 MB
// for a million variables that no clause uses). The allocations would
// otherwise succeed on paper and the process fill the machine before
// failing; a 23-byte file must end at once instead.
static void checkDeclaredVariables(StreamBuffer& in, long line, int nbVar) {
    unsigned long long limit = memoryLimitBytes();
    unsigned long long need = (unsigned long long)nbVar * kBytesPerDeclaredVariable;
    if (limit == 0 || need <= limit) return;
    std::fprintf(stderr,
                 "ERROR! Out of memory: %s announces %d variables (line %ld), which need about %llu MB; %llu MB "
                 "are available.\n",
                 in.name(), nbVar, line, need >> 20, limit >> 20);
    rejectInput(EXIT_OUT_OF_MEMORY);
}

// "p cnf <variables> <clauses>" on one line. Returns the variable count;
// maxVar is the largest variable used by the clauses read so far. The line
// must hold exactly the two counts: with one missing the first literal would
// be read as the clause count, and a third number (a stray 0) would become an
// empty clause, both counting another formula without a word.
static int readHeader(StreamBuffer& in, int maxVar, int& nbClauseHeader) {
    long line = in.line();
    static const char tag[] = "p cnf";
    for (int i = 0; tag[i] != '\0'; i++, ++in)
        if (*in != tag[i]) unexpectedChar(in, "\"p cnf\"");
    int counts[2];
    for (int& count : counts) {
        if (!isLineBlank(*in)) malformedHeader(in, line);
        while (isLineBlank(*in)) ++in;
        if (*in != '-' && *in != '+' && (*in < '0' || *in > '9')) malformedHeader(in, line);
        count = parseInt(in, "a count of the header");
    }
    while (isLineBlank(*in)) ++in;
    if (*in != '\n' && *in != EOF) malformedHeader(in, line);

    int nbVar = counts[0];
    nbClauseHeader = counts[1];
    if (nbVar < 0) headerError(in, line, "negative variable count", nbVar);
    if (nbClauseHeader < 0) headerError(in, line, "negative clause count", nbClauseHeader);
    if (nbVar > maxHeaderVariables) headerError(in, line, "too large variable count", nbVar);
    if (nbVar < maxVar) {
        std::fprintf(stderr, "PARSE ERROR! %s, line %ld: header of %d variables after a clause on variable %d.\n",
                     in.name(), line, nbVar, maxVar);
        rejectInput(EXIT_PARSE_ERROR);
    }
    checkDeclaredVariables(in, line, nbVar);
    return nbVar;
}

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
                int lit = parseInt(in, header ? "a literal or the 0 that ends the clause" : "the \"p cnf\" header");
                if (!header) {
                    std::fprintf(stderr, "PARSE ERROR! %s, line %ld: value %d before the \"p cnf\" header.\n", name,
                                 in.line(), lit);
                    rejectInput(EXIT_PARSE_ERROR);
                }
                if (lit == 0) break;
                int v = lit < 0 ? -lit : lit;
                if (v > nbVar) {
                    std::fprintf(stderr,
                                 "PARSE ERROR! %s, line %ld: literal %d is beyond the %d variables of the header.\n",
                                 name, in.line(), lit, nbVar);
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
