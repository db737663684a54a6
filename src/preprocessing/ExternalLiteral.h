#pragma once
// The preprocessing engine speaks DIMACS literals (variable v + 1, negative
// for the negation); the counters speak Lit over variables from 0.
#include "sat/SolverTypes.h"

namespace pmc {

// The variable, from 0, of a DIMACS literal.
inline int variableOf(int lit) { return (lit > 0 ? lit : -lit) - 1; }

inline int toExternal(Lit p) { return sign(p) ? -(var(p) + 1) : var(p) + 1; }

inline Lit fromExternal(int lit) { return mkLit(variableOf(lit), lit < 0); }

}  // namespace pmc
