#pragma once
// The tunable parameters of one SAT solver, carried by value into every
// solver a count builds, so that counting never reads the command line's
// option registry and two counts in one process can use different values.
// The defaults are those of the command-line options of category CORE.
namespace pmc {

struct SolverOptions {
    double varDecay = 0.95;
    double clauseDecay = 0.999;
    double randomVarFreq = 0;  // stored, never consulted
    double randomSeed = 91648253;
    int ccminMode = 2;
    int phaseSaving = 2;
    bool rndInitAct = false;
    bool lubyRestart = true;
    int restartFirst = 100;
    double restartInc = 2;
    double garbageFrac = 0.20;
};

// The values given on the command line (or the defaults), read from the
// option registry once it has parsed the arguments.
SolverOptions solverOptionsFromCommandLine();

}  // namespace pmc
