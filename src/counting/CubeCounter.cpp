#include "counting/CubeCounter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "cache/CacheMemoryExhausted.h"
#include "core/Clock.h"
#include "core/ExitStatus.h"
#include "core/ReportColour.h"
#include "core/StackThread.h"
#include "counting/Checkpoint.h"
#include "counting/CountInterrupted.h"
#include "counting/CubeSplit.h"
#include "counting/FormulaCopy.h"
#include "counting/OnePieceCount.h"
#include "counting/ProjectedModelCounter.h"
#include "counting/ResultLines.h"
#include "counting/WeightProduct.h"

namespace pmc {

namespace {

ExactCount toExact(const IntegerCount& c) { return ExactCount(c); }

ExactCount toExact(const FloatCount& c) {
    ExactCount q;
    mpq_set_f(q.backend().data(), c.backend().data());
    return q;
}

// The exact sum as a count: an integer, or a float rounded once to the
// precision in force.
void fromExact(const ExactCount& q, IntegerCount& out) { out = numerator(q); }
void fromExact(const ExactCount& q, FloatCount& out) { out = FloatCount(q); }

// The text the checkpoint's key is hashed from: the formula as counted, the
// weights, the projection and the options.
std::string describeCount(const vec<vec<Lit> >& clauses, const vec<double>& weightLit,
                          const vec<bool>& isProjectedVar, const vec<double>* unusedWeights,
                          const std::string& optionsText) {
    std::string t = optionsText;
    char buf[64];
    std::snprintf(buf, sizeof buf, "\nvars %d clauses %d\n", isProjectedVar.size(), clauses.size());
    t += buf;
    for (int i = 0; i < clauses.size(); i++) {
        for (int j = 0; j < clauses[i].size(); j++) {
            std::snprintf(buf, sizeof buf, "%d ", toInt(clauses[i][j]));
            t += buf;
        }
        t += "0\n";
    }
    for (int v = 0; v < isProjectedVar.size(); v++) t += isProjectedVar[v] ? 'p' : 'h';
    t += "\nweights";
    for (int i = 0; i < weightLit.size(); i++) {
        std::snprintf(buf, sizeof buf, " %a", weightLit[i]);
        t += buf;
    }
    t += "\nunused";
    if (unusedWeights != nullptr)
        for (int i = 0; i < unusedWeights->size(); i++) {
            std::snprintf(buf, sizeof buf, " %a", (*unusedWeights)[i]);
            t += buf;
        }
    return t;
}

// The checkpoint the options name (none without -checkpoint), keyed by the
// count it records. A checkpoint being resumed sets depth to its own.
std::unique_ptr<Checkpoint> openCheckpoint(const vec<vec<Lit> >& clauses, const vec<double>& weightLit,
                                           const vec<bool>& isProjectedVar, const vec<double>* unusedWeights,
                                           const ParallelOptions& parallel, const std::string& optionsText,
                                           int& depth) {
    if (parallel.checkpoint.empty()) return nullptr;
    std::string key = checkpointKey(describeCount(clauses, weightLit, isProjectedVar, unusedWeights, optionsText));
    return std::unique_ptr<Checkpoint>(
        new Checkpoint(parallel.checkpoint, key, depth, parallel.cubeDepth > 0,
                       [&](int d) { return chooseCubeSplit(clauses, isProjectedVar, d).cubes(); }));
}

struct CubeResult {
    bool done = false;
    bool fromCheckpoint = false;
    ExactCount count;
    double seconds = 0;
};

void printStatisticsBlock(const CountStatistics& st) {
    std::printf("c\n");
    std::printf("c %s%sStatistics %s\n", colour(Colour::Bold), colour(Colour::Red), colour(Colour::Reset));
    std::printf("c %sModel Counter Information%s\n", colour(Colour::Yellow), colour(Colour::Reset));
    std::printf("c Number of recursive calls: %llu\n", (unsigned long long)st.modelCounterCalls);
    std::printf("c Number of decomposable AND nodes: %llu\n", (unsigned long long)st.modelCounterAndNodes);
    std::printf("c Number of decision nodes: %llu\n", (unsigned long long)st.decisionNodes);
    std::printf("c \n");
    std::printf("c %s%sProjected Model Counter Information%s\n", colour(Colour::Bold), colour(Colour::Blue),
                colour(Colour::Reset));
    std::printf("c Number of recursive calls: %llu\n", (unsigned long long)st.projectedCalls);
    std::printf("c Number of decomposable AND nodes: %llu\n", (unsigned long long)st.projectedAndNodes);
    std::printf("c Number of UNSAT subproblems: %llu\n", (unsigned long long)st.unsatCalls);
    std::printf("c Number of positive hits: %llu\n", (unsigned long long)st.positiveHits);
    std::printf("c \n");
}

// The problem of one cube: the formula and one unit clause per literal of
// the cube.
void cubeFormula(const vec<vec<Lit> >& clauses, const vec<double>& weightLit, const vec<bool>& isProjectedVar,
                 const CubeSplit& split, long cube, FormulaCopy& f) {
    f.assign(clauses, weightLit, isProjectedVar);
    vec<Lit> lits;
    split.literals(cube, lits);
    f.addUnits(lits);
}

// The count of one cube: its formula counted in one piece.
template <class T>
ExactCount countCube(const vec<vec<Lit> >& clauses, const vec<double>& weightLit, const OptionManager& optList,
                     const vec<bool>& isProjectedVar, const CubeSplit& split, long cube, CountStatistics& st,
                     bool& unsat, bool& stopped) {
    FormulaCopy f;
    cubeFormula(clauses, weightLit, isProjectedVar, split, cube, f);
    OnePieceOutcome piece;
    ExactCount count = toExact(countInOnePiece<T>(f.clauses, f.weights, optList, f.projected, piece));
    st = piece.statistics;
    unsat = piece.unsat;
    stopped = piece.stopped;
    return count;
}

}  // namespace

// -hidden=AUTO on the whole formula: the projected counter until its call
// budget. True, with the count, when it finished within the budget; false
// when the budget was spent (or a stop came: stopped).
template <class T>
bool probeWhole(const vec<vec<Lit> >& clauses, const vec<double>& weightLit, const OptionManager& optList,
                const vec<bool>& isProjectedVar, ExactCount& count, CountStatistics& st, bool& stopped) {
    FormulaCopy f(clauses, weightLit, isProjectedVar);
    OptionManager opts = optList;
    opts.report = false;
    opts.progress = nullptr;
    ProjectedModelCounter<T> counter(f.clauses, f.weights, opts, f.projected);
    counter.callBudget = opts.hiddenAutoCalls;
    bool complete = false;
    try {
        count = toExact(counter.computeNbModel());
        complete = true;
    } catch (const CountInterrupted&) {
        stopped = true;
    } catch (const ProjectedBudgetSpent&) {
    }
    st = counter.statistics();
    return complete;
}

// The way the cubes are counted under -hidden=AUTO, decided once on the
// whole formula as the one-process count decides it: with the projected
// counter when the whole formula needs fewer calls than the budget, else
// with the model counter alone (each cube spending the budget first would
// repeat that work once per cube). Sets probe (1: within the budget, 2:
// spent) and the probe's count and statistics.
template <class T>
int cubeMethod(const vec<vec<Lit> >& clauses, const vec<double>& weightLit, const OptionManager& optList,
               const vec<bool>& isProjectedVar, int& probe, ExactCount& whole, CountStatistics& st, bool& stopped) {
    probe = 0;
    if (optList.hiddenSearch != OptionManager::kHiddenAuto) return optList.hiddenSearch;
    bool complete = probeWhole<T>(clauses, weightLit, optList, isProjectedVar, whole, st, stopped);
    probe = complete ? 1 : 2;
    return complete ? OptionManager::kHiddenSelectors : OptionManager::kHiddenDirect;
}

// The start of a count through cubes, the same for the threads
// (countCubes) and for a cube worker of pmcount-mpi (serveCubes).
struct CubeStart {
    int probe = 0;         // as CubeOutcome::probe
    bool stopped = false;  // a stop came during the probe
    ExactCount whole;      // the probe's count, when probe is 1
    CountStatistics probeStatistics;
    int depth = 0;  // asked for (a resumed checkpoint sets its own)
    std::unique_ptr<Checkpoint> checkpoint;
    CubeSplit split;
    OptionManager quiet;  // of the cubes' counters
    explicit CubeStart(const OptionManager& optList) : quiet(optList) {}
};

// -hidden=AUTO's probe on the whole formula (cubeMethod), then, unless it
// stopped or counted the whole formula (false: no cube to count), the
// checkpoint, the split and the quiet options of the cubes' counters.
template <class T>
bool startCubes(const vec<vec<Lit> >& clauses, const vec<double>& weightLit, const OptionManager& optList,
                const vec<bool>& isProjectedVar, const vec<double>* unusedWeights, const ParallelOptions& parallel,
                const std::string& optionsText, CubeStart& s) {
    s.depth = parallel.cubeDepth > 0 ? parallel.cubeDepth : automaticCubeDepth(parallel.threads);
    int method = cubeMethod<T>(clauses, weightLit, optList, isProjectedVar, s.probe, s.whole, s.probeStatistics,
                               s.stopped);
    if (s.stopped || s.probe == 1) return false;
    s.checkpoint = openCheckpoint(clauses, weightLit, isProjectedVar, unusedWeights, parallel, optionsText, s.depth);
    s.split = chooseCubeSplit(clauses, isProjectedVar, s.depth);
    s.quiet.report = false;
    s.quiet.progress = nullptr;
    s.quiet.hiddenSearch = method;
    return true;
}

template <class T>
CubeOutcome countCubes(const vec<vec<Lit> >& clauses, const vec<double>& weightLit, const OptionManager& optList,
                       const vec<bool>& isProjectedVar, const vec<double>* unusedWeights,
                       const ParallelOptions& parallel, const std::string& optionsText) {
    int threads = parallel.threads < 1 ? 1 : parallel.threads;
    CubeOutcome out;
    CubeStart start(optList);
    bool toCount = startCubes<T>(clauses, weightLit, optList, isProjectedVar, unusedWeights, parallel, optionsText,
                                 start);
    out.probe = start.probe;
    out.statistics = start.probeStatistics;
    if (start.stopped) return out;
    // A formula the projected counter counted within its budget is not
    // split: that count is the count, the one-process count itself.
    if (!toCount) {
        out.complete = true;
        out.sum = start.whole;
        out.cubes = 1;
        out.cubeSeconds.push_back(0);
        return out;
    }
    std::unique_ptr<Checkpoint>& checkpoint = start.checkpoint;
    const CubeSplit& split = start.split;
    const long cubes = split.cubes();

    std::vector<CubeResult> results(cubes);
    long finishedBefore = 0;
    if (checkpoint) {
        for (const FinishedCube& fc : checkpoint->finished()) {
            CubeResult& r = results[fc.index];
            r.done = r.fromCheckpoint = true;
            r.count = ExactCount(fc.count);
            r.seconds = fc.seconds;
            finishedBefore++;
        }
    }
    std::vector<long> todo;
    for (long i = 0; i < cubes; i++)
        if (!results[i].done) todo.push_back(i);
    int workers = threads;
    if ((long)workers > (long)todo.size()) workers = (int)todo.size();

    // Shared by the workers, under the lock: the results, the checkpoint,
    // the statistics, the first failure.
    std::mutex lock;
    std::condition_variable finished;
    std::atomic<long> next(0);
    std::atomic<bool> abandon(false);  // a worker failed or was stopped: the others take no more cubes
    long done = finishedBefore, open = 0;
    bool interrupted = false;
    int checkpointErrno = 0;
    std::exception_ptr failure;
    out.busySeconds.assign(workers, 0.0);
    out.cubesCounted.assign(workers, 0);

    // The workers' counters run at once: each gets its share of the caches'
    // budget.
    OptionManager& quiet = start.quiet;
    if (workers > 1 && quiet.cacheBudgetBytes > (unsigned long long)workers)
        quiet.cacheBudgetBytes /= (unsigned long long)workers;

    auto work = [&](int w) {
        for (;;) {
            if (abandon.load()) return;
            long k = next.fetch_add(1);
            if (k >= (long)todo.size()) return;
            long cube = todo[k];
            {
                std::lock_guard<std::mutex> g(lock);
                open++;
            }
            auto started = std::chrono::steady_clock::now();
            CountStatistics st;
            bool stopped = false, unsat = false;
            ExactCount count;
            try {
                count = countCube<T>(clauses, weightLit, quiet, isProjectedVar, split, cube, st, unsat, stopped);
            } catch (...) {
                std::lock_guard<std::mutex> g(lock);
                if (!failure) failure = std::current_exception();
                abandon = true;
                open--;
                finished.notify_all();
                return;
            }
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            std::lock_guard<std::mutex> g(lock);
            open--;
            out.statistics += st;
            out.busySeconds[w] += seconds;
            if (stopped) {
                interrupted = true;
                abandon = true;
                finished.notify_all();
                return;
            }
            out.cubesCounted[w]++;
            out.unsatCubes += unsat;
            CubeResult& r = results[cube];
            r.done = true;
            r.count = count;
            r.seconds = seconds;
            done++;
            if (checkpoint && checkpointErrno == 0 && !checkpoint->record(cube, seconds, count.str())) {
                checkpointErrno = errno != 0 ? errno : EIO;
                abandon = true;
            }
            finished.notify_all();
        }
    };

    // Each on a stack deep enough for one recursion level per variable.
    const size_t stack = countingStackBytes(isProjectedVar.size());
    std::deque<StackThread> pool;
    for (int w = 0; w < workers; w++) pool.emplace_back(stack, [&work, w] { work(w); });
    if (optList.progress != nullptr) {
        std::unique_lock<std::mutex> g(lock);
        while (done < cubes && !abandon.load()) {
            double wait = optList.progress->secondsToNext();
            if (wait <= 0) {
                optList.progress->reportCubes(done, open, cubes);
                continue;
            }
            finished.wait_for(g, std::chrono::duration<double>(wait));
        }
    }
    for (StackThread& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
    if (checkpointErrno != 0) {
        std::fflush(stdout);
        std::fprintf(stderr, "ERROR! Checkpoint %s: cannot be written: %s\n", parallel.checkpoint.c_str(),
                     std::strerror(checkpointErrno));
        std::exit(EXIT_CHECKPOINT);
    }
    out.depth = split.depth();
    out.cubes = cubes;
    out.fromCheckpoint = finishedBefore;
    for (long i = 0; i < cubes; i++) out.cubeSeconds.push_back(results[i].seconds);
    out.complete = !interrupted && done == cubes;
    if (out.complete) {
        out.sum = 0;
        for (long i = 0; i < cubes; i++) out.sum += results[i].count;
    }
    return out;
}

void printCubeFigures(const CubeOutcome& out, const OptionManager& optList, const ParallelOptions& parallel) {
    printStatisticsBlock(out.statistics);
    std::printf("c %s%sCube-and-conquer%s\n", colour(Colour::Bold), colour(Colour::Magenta), colour(Colour::Reset));
    std::printf("c Threads: %d\n", parallel.threads);
    if (out.probe == 1)
        std::printf("c The projected counter counted the whole formula within %d recursive calls: no split\n",
                    optList.hiddenAutoCalls);
    else if (out.probe == 2)
        std::printf("c The projected counter reached %d recursive calls on the whole formula: the cubes are counted "
                    "by the model counter alone\n",
                    optList.hiddenAutoCalls);
    std::printf("c Split depth: %d\n", out.depth);
    std::printf("c Number of cubes: %ld (%ld unsatisfiable", out.cubes, out.unsatCubes);
    if (!parallel.checkpoint.empty()) std::printf(", %ld from the checkpoint", out.fromCheckpoint);
    std::printf(")\n");
    for (size_t w = 0; w < out.busySeconds.size(); w++)
        std::printf("c Worker %zu busy time: %.3f s (%ld cubes)\n", w, out.busySeconds[w], out.cubesCounted[w]);
    std::printf("c \n");
    std::printf("c Final time: %lf\n", cpuTime());
    std::printf("c \n");
    std::fflush(stdout);
}

template <class T>
T cubeCount(const CubeOutcome& out, const vec<vec<Lit> >& clauses, const OptionManager& optList,
            const vec<bool>& isProjectedVar, const vec<double>* unusedWeights, bool& satisfiable) {
    T count;
    fromExact(out.sum, count);
    if (unusedWeights != nullptr) multiplyVariableWeights(count, *unusedWeights);
    // A weighted count can be 0 with models: the competition's
    // satisfiability line asks a solver over the whole formula.
    satisfiable = true;
    if (optList.competitionResult && count == 0) {
        Solver s(optList.solver);
        for (int v = 0; v < isProjectedVar.size(); v++) s.newVar(true, true);
        vec<Lit> tmp;
        for (int i = 0; i < clauses.size() && s.ok; i++) {
            clauses[i].copyTo(tmp);
            s.addClause_(tmp);
        }
        satisfiable = s.ok && s.solveWithAssumptions();
    }
    return count;
}

namespace {

// The report of a count through cubes after the option block, and its
// result lines when every cube is in, as the pipeline prints them
// (CountPipeline). False when the count is incomplete.
template <class T>
bool reportCubes(const CubeOutcome& out, const vec<vec<Lit> >& clauses, const OptionManager& optList,
                 const vec<bool>& isProjectedVar, const vec<double>* unusedWeights,
                 const ParallelOptions& parallel) {
    printCubeFigures(out, optList, parallel);
    if (!out.complete) return false;
    bool satisfiable = true;
    T count = cubeCount<T>(out, clauses, optList, isProjectedVar, unusedWeights, satisfiable);
    printResult(count, optList, satisfiable);
    return true;
}

}  // namespace

template <class T>
int serveCubes(const vec<vec<Lit> >& clauses, const vec<double>& weightLit, const OptionManager& optList,
               const vec<bool>& isProjectedVar, const vec<double>* unusedWeights, const ParallelOptions& parallel,
               const std::string& optionsText) {
    CubeStart start(optList);
    bool toCount = startCubes<T>(clauses, weightLit, optList, isProjectedVar, unusedWeights, parallel, optionsText,
                                 start);
    if (start.stopped) return EXIT_INTERRUPTED;
    // What the finish request reports, as countCubes would have found it.
    CubeOutcome out;
    out.probe = start.probe;
    out.statistics = start.probeStatistics;
    std::vector<CubeResult> results;
    std::unique_ptr<Checkpoint>& checkpoint = start.checkpoint;
    const CubeSplit& split = start.split;
    const OptionManager& quiet = start.quiet;
    if (!toCount) {
        // Counted within the budget: no cubes to count, the probe's count
        // is the count.
        out.cubes = 1;
        out.sum = start.whole;
        std::printf("c cube-worker depth=%d cubes=0\n", start.depth);
    } else {
        out.depth = split.depth();
        out.cubes = split.cubes();
        results.resize(out.cubes);
        if (checkpoint)
            for (const FinishedCube& fc : checkpoint->finished()) {
                std::printf("done %ld\n", fc.index);
                results[fc.index].done = results[fc.index].fromCheckpoint = true;
                results[fc.index].count = ExactCount(fc.count);
                out.fromCheckpoint++;
            }
        std::printf("c cube-worker depth=%d cubes=%ld\n", start.depth, split.cubes());
    }
    std::fflush(stdout);

    // The cubes asked for are counted side by side, one thread each: as
    // many threads as requests are open at once (the caller bounds them),
    // each answering as soon as its cube is counted.
    std::mutex lock;  // the queue, the counters below and standard output
    std::condition_variable wake;
    std::deque<long> queue;
    int running = 0;
    bool closing = false;
    const size_t stack = countingStackBytes(isProjectedVar.size());
    std::deque<StackThread> pool;
    auto serve = [&]() {
        std::unique_lock<std::mutex> g(lock);
        for (;;) {
            while (queue.empty() && !closing) wake.wait(g);
            if (queue.empty()) return;
            long cube = queue.front();
            queue.pop_front();
            running++;
            g.unlock();
            auto started = std::chrono::steady_clock::now();
            CountStatistics st;
            bool unsat = false, stopped = false, failed = false, cacheFull = false;
            CacheMemoryExhausted cacheFailure("", 0);
            ExactCount count;
            try {
                count = countCube<T>(clauses, weightLit, quiet, isProjectedVar, split, cube, st, unsat, stopped);
            } catch (const CacheMemoryExhausted& e) {
                cacheFull = true;
                cacheFailure = e;
            } catch (...) {
                failed = true;  // an allocation that failed: the memory is spent
            }
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            g.lock();
            running--;
            // The other threads' counts are abandoned: the process ends
            // without unwinding them, and the caller counts their cubes
            // again elsewhere.
            if (failed) {
                std::fflush(stdout);
                std::fprintf(stderr, "ERROR! Out of memory.\n");
                std::_Exit(EXIT_OUT_OF_MEMORY);
            }
            if (cacheFull) {
                std::printf("%s\n", cacheFailure.message());  // as pmcount ends on it
                std::fflush(stdout);
                std::_Exit(EXIT_CACHE_MEMORY);
            }
            if (stopped) {
                std::fflush(stdout);
                std::_Exit(EXIT_INTERRUPTED);
            }
            out.statistics += st;
            out.unsatCubes += unsat;
            std::printf("cube %ld %.3f %s%s\n", cube, seconds, count.str().c_str(), unsat ? " unsat" : "");
            std::fflush(stdout);
        }
    };
    auto closePool = [&]() {
        {
            std::lock_guard<std::mutex> g(lock);
            closing = true;
        }
        wake.notify_all();
        for (StackThread& t : pool) t.join();
        pool.clear();
    };

    long workersUnsat = 0;  // from the busy lines
    char line[1 << 16];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        long cube, cubesCounted, unsatCounted = 0;
        double seconds;
        int at = 0;
        if (std::sscanf(line, "count %ld", &cube) == 1 && cube >= 0 && cube < (long)results.size()) {
            std::lock_guard<std::mutex> g(lock);
            queue.push_back(cube);
            if (pool.size() < (size_t)running + queue.size()) pool.emplace_back(stack, serve);
            else wake.notify_one();
        } else if (checkpoint && std::sscanf(line, "record %ld %lf %n", &cube, &seconds, &at) == 2 && at > 0 &&
                   cube >= 0 && cube < (long)results.size()) {
            std::string count(line + at);
            while (!count.empty() && (count.back() == '\n' || count.back() == '\r')) count.pop_back();
            ExactCount exact;
            if (!readExactCount(count, exact.backend().data())) {
                std::fprintf(stderr, "ERROR! Cube worker: not an exact count: %s", line);
                closePool();
                return EXIT_USAGE;
            }
            std::lock_guard<std::mutex> g(lock);
            if (!checkpoint->record(cube, seconds, count)) {
                std::fprintf(stderr, "ERROR! Checkpoint %s: cannot be written: %s\n", parallel.checkpoint.c_str(),
                             std::strerror(errno));
                std::fflush(stderr);
                std::_Exit(EXIT_CHECKPOINT);
            }
            CubeResult& r = results[cube];
            r.done = true;
            r.count = exact;
            r.seconds = seconds;
        } else if (std::sscanf(line, "busy %lf %ld %ld", &seconds, &cubesCounted, &unsatCounted) >= 2) {
            // The busy time, the number of cubes and of those without a
            // model of one worker, for the report's cube block: the workers'
            // figures replace what this process counted itself.
            out.busySeconds.push_back(seconds);
            out.cubesCounted.push_back(cubesCounted);
            workersUnsat += unsatCounted;
        } else if (std::strcmp(line, "finish\n") == 0) {
            // Every cube is in: the report and the count, as a run over the
            // whole checkpoint prints them.
            closePool();
            if (!out.busySeconds.empty()) out.unsatCubes = workersUnsat;
            out.complete = true;
            if (toCount) {
                out.sum = 0;
                for (const CubeResult& r : results) {
                    out.complete = out.complete && r.done;
                    out.sum += r.count;
                }
            }
            if (!out.complete) {
                std::fprintf(stderr, "ERROR! Cube worker: finish asked for before every cube was recorded\n");
                return EXIT_USAGE;
            }
            for (const CubeResult& r : results) out.cubeSeconds.push_back(r.seconds);
            optList.printOptions();
            reportCubes<T>(out, clauses, optList, isProjectedVar, unusedWeights, parallel);
            return std::ferror(stdout) ? EXIT_OUTPUT_ERROR : EXIT_OK;
        } else {
            std::fprintf(stderr, "ERROR! Cube worker: unknown request: %s", line);
            closePool();
            return EXIT_USAGE;
        }
    }
    closePool();
    return EXIT_OK;
}

template int serveCubes<IntegerCount>(const vec<vec<Lit> >&, const vec<double>&, const OptionManager&,
                                      const vec<bool>&, const vec<double>*, const ParallelOptions&,
                                      const std::string&);
template int serveCubes<FloatCount>(const vec<vec<Lit> >&, const vec<double>&, const OptionManager&,
                                    const vec<bool>&, const vec<double>*, const ParallelOptions&, const std::string&);

template CubeOutcome countCubes<IntegerCount>(const vec<vec<Lit> >&, const vec<double>&, const OptionManager&,
                                              const vec<bool>&, const vec<double>*, const ParallelOptions&,
                                              const std::string&);
template CubeOutcome countCubes<FloatCount>(const vec<vec<Lit> >&, const vec<double>&, const OptionManager&,
                                            const vec<bool>&, const vec<double>*, const ParallelOptions&,
                                            const std::string&);
template IntegerCount cubeCount<IntegerCount>(const CubeOutcome&, const vec<vec<Lit> >&, const OptionManager&,
                                              const vec<bool>&, const vec<double>*, bool&);
template FloatCount cubeCount<FloatCount>(const CubeOutcome&, const vec<vec<Lit> >&, const OptionManager&,
                                          const vec<bool>&, const vec<double>*, bool&);

}  // namespace pmc
