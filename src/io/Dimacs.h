#pragma once
// Reader of DIMACS CNF files, plain or gzip-compressed.
#include <zlib.h>

#include <climits>

#include "mtl/Vec.h"
#include "sat/SolverTypes.h"

namespace pmc {

// Largest variable count a header may announce: every literal code
// 2 * variable + 1 must stay an int, the index type of the per-literal tables.
const int maxHeaderVariables = (INT_MAX - 1) / 2;

// Memory a declared variable costs a run, in bytes, whether or not a clause
// uses it; a header that declares more than the memory allows is refused.
const unsigned kBytesPerDeclaredVariable = 480;

// Appends the clauses of the file to clauses, in file order, and returns the
// variable count of the "p cnf" header. Syntax errors, a missing header,
// literals beyond the header, clauses before the header and numbers beyond
// 32 bits end the process with status 3, a header that declares more
// variables than the memory allows with status 20; name and the line appear
// in those messages.
// When annotated is given, it tells whether a line begins with an annotation
// of the competition format ("c p show", "c p weight", "c ind", "w"), which
// is read as a comment.
int parse_DIMACS(gzFile input_stream, vec<vec<Lit> >& clauses, const char* name = "input",
                 bool* annotated = nullptr);

}  // namespace pmc
