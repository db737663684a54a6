#pragma once
// The problem reader: the CNF formula, then the literal weights.
#include "mtl/Vec.h"
#include "sat/SolverTypes.h"

namespace pmc {

struct ExactWeightList;

class ParserProblem {
public:
    // Reads benchName (plain or gzip DIMACS) into clauses and fileWeights into
    // weightLit (two entries per variable, indexed by literal code); both
    // must be empty. With verb, prints the benchmark block. Returns the
    // header's variable count. An input that cannot be opened ends the
    // process with status 1. annotated, when given, tells whether the formula
    // carries competition annotation lines (see parse_DIMACS). exact: see
    // parseWeight.
    static int parseProblem(const char* benchName, const char* fileWeights, vec<vec<Lit> >& clauses,
                            vec<double>& weightLit, bool verb, bool* annotated = nullptr,
                            ExactWeightList* exact = nullptr);

    // Sets every literal weight to 1, then reads the pairs "literal weight"
    // of fileWeights ("/dev/null": no file). A weight is a decimal (with an
    // optional exponent) or a fraction "p/q"; weightLit gets the double
    // nearest to its value. With exact, every weight is also appended to it
    // as the rational it writes, and may be of any size: only its text is
    // checked. Bad content ends the process with status 13, a file that
    // cannot be opened with status 12.
    static void parseWeight(const char* fileWeights, vec<double>& weightLit, int nbVar,
                            ExactWeightList* exact = nullptr);
};

}  // namespace pmc
