// pmcount::count: a problem held in memory checked and converted to the
// counters' form (exact weights), then counted by the command-line
// program's own pipeline (CountPipeline) run quietly, with the results
// handed back instead of printed.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "api/CountWithStop.h"
#include "cache/CacheMemoryExhausted.h"
#include "counting/CountPipeline.h"
#include "counting/ExactWeights.h"
#include "counting/ResultLines.h"
#include "io/InputRejection.h"
#include "mtl/XAlloc.h"
#include "pmcount/pmcount.hpp"
#include "preprocessing/Preprocessor.h"

namespace pmcount {

namespace {

// Runs one count from start to end: options are checked, the problem is converted to zero-based
// literals and exact rational weights, the weights are scaled, and the pipeline's outcome is
// copied into a Result. A watcher thread merges the caller's stop flags and the time limit into
// the single flag that the counters poll. Failures travel as exceptions; countWithStop turns those
// that are not yet an Error into one. Clauses and weight texts are checked as they are added, but
// the ranges of projected variables and weighted literals only when counting, once the number of
// variables is settled.
std::string format(const char* fmt, long a, long b = 0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

// Being noreturn, it may stand as the last statement of a function that returns a value, as in
// countWithStop.
[[noreturn]] void fail(ErrorCode code, const std::string& message) { throw Error(code, message); }

// The command line's message for an integer option out of its range.
void checkRange(const char* name, long value, long low, long high) {
    if (value < low || value > high) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "ERROR! value <%ld> is too %s for option \"%s\".", value,
                      value < low ? "small" : "large", name);
        fail(ErrorCode::Usage, buf);
    }
}

void checkName(const std::string& name, const char* const* names, const char* what, ErrorCode code) {
    // The list ends with a null pointer in place of a length, and names must match exactly,
    // including case.
    for (const char* const* n = names; *n != nullptr; n++)
        if (name == *n) return;
    // The counters' own message for an unknown heuristic (they end the
    // process with it): found here first, before anything is built.
    fail(code, name + ": this " + what + " heuristic is unknow");
}

// The counters' code of a hidden search's name, -1 for none.
int hiddenSearchOf(const std::string& name) {
    // Exact upper-case names only. checkOptions refuses the -1, so countProblem can later store
    // the code without testing it.
    if (name == "SELECTORS") return pmc::OptionManager::kHiddenSelectors;
    if (name == "DIRECT") return pmc::OptionManager::kHiddenDirect;
    if (name == "AUTO") return pmc::OptionManager::kHiddenAuto;
    return -1;
}

void checkOptions(const Options& o) {
    static const char* const variableHeuristics[] = {"VSADS", "VSIDS", "DLCS", "JW-TS", "MOM", nullptr};
    static const char* const phaseHeuristics[] = {"TRUE", "FALSE", "POLARITY", "OCCURRENCE", nullptr};
    // The checks run in this order and the first failure throws, so with several bad options only
    // the first is reported.
    checkRange("timeout", o.timeLimitSeconds, 0, INT32_MAX);
    checkRange("threads", o.threads, 1, 4096);
    checkRange("cubeDepth", o.cubeDepth, 0, 20);
    checkRange("pvmin", o.partitionMinVariables, 1, INT32_MAX);
    checkRange("precision", o.precision, 1, 100000);
    checkName(o.variableHeuristic, variableHeuristics, "variable", ErrorCode::UnknownVariableHeuristic);
    checkName(o.phaseHeuristic, phaseHeuristics, "phase", ErrorCode::UnknownPhaseHeuristic);
    checkRange("hiddenCalls", o.hiddenCalls, 1, INT32_MAX);
    checkRange("cacheMB", o.cacheMegabytes, 0, INT32_MAX);
    if (hiddenSearchOf(o.hiddenSearch) < 0)
        fail(ErrorCode::Usage, "ERROR! value <" + o.hiddenSearch +
                                   "> is not one of SELECTORS, DIRECT, AUTO for option \"hidden\".");
}

// The readers and preprocessing end a rejected input through rejectInput;
// during a count the calling thread's handler unwinds to the count instead.
struct Rejected {
    int status;
};
// Leaves by an exception, so the count's local objects are destroyed on the way, among them the
// watcher thread's owner.
void throwRejected(int status) { throw Rejected{status}; }

// Puts the earlier handler back on every way out of the count, exceptions included.
struct RejectionScope {
    pmc::RejectionHandler previous;
    RejectionScope() : previous(pmc::setRejectionHandler(throwRejected)) {}
    ~RejectionScope() { pmc::setRejectionHandler(previous); }
};

// The flag the counters poll, set when one of the caller's flags is or when
// the time limit passes, by a watcher thread that lives as long as the
// count. Without a caller's flag and a time limit there is no watcher and
// the flag stays 0.
class StopWatch {
public:
    StopWatch(const std::atomic<int>* caller, const volatile std::sig_atomic_t* callerSignal, int seconds)
        : caller_(caller), callerSignal_(callerSignal), seconds_(seconds) {
        if (caller_ == nullptr && callerSignal_ == nullptr && seconds_ <= 0) return;
        // A flag that is already set stops the count from its first poll, and no thread is needed.
        if (callerAsked()) {
            flag_.store(1);
            return;
        }
        watcher_ = std::thread([this] { watch(); });
    }
    ~StopWatch() {
        // No watcher was started, either because there was nothing to watch or because the flag
        // was set at once.
        if (!watcher_.joinable()) return;
        {
            // Set under the lock, so the change cannot fall between the watcher's test of done_
            // and its wait, where the wake-up would be lost.
            std::lock_guard<std::mutex> g(lock_);
            done_ = true;
        }
        wake_.notify_all();
        // The watcher uses the members of this object, so it must have ended before they are
        // destroyed.
        watcher_.join();
    }
    const pmc::StopSignal* flag() const { return &flag_; }
    bool timedOut() const { return timedOut_; }

private:
    bool callerAsked() const {
        return (caller_ != nullptr && caller_->load() != 0) || (callerSignal_ != nullptr && *callerSignal_ != 0);
    }

