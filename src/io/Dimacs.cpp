#include "io/Dimacs.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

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

int parse_DIMACS(gzFile input_stream, vec<vec<Lit> >& clauses, const char* name) {
    StreamBuffer in(input_stream, name);
    vec<Lit> lits;  // the clause being read, reused for every clause
    bool header = false;
    int nbVar = 0;
    int nbClauseHeader = 0;
    int nbClauseRead = 0;
    int maxVar = 0;  // 1-based

    for (;;) {
        skipWhitespace(in);
        int c = *in;
        if (c == EOF) break;
        if (c == 'p') {
            nbVar = readHeader(in, maxVar, nbClauseHeader);
            header = true;
        } else if (c == 'c' || c == 'w') {
            skipLine(in);
        } else {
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

    if (nbClauseRead != nbClauseHeader)
        std::fprintf(stderr, "WARNING! DIMACS header mismatch: wrong number of clauses.\n");
    return nbVar;
}

}  // namespace pmc
