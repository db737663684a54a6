#pragma once
// What pmcount needs from a competition-format CNF file besides its clauses:
// the projected variables and the literal weights, gathered from the file's
// annotation lines and completed the way the competition defines.
#include <string>
#include <vector>

#include "mcc/DecimalWeight.h"

namespace pmc {

// The two literal weights of one variable.
struct VariableWeight {
    int var;  // 1-based
    DecimalWeight positive;
    DecimalWeight negative;
};

struct CompetitionInstance {
    int nbVars = 0;
    // True when at least one "c p show" or "c ind" line was seen; without
    // one, every variable is projected and no projection file is needed.
    bool hasProjection = false;
    std::vector<int> projected;           // 1-based, increasing, no repeats
    std::vector<VariableWeight> weights;  // increasing var; unweighted ones left out
    // True when at least one weight line was seen, also when every weight
    // it sets is 1 and weights stays empty.
    bool hasWeightLines = false;
    // The problem type of the "c t" line (mc, wmc, pmc or pwmc), empty
    // without one.
    std::string type;
    // Whether the count is a weighted one: the type says so, or without a
    // type line, a weight line was seen.
    bool weighted() const { return type.empty() ? hasWeightLines : type == "wmc" || type == "pwmc"; }
};

class LineSource;

// Reads the annotations of a plain or gzip CNF file from IN:
//   c p show V1 V2 ... 0     projected variables (lines add up)
//   c ind V1 V2 ... 0        the same, older spelling
//   c p weight LIT W [0]     weight W for one literal
//   w V W [0]                W for V, 1 - W for -V; W = -1 leaves V unweighted
//   c t TYPE                 the problem type: mc, wmc, pmc or pwmc
// Weights are decimals or fractions p/q. A type line must agree with the
// annotations: show/ind lines only in pmc and pwmc files (where one is
// required), weight lines only in wmc and pwmc files.
// A variable weighted on one literal only gets 1 - W on the other when
// 0 < W < 1; any other one-sided weight is an error. Only these lines and
// the "p cnf VARIABLES CLAUSES" header are read whole; comments and clauses
// are skipped unread. Throws McError with a message "NAME:LINE: problem" (or
// "NAME: problem") on bad input.
CompetitionInstance readCompetitionInstance(LineSource& in);

}  // namespace pmc