    void watch() {
        // Without a time limit the deadline is simply now; it is not used, because the test below
        // asks for seconds_ > 0 first.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds_ > 0 ? seconds_ : 0);
        std::unique_lock<std::mutex> g(lock_);
        while (!done_) {
            // The caller's flags may be set by a signal handler, which cannot
            // notify: they are polled.
            wake_.wait_for(g, std::chrono::milliseconds(10));
            // Looked at first after waking, so a count that has already finished is not marked as
            // stopped or timed out.
            if (done_) return;
            // Comes before the deadline, so when both are found in the same round the error says
            // that a stop was requested.
            if (callerAsked()) {
                flag_.store(1);
                return;
            }
            if (seconds_ > 0 && std::chrono::steady_clock::now() >= deadline) {
                // Set before flag_: a counter may stop as soon as it sees the flag, and
                // interrupted() then reads timedOut_ to choose its message.
                timedOut_ = true;
                flag_.store(1);
                return;
            }
        }
    }

    const std::atomic<int>* caller_;
    const volatile std::sig_atomic_t* callerSignal_;
    int seconds_;
    pmc::StopSignal flag_{0};
    std::atomic<bool> timedOut_{false};
    std::mutex lock_;
    std::condition_variable wake_;
    // Guarded by lock_, unlike the flags above, which are read without it.
    bool done_ = false;
    std::thread watcher_;
};

[[noreturn]] void interrupted(const StopWatch& watch, const Options& o) {
    if (watch.timedOut())
        fail(ErrorCode::Interrupted, format("Time limit of %ld seconds reached: no count", o.timeLimitSeconds));
    fail(ErrorCode::Interrupted, "Stop requested: no count");
}

void add(Result& r, const char* name, double value) { r.statistics.push_back(Statistic{name, value}); }

// The counters are handed out as doubles, which hold whole numbers exactly up to 2^53.
void addCountStatistics(Result& r, const pmc::CountStatistics& st) {
    add(r, "model_counter_calls", (double)st.modelCounterCalls);
    add(r, "model_counter_and_nodes", (double)st.modelCounterAndNodes);
    add(r, "decision_nodes", (double)st.decisionNodes);
    add(r, "projected_calls", (double)st.projectedCalls);
    add(r, "projected_and_nodes", (double)st.projectedAndNodes);
    add(r, "unsat_calls", (double)st.unsatCalls);
    add(r, "positive_hits", (double)st.positiveHits);
}

Result countProblem(const Problem& problem, const Options& o, const volatile std::sig_atomic_t* stopSignal) {
    using namespace pmc;
    checkOptions(o);
    // Taken before the conversion, so the "seconds" statistic includes it, while the time limit
    // runs only from the creation of the StopWatch.
    auto start = std::chrono::steady_clock::now();
    const int nbVar = problem.variables();

    vec<vec<Lit> > clauses;
    for (const std::vector<int>& c : problem.clauses()) {
        clauses.push();
        // Variables count from 1 outside and from 0 inside: literal 3 becomes variable 2, and -3
        // the negated literal of variable 2.
        for (int lit : c) clauses.last().push(mkLit((lit < 0 ? -lit : lit) - 1, lit < 0));
    }
    vec<bool> isProjectedVar;
    // Without a projection every variable starts as projected; with one, none does until it is
    // listed below.
    isProjectedVar.growTo(nbVar, !problem.projected());
    for (int v : problem.projection()) {
        if (v < 1 || v > nbVar)
            fail(ErrorCode::BadProjection,
                 format("ERROR! projected variable %ld is not a variable of the problem (1 to %ld).", v, nbVar));
        isProjectedVar[v - 1] = true;
    }

    ExactWeightList exact;
    for (const auto& w : problem.weights()) {
        // Widened to long before the sign is turned, so the smallest int does not overflow where
        // long is wider. Literal 0 gives -1 and is refused by the next test.
        long v = (w.first < 0 ? -(long)w.first : w.first) - 1;
        if (v < 0 || v >= nbVar)
            fail(ErrorCode::BadWeight,
                 format("ERROR! weight of literal %ld: not a literal of the problem's %ld variables.", w.first, nbVar));
        // Two codes per variable, the negative literal second: literal 3 has code 4 and literal -3
        // has code 5.
        exact.codes.push_back((int)(2 * v + (w.first < 0)));
        RationalCount q;
        // Copies the rational through GMP itself, so no weight passes through a floating-point
        // number.
        mpq_set(q.backend().data(), w.second.get_mpq_t());
        exact.values.push_back(q);
    }
    vec<double> weightLit;
    ExactScale scale;
    scale.digits = o.precision;
    ExactScaleFailure failure;
    // Fills weightLit and the scale that optList points to below. On failure it names a zero-based
    // variable, hence the 1 added for the message.
    if (!scaleExactWeights(exact, isProjectedVar, weightLit, scale, failure))
        fail(ErrorCode::BadWeight,
             format("ERROR! the weights of variable %ld are too far apart (their ratio, in lowest terms, needs "
                    "integers of more than 53 bits).",
                    failure.var + 1));

    Result result;
    result.type = problemType(problem.projected(), problem.weighted());
    // Must outlive the count, since optList keeps a pointer to its flag. Its destructor joins the
    // watcher on normal and failing exits alike.
    StopWatch watch(o.stop != nullptr ? o.stop->address() : nullptr, stopSignal, o.timeLimitSeconds);
    RejectionScope rejection;

    OptionManager optList(o.cache, true, o.reversePolarity, true, true, o.variableHeuristic.c_str(),
                          o.phaseHeuristic.c_str(), o.partitioning ? "YES" : "NO");
    optList.projectedFile = problem.projected();
    optList.weightFile = problem.weighted();
    optList.partitionMinVars = o.partitionMinVariables;
    optList.hiddenSearch = hiddenSearchOf(o.hiddenSearch);
    optList.hiddenAutoCalls = o.hiddenCalls;
    optList.stopRequested = watch.flag();
    optList.exactScale = &scale;
    if (o.preprocessing)
        if (const char* refused = firstRefusedEngineOption())
            fail(ErrorCode::EngineOption,
                 std::string("ERROR! Preprocessing: the SAT library does not take the option ") + refused +
                     "; this build cannot preprocess (count without preprocessing).");

    // The program's steps, quietly: the count is made in integers and
    // multiplied by the exact scale.
    CountSettings settings;
    settings.preprocess = o.preprocessing;
    // Megabytes to bytes: 64 becomes 67108864. The value is widened before the shift, as 4096
    // already gives 2^32, more than an int holds. A setting of 0 stays 0.
    settings.cacheBudgetBytes = o.cacheMegabytes > 0 ? (unsigned long long)o.cacheMegabytes << 20 : 0;
    settings.parallel.threads = o.threads;
    settings.parallel.cubeDepth = o.cubeDepth;
    CountOutcome out = countFormula(clauses, weightLit, isProjectedVar, optList, settings);
    // Tested before anything is read from the outcome, so a stopped run ends in an error and never
    // in a partial count.
    if (out.stopped) interrupted(watch, o);
    if (out.preprocessed) {
        const PreprocessResult& res = out.preprocessing;
        add(result, "preprocessing_variables_after", res.varsAfter);
        add(result, "preprocessing_clauses_after", res.clausesAfter);
        add(result, "preprocessing_projected_after", res.projectedAfter);
        add(result, "preprocessing_fixed_literals", res.fixedLiterals);
        add(result, "preprocessing_eliminated", res.eliminated);
        add(result, "preprocessing_merged_projected", res.mergedProjected);
        add(result, "preprocessing_defined_projected", res.definedProjected);
        add(result, "preprocessing_seconds", res.seconds);
    }
    // This entry and the preprocessing and cube entries appear only when that step took place, so
    // the position of a statistic varies between counts; look it up by name.
    if (out.restarted) add(result, "restarted_by_model_counter", 1);
    addCountStatistics(result, out.statistics);
    if (out.split) {
        add(result, "cubes", (double)out.cubes.cubes);
        add(result, "unsatisfiable_cubes", (double)out.cubes.unsatCubes);
    }
    const RationalCount& exactValue = out.count;
    // The way back from the conversion of the weights: the exact rational is copied whole, and
    // only the estimate and the scientific text are derived from it.
    mpq_set(result.count.get_mpq_t(), exactValue.backend().data());
    // An integer's estimate as the command line prints it for Integer mode.
    result.log10Estimate =
        result.isInteger() ? log10Estimate(IntegerCount(numerator(exactValue))) : log10Estimate(exactValue);
    result.scientific = scientific(exactValue, o.precision);
    add(result, "seconds", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return result;
}

}  // namespace

void Problem::addClause(const std::vector<int>& literals) {
    for (int lit : literals) {
        if (lit == 0) fail(ErrorCode::BadClause, "ERROR! literal 0 in a clause (a clause is its non-zero literals).");
        // The smallest int has no positive counterpart, so the negation in the loop below would
        // overflow.
        if (lit == INT32_MIN) fail(ErrorCode::BadClause, format("ERROR! literal %ld is no variable's.", lit));
    }
    // A second loop, run only when every literal has passed, so a refused clause changes neither
    // the number of variables nor the clauses.
    for (int lit : literals) setVariables(lit < 0 ? -lit : lit);
    clauses_.push_back(literals);
}

// An empty list still marks the problem as projected, and then no variable is projected, unlike a
// problem on which this was never called.
void Problem::setProjection(const std::vector<int>& variables) {
    projected_ = true;
    projection_ = variables;
}

void Problem::setWeight(int literal, long weight) { setWeight(literal, mpq_class(weight)); }

void Problem::setWeight(int literal, const std::string& text) {
    mpq_class q;
    // A null return means the text was read; otherwise it is the end of the error sentence.
    if (const char* problem = pmc::readRationalWeight(text.data(), text.size(), q.get_mpq_t()))
        fail(ErrorCode::BadWeight, "ERROR! weight " + text + " of literal " + std::to_string(literal) + " " +
                                       problem + ".");
    // Appended without looking for an earlier weight of the same literal. The literal's range is
    // checked by countProblem.
    weights_.emplace_back(literal, q);
}

void Problem::setWeight(int literal, const mpq_class& weight) {
    // Must come before canonicalize, which divides by the denominator's common factor and cannot
    // handle a zero there.
    if (weight.get_den() == 0)
        fail(ErrorCode::BadWeight, "ERROR! weight of literal " + std::to_string(literal) + " has a zero denominator.");
    mpq_class q = weight;
    // GMP's rational functions expect lowest terms with a positive denominator, so 2/4 is stored
    // as 1/2.
    q.canonicalize();
    weights_.emplace_back(literal, q);
}

Result count(const Problem& problem, const Options& options) {
    return countWithStop(problem, options, nullptr);
}

Result countWithStop(const Problem& problem, const Options& options, const volatile std::sig_atomic_t* stopSignal) {
    // Memory exhausted anywhere in the count unwinds to here; so does an
    // input that the counters' readers reject.
    try {
        // An Error thrown inside matches none of the handlers below and reaches the caller
        // unchanged.
        return countProblem(problem, options, stopSignal);
    } catch (const Rejected& r) {
        fail(ErrorCode(r.status), format("ERROR! input rejected (status %ld).", r.status));
    } catch (const pmc::CacheMemoryExhausted& e) {
        fail(ErrorCode::CacheMemory, std::string("ERROR! ") + e.message() + ": a cache cannot grow to that many bytes.");
    } catch (const pmc::OutOfMemoryException&) {
    } catch (const std::bad_alloc&) {
    }
    // Both out-of-memory handlers are empty and lead here, so the message is built after the
    // count's own memory has been released.
    fail(ErrorCode::OutOfMemory, "ERROR! Out of memory.");
}

}  // namespace pmcount
