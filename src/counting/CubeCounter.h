#pragma once
// Cube-and-conquer: the projected count split over the cubes of a few
// projected variables (CubeSplit), each cube counted by its own projected
// counter, on several threads, and the cube counts summed exactly.
#include <boost/multiprecision/gmp.hpp>
#include <string>
#include <vector>

#include "core/OptionManager.h"
#include "counting/CountStatistics.h"
#include "mtl/Vec.h"
#include "sat/SolverTypes.h"

namespace pmc {

struct ParallelOptions {
    int threads = 1;         // workers counting cubes side by side
    int cubeDepth = 0;       // split variables; 0: chosen from the number of threads
    std::string checkpoint;  // file of the finished cubes (empty: none)
    bool worker = false;     // serve cubes on standard input and output (serveCubes)
    // Whether the count goes through cubes at all: with one thread, no
    // fixed depth and no checkpoint it is counted in one piece, as always.
    bool split() const { return threads > 1 || cubeDepth > 0 || !checkpoint.empty(); }
};

// In Integer mode a count through cubes is exact, the same for any split
// and number of threads. In Float mode each cube's count is rounded to the
// precision by its counter and the cube counts are summed exactly, then
// rounded once: the result depends on the split (fixed by cubeDepth) but not
// on the number of threads or the order cubes finish in.
typedef boost::multiprecision::mpq_rational ExactCount;

// What countCubes found: the exact sum of the cube counts (before the factor
// of unused variables), and the figures of the report.
struct CubeOutcome {
    bool complete = false;  // false: stopped before every cube was counted
    ExactCount sum;         // of the cube counts, when complete
    CountStatistics statistics;  // summed over the cubes counted by this run
    int depth = 0;
    long cubes = 0, unsatCubes = 0, fromCheckpoint = 0;
    // -hidden=AUTO: 1 when the whole formula was counted within the call
    // budget (then there is no split: cubes is 1), 2 when the budget was
    // spent (cubes by the model counter alone); 0 for the other modes.
    int probe = 0;
    std::vector<double> busySeconds;  // per worker
    std::vector<long> cubesCounted;   // per worker
    std::vector<double> cubeSeconds;  // per cube (from the checkpoint for the cubes read there)
};

// The cube counts of the formula, counted quietly on parallel.threads
// threads and summed exactly; optList.progress, when given, gets the
// cubes' progress lines. A checkpoint file that cannot be used ends the
// run (EXIT_CHECKPOINT); an exception of a worker (memory) is thrown again
// here once every worker has stopped. optionsText names every option the
// count depends on, for the checkpoint's key. Not complete when a stop was
// asked for before every cube was counted (the finished ones are in the
// checkpoint).
template <class T>
CubeOutcome countCubes(const vec<vec<Lit> >& clauses, const vec<double>& weightLit, const OptionManager& optList,
                       const vec<bool>& isProjectedVar, const vec<double>* unusedWeights,
                       const ParallelOptions& parallel, const std::string& optionsText);

// The cube worker of pmcount-mpi (pmcount -cubeWorker): prints the cubes
// that the checkpoint (if any) holds as "done I" lines, then
// "c cube-worker depth=D cubes=N" (N 0 when -hidden=AUTO counted the whole
// formula within its budget), then serves requests read from standard
// input, one a line, until its end:
// - "count I" counts cube I on a thread of its own, so that the requests
//   open at once are counted side by side, and answers
//   "cube I SECONDS COUNT" (the exact count, as in a checkpoint) when done,
//   followed by " unsat" when the cube has no model;
// - "record I SECONDS COUNT" appends that line to the checkpoint;
// - "busy SECONDS CUBES [UNSAT]" gives one worker's line of the report and
//   its cubes without a model;
// - "finish", once every cube is recorded (or with none to count), prints
//   the option block, the report and the count as a run over the whole
//   checkpoint does, and ends.
// Returns the exit status.
template <class T>
int serveCubes(const vec<vec<Lit> >& clauses, const vec<double>& weightLit, const OptionManager& optList,
               const vec<bool>& isProjectedVar, const vec<double>* unusedWeights, const ParallelOptions& parallel,
               const std::string& optionsText);

// The report of a count through cubes after its option block: the
// statistics summed over the cubes, the block on the split, the final time.
void printCubeFigures(const CubeOutcome& out, const OptionManager& optList, const ParallelOptions& parallel);

// The count of a complete CubeOutcome: the exact sum as a count (a float
// rounded once to the precision in force) times the factor of the unused
// variables (when given). satisfiable: false when a zero count of the
// competition's form (optList.competitionResult) has no model, decided by a
// solver over the whole formula; true otherwise.
template <class T>
T cubeCount(const CubeOutcome& out, const vec<vec<Lit> >& clauses, const OptionManager& optList,
            const vec<bool>& isProjectedVar, const vec<double>* unusedWeights, bool& satisfiable);

}  // namespace pmc
