#include "preprocessing/Preprocessor.h"

#include "core/ExitStatus.h"
#include "core/ReportColour.h"
#include "io/InputRejection.h"
#include "preprocessing/ExternalLiteral.h"
#include "preprocessing/ProjectedEquivalences.h"

#include <cadical.hpp>

#include <chrono>
#include <cstdio>
#include <vector>

namespace pmc {

namespace {

// Every technique the engine runs must keep the count of the projected
// variables exact. With the projected variables frozen, elimination,
// substitution and probing only ever quantify away non-projected variables,
// and subsumption, strengthening and vivification keep the formula
// equivalent. Blocked, covered and globally blocked clause elimination and
// variable instantiation may drop models of the projected variables, so they
// stay off. Each value is pinned, so that another library default cannot
// change what the count rests on, nor the cost.
const EngineOption pinnedOptions[] = {
    {"quiet", 1},
    {"report", 0},
    {"verbose", 0},
    // Unsound for a projected count: they remove clauses (or literals) whose
    // models may differ on projected variables.
    {"block", 0},
    {"cover", 0},
    {"condition", 0},
    {"instantiate", 0},
    // Search heuristics that preprocessing alone never needs.
    {"lucky", 0},
    {"walk", 0},
    // Sound: equivalence-preserving or quantifying away unfrozen variables.
    {"elim", 1},
    {"elimands", 1},
    {"elimequivs", 1},
    {"elimites", 1},
    {"elimxors", 1},
    {"elimsubst", 1},
    {"elimboundmin", 0},  // resolvents never outnumber the clauses they replace
    {"elimboundmax", 0},
    {"elimocclim", 100},  // variables with more occurrences are not tried
    {"elimclslim", 100},  // no resolvent longer than this
    {"elimrounds", 2},
    {"subsume", 1},
    {"subsumestr", 1},
    {"vivify", 1},
    {"probe", 1},
    {"probehbr", 1},
    {"decompose", 1},
    {"ternary", 1},
    {"transred", 1},
    {"deduplicate", 1},
    // Effort bounds, in the engine's propagation ticks. Without a search
    // before them, each technique gets its minimum effort, so these fix the
    // cost of a round.
    {"elimineff", 10000000},
    {"probemineff", 1000000},
    {"subsumemineff", 1000000},
    {"vivifymineff", 20000},
    {"ternarymineff", 1000000},
    {"transredmineff", 1000000},
};

// Sets each option on a new engine and checks that the engine keeps it as
// given. An option the library does not know (another version may name it
// otherwise) or whose value it clamps is refused: a step meant to be off
// that silently runs could make the count wrong.
const EngineOption* setAndCheck(CaDiCaL::Solver& solver, const EngineOption* options, int count) {
    for (int i = 0; i < count; i++) {
        const EngineOption& o = options[i];
        if (!CaDiCaL::Solver::is_valid_option(o.name) || !solver.set(o.name, o.value) ||
            solver.get(o.name) != o.value)
            return &o;
    }
    return nullptr;
}

void setEngineOptions(CaDiCaL::Solver& solver, const EngineOption* options, int count) {
    const EngineOption* refused = setAndCheck(solver, options, count);
    if (refused == nullptr) return;
    std::fprintf(stderr,
                 "ERROR! Preprocessing: the SAT library (CaDiCaL %s) does not take the option %s=%d; this build "
                 "cannot preprocess (run without -pre, or build with a tested CaDiCaL version).\n",
                 CaDiCaL::Solver::version(), refused->name, refused->value);
    rejectInput(EXIT_ENGINE_OPTION);
}

// Rounds of probing, subsumption, elimination and the rest.
const int simplifyRounds = 3;

// Collects the remaining irredundant clauses in external literals.
struct ClauseCollector : CaDiCaL::ClauseIterator {
    std::vector<std::vector<int> > clauses;
    bool clause(const std::vector<int>& c) override {
        clauses.push_back(c);
        return true;
    }
};

// Projected variables that the other projected ones define leave the
// projection set and are unfrozen, so that the next elimination round can
// forget them like any other non-projected variable. The test runs on the
// formula as the first rounds left it, with the fixed literals as units; a
// fixed projected variable keeps its unit clause and is not tested. True
// when a variable was unfrozen.
bool forgetDefinedVariables(CaDiCaL::Solver& solver, int nbVar, const vec<double>& weightLit,
                            vec<bool>& isProjectedVar, PreprocessResult& res,
                            const StopSignal* stop, const SolverOptions& solverOptions) {
    ClauseCollector reduced;
    solver.traverse_clauses(reduced);
    vec<vec<Lit> > formula;
    for (const auto& c : reduced.clauses) {
        formula.push();
        for (int lit : c) formula.last().push(fromExternal(lit));
    }
    vec<bool> open(nbVar, false);
    for (int v = 0; v < nbVar; v++) {
        int f = solver.fixed(v + 1);
        if (f != 0) {
            formula.push();
            formula.last().push(mkLit(v, f < 0));
        } else {
            open[v] = isProjectedVar[v];
        }
    }

    DefinabilityLimits limits;
    limits.stop = stop;
    limits.solver = solverOptions;
    DefinabilityResult d = removeDefinedVariables(formula, nbVar, weightLit, open, limits);
    res.definabilitySeconds = d.seconds;
    for (int v = 0; v < nbVar; v++) {
        if (!isProjectedVar[v] || open[v] || solver.fixed(v + 1) != 0) continue;
        isProjectedVar[v] = false;
        solver.melt(v + 1);
        res.definedProjected++;
    }
    return res.definedProjected > 0;
}

// A count over every variable is the counter's cheapest case: the model
// counter alone, without selectors or SAT calls for hidden parts. When
// defined variables that elimination could not remove are the only hidden
// ones left in the clauses, they go back into the projection, and the count
// stays unprojected. This keeps the count: a defined variable takes one value
// in the models that extend an assignment of the others, and its weights
// are 1 (weighted variables are never forgotten); eliminating the other
// hidden variables keeps it defined.
void keepUnprojected(const std::vector<std::vector<int> >& clauses, const vec<bool>& projectedBefore,
                     vec<bool>& isProjectedVar, PreprocessResult& res) {
    const int nbVar = isProjectedVar.size();
    vec<bool> inClause(nbVar, false);
    for (const auto& c : clauses)
        for (int lit : c) inClause[variableOf(lit)] = true;
    int defined = 0;
    for (int v = 0; v < nbVar; v++) {
        if (!inClause[v] || isProjectedVar[v]) continue;
        if (!projectedBefore[v]) return;  // hidden from the start: the count stays projected
        defined++;
    }
    if (defined == 0) return;
    for (int v = 0; v < nbVar; v++)
        if (inClause[v] && !isProjectedVar[v]) isProjectedVar[v] = true;
    res.definedProjected -= defined;
}

}  // namespace

// Lets the engine's rounds end early once a stop is asked for.
struct StopTerminator : CaDiCaL::Terminator {
    const StopSignal* stop;
    explicit StopTerminator(const StopSignal* s) : stop(s) {}
    bool terminate() override { return stopAsked(stop); }
};

PreprocessResult preprocess(vec<vec<Lit> >& clauses, vec<double>& weightLit, vec<bool>& isProjectedVar,
                            const StopSignal* stop, const SolverOptions& solverOptions) {
    auto start = std::chrono::steady_clock::now();
    PreprocessResult res;
    const int nbVar = isProjectedVar.size();
    res.varsBefore = nbVar;
    res.clausesBefore = clauses.size();
    for (int v = 0; v < nbVar; v++) res.projectedBefore += isProjectedVar[v];

    vec<bool> inInput(nbVar, false);
    vec<bool> projectedBefore(nbVar, false);  // the projection before defined variables left it
    int solved;
    ClauseCollector remaining;
    vec<int> fixedValue(nbVar, 0);  // 1, -1 or 0 for the external variable v+1
    {
        CaDiCaL::Solver solver;
        setEngineOptions(solver, pinnedOptions, sizeof pinnedOptions / sizeof pinnedOptions[0]);
        StopTerminator terminator(stop);
        solver.connect_terminator(&terminator);
        if (nbVar > 0) solver.reserve(nbVar);
        for (int v = 0; v < nbVar; v++)
            if (isProjectedVar[v]) solver.freeze(v + 1);
        for (int i = 0; i < clauses.size(); i++) {
            for (int j = 0; j < clauses[i].size(); j++) {
                inInput[var(clauses[i][j])] = true;
                solver.add(toExternal(clauses[i][j]));
            }
            solver.add(0);
        }
        // The engine holds its own copy now.
        clauses.clear(true);
        solved = solver.simplify(simplifyRounds);
        for (int v = 0; v < nbVar; v++) projectedBefore[v] = isProjectedVar[v];
        if (solved != 20 && forgetDefinedVariables(solver, nbVar, weightLit, isProjectedVar, res, stop, solverOptions))
            solved = solver.simplify(simplifyRounds);
        solver.disconnect_terminator();
        if (stopAsked(stop)) {
            res.interrupted = true;
            res.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            return res;
        }
        if (solved != 20) {
            for (int v = 0; v < nbVar; v++) fixedValue[v] = solver.fixed(v + 1);
            solver.traverse_clauses(remaining);
        }
    }

    if (solved == 20) {
        // One empty clause over the original variables: the counter reports
        // it like any formula without a model.
        clauses.push();
        res.unsat = true;
        res.varsAfter = nbVar;
        res.clausesAfter = 1;
        res.projectedAfter = res.projectedBefore;
        res.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return res;
    }

    // Fixed literals leave the clauses: a false one is dropped, a true one
    // drops its clause. Units of fixed frozen variables come back from the
    // traversal too; they are added once at the end.
    std::vector<std::vector<int> > rest;
    rest.reserve(remaining.clauses.size());
    for (auto& c : remaining.clauses) {
        bool satisfied = false;
        size_t n = 0;
        for (int lit : c) {
            int f = fixedValue[variableOf(lit)];
            if (f == 0) c[n++] = lit;
            else if ((lit > 0) == (f > 0)) satisfied = true;
        }
        if (satisfied) continue;
        c.resize(n);
        rest.push_back(std::move(c));
    }
    remaining.clauses.clear();

    keepUnprojected(rest, projectedBefore, isProjectedVar, res);

    vec<int> replacement;
    res.mergedProjected = mergeProjectedEquivalences(rest, weightLit, isProjectedVar, replacement);

    // Kept: the projected variables not merged into another, and those still
    // in a clause. A fixed non-projected variable has the same value in every
    // model, so quantifying it away costs nothing; a fixed projected one
    // keeps its unit clause.
    vec<int> newIndex(nbVar, -1);
    vec<bool> used(nbVar, false);
    for (const auto& c : rest)
        for (int lit : c) used[variableOf(lit)] = true;
    int nbKept = 0;
    for (int v = 0; v < nbVar; v++) {
        if (fixedValue[v] != 0) {
            res.fixedLiterals++;
            if (isProjectedVar[v]) res.fixedProjected++;
        }
        if ((isProjectedVar[v] && replacement[v] == 0) || used[v]) newIndex[v] = nbKept++;
        else if (!isProjectedVar[v] && inInput[v] && fixedValue[v] == 0) res.eliminated++;
    }

    for (const auto& c : rest) {
        clauses.push();
        vec<Lit>& out = clauses.last();
        out.capacity((int)c.size());
        for (int lit : c) {
            Lit p = fromExternal(lit);
            out.push(mkLit(newIndex[var(p)], sign(p)));
        }
    }
    for (int v = 0; v < nbVar; v++)
        if (isProjectedVar[v] && fixedValue[v] != 0) {
            clauses.push();
            clauses.last().push(mkLit(newIndex[v], fixedValue[v] < 0));
        }

    vec<double> newWeights(2 * nbKept);
    vec<bool> newProjected(nbKept);
    for (int v = 0; v < nbVar; v++) {
        int n = newIndex[v];
        if (n < 0) continue;
        newWeights[2 * n] = weightLit[2 * v];
        newWeights[2 * n + 1] = weightLit[2 * v + 1];
        newProjected[n] = isProjectedVar[v];
        res.projectedAfter += isProjectedVar[v];
    }
    newWeights.moveTo(weightLit);
    newProjected.moveTo(isProjectedVar);

    res.varsAfter = nbKept;
    res.clausesAfter = clauses.size();
    res.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return res;
}

void printPreprocessReport(const PreprocessResult& r) {
    std::printf("c\nc %s%sPreprocessing %s\n", colour(Colour::Bold), colour(Colour::Magenta), colour(Colour::Reset));
    std::printf("c Variables: %d -> %d\n", r.varsBefore, r.varsAfter);
    std::printf("c Clauses: %d -> %d\n", r.clausesBefore, r.clausesAfter);
    std::printf("c Projected variables: %d -> %d\n", r.projectedBefore, r.projectedAfter);
    std::printf("c Fixed literals: %d (%d projected)\n", r.fixedLiterals, r.fixedProjected);
    std::printf("c Eliminated variables: %d\n", r.eliminated);
    std::printf("c Merged projected variables: %d\n", r.mergedProjected);
    std::printf("c Defined projected variables: %d\n", r.definedProjected);
    std::printf("c Definability time: %lf\n", r.definabilitySeconds);
    if (r.unsat) std::printf("c The formula has no model\n");
    std::printf("c Preprocessing time: %lf\n", r.seconds);
}

const char* firstRefusedEngineOption(const EngineOption* options, int count) {
    if (options == nullptr) {
        options = pinnedOptions;
        count = sizeof pinnedOptions / sizeof pinnedOptions[0];
    }
    CaDiCaL::Solver solver;
    const EngineOption* refused = setAndCheck(solver, options, count);
    return refused != nullptr ? refused->name : nullptr;
}

}  // namespace pmc
