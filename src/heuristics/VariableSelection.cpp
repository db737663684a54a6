/*
 * Picks the variable to branch on by a linear scan over a component, scored by a strategy object
 * that the constructor chooses by name; a second such object answers the phase. Both are owned
 * here and freed with the selector, while the solver and the occurrence manager are only
 * referenced and must stay valid as long as it is used.
 */
#include "heuristics/VariableSelection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ExitStatus.h"

namespace pmc {

// A null name matches nothing, so it reaches the error branches instead of strcmp.
static bool named(const char* name, const char* expected) { return name && strcmp(name, expected) == 0; }

VariableSelection::VariableSelection(Solver& _s, OccurrenceManagerInterface* _occM, const char* varHeuristic,
                                     const char* phaseHeuristic, vec<bool>& isProjectedVar)
    : s(_s), occM(_occM), sm(nullptr), ps(nullptr) {
    if (named(varHeuristic, "VSADS")) sm = new Vsads(s, occM);
    else if (named(varHeuristic, "VSIDS")) sm = new Vsids(s);
    else if (named(varHeuristic, "DLCS")) sm = new Dlcs(s, occM);
    else if (named(varHeuristic, "JW-TS")) sm = new Jwts(s, occM);
    else if (named(varHeuristic, "MOM")) sm = new Mom(s, occM);
    else {
        fprintf(stderr, "%s: this variable heuristic is unknow\n", varHeuristic ? varHeuristic : "");
        exit(EXIT_UNKNOWN_VARIABLE_H);
    }

    if (named(phaseHeuristic, "OCCURRENCE")) ps = new PhaseOccurrence(occM);
    else if (named(phaseHeuristic, "TRUE")) ps = new PhaseTrue();
    else if (named(phaseHeuristic, "FALSE")) ps = new PhaseFalse();
    else if (named(phaseHeuristic, "POLARITY")) ps = new PhasePolarity(s);
    else {
        fprintf(stderr, "%s: this phase heuristic is unknow\n", phaseHeuristic ? phaseHeuristic : "");
        exit(EXIT_UNKNOWN_PHASE);
    }

    isProjectedVar.copyTo(varProjected);
}

VariableSelection::~VariableSelection() {
    delete sm;
    delete ps;
}

Var VariableSelection::selectVariable(vec<int>& component) {
    sm->initStructure(component);
    Var best = var_Undef;
    double bestScore = -1.0;
    for (int i = 0; i < component.size(); i++) {
        Var v = component[i];
        if (s.value(v) != l_Undef || !varProjected[v]) continue;
        double score = sm->computeScore(v);
        // The var_Undef test accepts the first open projected variable whatever its score. With
        // scores 2, 5, 5 the second one wins, since an equal score does not replace it.
        if (best == var_Undef || score > bestScore) {
            best = v;
            bestScore = score;
        }
    }
    return best;
}

}  // namespace pmc
