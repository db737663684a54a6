#pragma once
// What pmcount needs from a competition-format CNF file besides its clauses:
// the projected variables and the literal weights, gathered from the file's
// annotation lines and completed the way the competition defines.
#include <string>
#include <vector>

namespace pmc {

// The two literal weights of one variable.
struct VariableWeight {
    int var;  // 1-based
    double positive;
    double negative;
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
};

class LineSource;

// Reads the annotations of a plain or gzip CNF file from IN:
//   c p show V1 V2 ... 0     projected variables (lines add up)
//   c ind V1 V2 ... 0        the same, older spelling
//   c p weight LIT W [0]     weight W for one literal
//   w V W [0]                W for V, 1 - W for -V; W = -1 leaves V unweighted
// A variable weighted on one literal only gets 1 - W on the other when
// 0 < W < 1; any other one-sided weight is an error. Only these lines and
// the "p cnf VARIABLES CLAUSES" header are read whole; comments and clauses
// are skipped unread. Throws McError with a message "NAME:LINE: problem" (or
// "NAME: problem") on bad input.
CompetitionInstance readCompetitionInstance(LineSource& in);

}  // namespace pmc
