#pragma once
// libpmcount: the exact projected model counter as a library.
//
//   pmcount::Problem p(3);                  // variables 1..3
//   p.addClause({1, -2});
//   p.addClause({2, 3});
//   p.setProjection({1, 2});                // optional: every variable otherwise
//   p.setWeight(1, "0.3");                  // optional: integers, decimal texts, rationals
//   pmcount::Result r = pmcount::count(p);  // r.count == 3/10 exactly, r.type == "pwmc"
//
// The count is exact: a weight is the rational its text writes (0.1 + 0.2
// is 3/10), and the result is a GMP rational, whole when every weight is.
// count() prints nothing and keeps no state between calls: counts may run
// on several threads at once, each with its own Problem and Options.
// Failures throw pmcount::Error, whose code is the exit status the
// command-line program ends with for the same fault and whose message is
// the line it prints.
#include <gmpxx.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#if defined(__GNUC__)
#define PMCOUNT_API __attribute__((visibility("default")))
#else
#define PMCOUNT_API
#endif

namespace pmcount {

// The kinds of failure; each value is the exit status of `pmcount` for it.
enum class ErrorCode {
    Usage = 1,             // an option out of range or unknown (heuristic name, threads, precision, ...)
    BadClause = 3,         // a literal 0, or beyond the problem's variables
    Interrupted = 5,       // stopped by the stop flag or the time limit: no count
    BadWeight = 13,        // a weight text that is no number, a weight of a literal beyond the variables, ...
    BadProjection = 14,    // a projected variable beyond the variables (or 0)
    OutOfMemory = 20,      // memory exhausted while counting
    CacheMemory = 30,      // a component cache's array cannot grow (memory, or its 32-bit index range)
    UnknownPhaseHeuristic = 31,
    UnknownVariableHeuristic = 32,
    EngineOption = 33      // the SAT library of preprocessing lacks an option it relies on
};

class PMCOUNT_API Error : public std::exception {
public:
    Error(ErrorCode code, std::string message) : code_(code), message_(std::move(message)) {}
    ErrorCode code() const { return code_; }
    // The message as the command-line program prints it ("ERROR! ..."),
    // without the line end.
    const char* what() const noexcept override { return message_.c_str(); }

private:
    ErrorCode code_;
    std::string message_;
};

// A flag the caller owns and sets, from any thread or from a signal
// handler (it is a lock-free atomic), to stop the counts that were given it
// at their next safe point (they throw Error with ErrorCode::Interrupted).
// It may be reused after clear().
class StopFlag {
public:
    void request() { flag_.store(1); }
    void clear() { flag_.store(0); }
    bool requested() const { return flag_.load() != 0; }
    // What the counters poll.
    const std::atomic<int>* address() const { return &flag_; }

private:
    std::atomic<int> flag_{0};
};

// A CNF formula over variables 1..variables, with literals as signed
// integers as in DIMACS.
class PMCOUNT_API Problem {
public:
    explicit Problem(int variables = 0) : variables_(variables) {}

    int variables() const { return variables_; }
    // Raises the number of variables (it never shrinks).
    void setVariables(int variables) {
        if (variables > variables_) variables_ = variables;
    }
    // A clause of non-zero literals; the number of variables grows to cover
    // them. An empty clause makes the formula unsatisfiable.
    void addClause(const std::vector<int>& literals);
    const std::vector<std::vector<int> >& clauses() const { return clauses_; }

    // The projected variables (1-based; checked against the variables by
    // count(), like the literals of the weights). Without a call every variable is
    // projected, and the problem is not a projected one (type mc or wmc).
    void setProjection(const std::vector<int>& variables);
    bool projected() const { return projected_; }
    const std::vector<int>& projection() const { return projection_; }

    // The weight of a literal; every literal weighs 1 unless given one (a
    // later weight of the same literal replaces the earlier one). A text is
    // a decimal with an optional exponent ("0.3", "-1.5e-3", ".5") or a
    // fraction "p/q"; a text that is neither throws Error (BadWeight).
    void setWeight(int literal, long weight);
    void setWeight(int literal, const std::string& text);
    void setWeight(int literal, const char* text) { setWeight(literal, std::string(text)); }
    void setWeight(int literal, const mpq_class& weight);
    bool weighted() const { return !weights_.empty(); }
    const std::vector<std::pair<int, mpq_class> >& weights() const { return weights_; }

private:
    int variables_;
    std::vector<std::vector<int> > clauses_;
    bool projected_ = false;
    std::vector<int> projection_;
    std::vector<std::pair<int, mpq_class> > weights_;
};

struct Options {
    bool preprocessing = true;          // shrink the formula first (the command line's -pre)
    int timeLimitSeconds = 0;           // wall-clock limit, 0: none (-timeout)
    int threads = 1;                    // count on this many threads (-threads)
    int cubeDepth = 0;                  // split on this many projected variables, 0: from threads (-cubeDepth)
    std::string variableHeuristic = "VSADS";  // VSADS, VSIDS, DLCS, JW-TS, MOM (-vh)
    std::string phaseHeuristic = "TRUE";      // TRUE, FALSE, POLARITY, OCCURRENCE (-ph)
    bool reversePolarity = false;       // -rp
    bool partitioning = true;           // cut-set partitioner (-pv=YES)
    int partitionMinVariables = 30;     // -pvmin
    bool cache = true;                  // -optCache
    // Most memory in MB both component caches may hold before they evict
    // entries; 0: half of what the memory limit leaves when the count
    // starts (-cacheMB).
    int cacheMegabytes = 0;
    // How the hidden (non-projected) variables are searched (-hidden):
    // SELECTORS (the projected counter), DIRECT (the model counter alone),
    // AUTO (the first for hiddenCalls recursive calls, then the second).
    std::string hiddenSearch = "AUTO";
    int hiddenCalls = 10000;            // -hiddenCalls
    int precision = 128;                // significant digits of Result::scientific, 1 to 100000 (-precision)
    const StopFlag* stop = nullptr;     // when given, stops the count once requested
};

struct Statistic {
    std::string name;  // "decision_nodes", "preprocessing_seconds", ...
    double value;
};

struct Result {
    mpq_class count;            // the exact count, in lowest terms
    std::string type;           // "mc", "wmc", "pmc" or "pwmc"
    // log10 of |count| in "%.16e" form, "-inf" for 0 (the command line's
    // log10-estimate line; its neglog10 line for a negative count).
    std::string log10Estimate;
    std::string scientific;     // the count with Options::precision significant digits: "1.875e+00"
    std::vector<Statistic> statistics;

    bool isInteger() const { return count.get_den() == 1; }
    mpz_class integer() const { return count.get_num(); }  // the count when isInteger()
    // "3", "-7" or "15/8".
    std::string text() const { return count.get_str(); }
};

// Counts the problem. Throws Error on an invalid problem or options, a
// stop, or memory exhausted.
PMCOUNT_API Result count(const Problem& problem, const Options& options = Options());

}  // namespace pmcount
