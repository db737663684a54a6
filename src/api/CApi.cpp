// The C interface: handles that own the C++ objects, every exception turned
// into an error code and its message.
#include <cstring>
#include <new>
#include <string>

#include "api/CountWithStop.h"
#include "pmcount/pmcount.h"
#include "pmcount/pmcount.hpp"

// Lets a C caller fill a problem handle and an options handle by separate calls, then run a count
// that leaves its outcome in a result handle of its own. A failing call returns a code, often with
// a text kept in the handle for the matching message function. Option values are only stored by
// the setters and are checked when the count starts. Returned strings point into their handle, so
// they last only until it is changed or freed. Stop flags are borrowed by address and must outlive
// the counts that use them.
struct pmcount_problem {
    pmcount::Problem problem;
    std::string message;
};

struct pmcount_stop {
    pmcount::StopFlag flag;
};

struct pmcount_options {
    pmcount::Options options;
    // Borrowed from the caller and kept apart from options.stop, because it is a plain
    // sig_atomic_t and not a StopFlag; countWithStop takes it as a separate argument.
    const volatile sig_atomic_t* stop = nullptr;
    std::string message;
};

struct pmcount_result {
    int error = PMCOUNT_OK;
    std::string message;
    pmcount::Result result;
    // The count as text, made once after counting, so that pmcount_result_count can hand out a
    // pointer that lives as long as the handle.
    std::string count;
};

namespace {

// The C codes are the C++ ones, passed on as their values.
static_assert(PMCOUNT_ERROR_USAGE == (int)pmcount::ErrorCode::Usage &&
                  PMCOUNT_ERROR_CLAUSE == (int)pmcount::ErrorCode::BadClause &&
                  PMCOUNT_ERROR_INTERRUPTED == (int)pmcount::ErrorCode::Interrupted &&
                  PMCOUNT_ERROR_WEIGHT == (int)pmcount::ErrorCode::BadWeight &&
                  PMCOUNT_ERROR_PROJECTION == (int)pmcount::ErrorCode::BadProjection &&
                  PMCOUNT_ERROR_OUT_OF_MEMORY == (int)pmcount::ErrorCode::OutOfMemory &&
                  PMCOUNT_ERROR_CACHE_MEMORY == (int)pmcount::ErrorCode::CacheMemory &&
                  PMCOUNT_ERROR_PHASE_HEURISTIC == (int)pmcount::ErrorCode::UnknownPhaseHeuristic &&
                  PMCOUNT_ERROR_VARIABLE_HEURISTIC == (int)pmcount::ErrorCode::UnknownVariableHeuristic &&
                  PMCOUNT_ERROR_ENGINE_OPTION == (int)pmcount::ErrorCode::EngineOption,
              "the C error codes differ from pmcount::ErrorCode");

// Runs f, turning its exceptions into the code and message of holder.
template <class H, class F>
int guarded(H* holder, F f) {
    // Without a handle there is nowhere to put a message, so the code is all the caller gets.
    if (holder == nullptr) return PMCOUNT_ERROR_ARGUMENT;
    try {
        f();
        // Cleared only once f has returned, so a success also wipes the text that an earlier
        // failure left on the same handle.
        holder->message.clear();
        return PMCOUNT_OK;
    } catch (const pmcount::Error& e) {
        holder->message = e.what();
        return static_cast<int>(e.code());
    } catch (const std::bad_alloc&) {
        holder->message = "ERROR! Out of memory.";
        return PMCOUNT_ERROR_OUT_OF_MEMORY;
    }
}

int argumentError(std::string& message, const std::string& text) {
    message = text;
    return PMCOUNT_ERROR_ARGUMENT;
}

// One reader for the string fields of Result, picked by a pointer to member. A null or failed
// result gives an empty string, so the C caller never receives a null pointer.
const char* text(const pmcount_result* r, const std::string pmcount::Result::*field) {
    return r == nullptr || r->error != PMCOUNT_OK ? "" : (r->result.*field).c_str();
}

}  // namespace

extern "C" {

// A negative number of variables is taken as 0. Null comes back when the handle cannot be
// allocated.
pmcount_problem* pmcount_problem_new(int variables) {
    return new (std::nothrow) pmcount_problem{pmcount::Problem(variables < 0 ? 0 : variables), std::string()};
}

void pmcount_problem_free(pmcount_problem* problem) { delete problem; }

// The literals are copied into a vector, so the caller may reuse the array at once. A clause
// refused for a bad literal leaves the problem as it was.
int pmcount_add_clause(pmcount_problem* problem, const int* literals, size_t size) {
    return guarded(problem, [&] { problem->problem.addClause(std::vector<int>(literals, literals + size)); });
}

// Replaces any earlier projection. The variables are not compared with the problem's range here;
// an index outside it makes the later count fail with the projection code.
int pmcount_set_projection(pmcount_problem* problem, const int* variables, size_t size) {
    return guarded(problem, [&] { problem->problem.setProjection(std::vector<int>(variables, variables + size)); });
}

int pmcount_set_weight(pmcount_problem* problem, int literal, const char* weight) {
    // Tested before guarded because a std::string must not be built from a null pointer. A null
    // problem skips this branch and gets its argument code from guarded.
    if (problem != nullptr && weight == nullptr) return argumentError(problem->message, "ERROR! null weight text.");
    return guarded(problem, [&] { problem->problem.setWeight(literal, std::string(weight)); });
}

const char* pmcount_problem_message(const pmcount_problem* problem) {
    return problem == nullptr ? "" : problem->message.c_str();
}

pmcount_options* pmcount_options_new(void) { return new (std::nothrow) pmcount_options(); }

void pmcount_options_free(pmcount_options* options) { delete options; }

int pmcount_options_set_int(pmcount_options* options, const char* name, int value) {
    if (options == nullptr || name == nullptr) return PMCOUNT_ERROR_ARGUMENT;
    pmcount::Options& o = options->options;
    struct IntField {
        const char* name;
        int pmcount::Options::*field;
    };
    struct BoolField {
        const char* name;
        bool pmcount::Options::*field;
    };
    // These names belong to the C interface. A later range error names the option as the command
    // line does, so a bad "cache_mb" is reported as "cacheMB".
    static const IntField ints[] = {{"time_limit", &pmcount::Options::timeLimitSeconds},
                                    {"threads", &pmcount::Options::threads},
                                    {"cube_depth", &pmcount::Options::cubeDepth},
                                    {"partition_min_variables", &pmcount::Options::partitionMinVariables},
                                    {"precision", &pmcount::Options::precision},
                                    {"hidden_calls", &pmcount::Options::hiddenCalls},
                                    {"cache_mb", &pmcount::Options::cacheMegabytes}};
    static const BoolField bools[] = {{"preprocessing", &pmcount::Options::preprocessing},
                                      {"reverse_polarity", &pmcount::Options::reversePolarity},
                                      {"partitioning", &pmcount::Options::partitioning},
                                      {"cache", &pmcount::Options::cache}};
    for (const IntField& f : ints)
        if (std::strcmp(name, f.name) == 0) {
            // Stored without a range check: "threads" set to 0 returns PMCOUNT_OK here, and the
            // count then fails with the usage code.
            o.*f.field = value;
            return PMCOUNT_OK;
        }
    for (const BoolField& f : bools)
        if (std::strcmp(name, f.name) == 0) {
            o.*f.field = value != 0;
            return PMCOUNT_OK;
        }
    return argumentError(options->message, std::string("ERROR! unknown option \"") + name + "\".");
}

int pmcount_options_set_text(pmcount_options* options, const char* name, const char* value) {
    if (options == nullptr || name == nullptr || value == nullptr) return PMCOUNT_ERROR_ARGUMENT;
    // Only the option's name is judged here. An unknown heuristic is accepted as a value and
    // reported by the count, under the code for that kind of heuristic.
    if (std::strcmp(name, "variable_heuristic") == 0) options->options.variableHeuristic = value;
    else if (std::strcmp(name, "phase_heuristic") == 0) options->options.phaseHeuristic = value;
    else if (std::strcmp(name, "hidden_search") == 0) options->options.hiddenSearch = value;
    else return argumentError(options->message, std::string("ERROR! unknown option \"") + name + "\".");
    return PMCOUNT_OK;
}

pmcount_stop* pmcount_stop_new(void) { return new (std::nothrow) pmcount_stop(); }

void pmcount_stop_free(pmcount_stop* stop) { delete stop; }

void pmcount_stop_request(pmcount_stop* stop) {
    if (stop != nullptr) stop->flag.request();
}

void pmcount_stop_clear(pmcount_stop* stop) {
    if (stop != nullptr) stop->flag.clear();
}

int pmcount_options_set_stop(pmcount_options* options, const pmcount_stop* stop) {
    if (options == nullptr) return PMCOUNT_ERROR_ARGUMENT;
    // Keeps the address of the flag inside the stop handle, so that handle must not be freed while
    // these options can still be counted with. A null stop takes the flag away again.
    options->options.stop = stop != nullptr ? &stop->flag : nullptr;
    return PMCOUNT_OK;
}

int pmcount_options_set_stop_flag(pmcount_options* options, const volatile sig_atomic_t* flag) {
    if (options == nullptr) return PMCOUNT_ERROR_ARGUMENT;
    // Independent of pmcount_options_set_stop: both flags may be set, and either one ends the
    // count.
    options->stop = flag;
    return PMCOUNT_OK;
}

const char* pmcount_options_message(const pmcount_options* options) {
    return options == nullptr ? "" : options->message.c_str();
}

// A failed count still returns a handle, which carries the code and message. Null means only that
// the handle itself could not be allocated.
pmcount_result* pmcount_count(const pmcount_problem* problem, const pmcount_options* options) {
    pmcount_result* r = new (std::nothrow) pmcount_result();
    if (r == nullptr) return nullptr;
    if (problem == nullptr) {
        r->error = argumentError(r->message, "ERROR! null problem.");
        return r;
    }
    // The count works on a copy of the options, or on the defaults when none are given.
    pmcount::Options o = options != nullptr ? options->options : pmcount::Options();
    // Making the text is inside the guarded call too, so running out of memory there is reported
    // like a failure of the count itself.
    r->error = guarded(r, [&] {
        r->result = pmcount::countWithStop(problem->problem, o, options != nullptr ? options->stop : nullptr);
        r->count = r->result.text();
    });
    return r;
}

void pmcount_result_free(pmcount_result* result) { delete result; }

int pmcount_result_error(const pmcount_result* result) {
    // pmcount_count returns null only when allocation fails, so a null result reads as out of
    // memory and the caller needs no test of its own.
    return result == nullptr ? PMCOUNT_ERROR_OUT_OF_MEMORY : result->error;
}

const char* pmcount_result_message(const pmcount_result* result) {
    return result == nullptr ? "ERROR! Out of memory." : result->message.c_str();
}

const char* pmcount_result_count(const pmcount_result* result) {
    return result == nullptr || result->error != PMCOUNT_OK ? "" : result->count.c_str();
}

const char* pmcount_result_scientific(const pmcount_result* result) {
    return text(result, &pmcount::Result::scientific);
}

const char* pmcount_result_log10_estimate(const pmcount_result* result) {
    return text(result, &pmcount::Result::log10Estimate);
}

const char* pmcount_result_type(const pmcount_result* result) { return text(result, &pmcount::Result::type); }

size_t pmcount_result_statistics(const pmcount_result* result) {
    return result == nullptr || result->error != PMCOUNT_OK ? 0 : result->result.statistics.size();
}

const char* pmcount_result_statistic_name(const pmcount_result* result, size_t index) {
    // The bound also covers null and failed results: their number of statistics is 0, no index is
    // below that, and the result is not touched.
    return index < pmcount_result_statistics(result) ? result->result.statistics[index].name.c_str() : "";
}

double pmcount_result_statistic_value(const pmcount_result* result, size_t index) {
    return index < pmcount_result_statistics(result) ? result->result.statistics[index].value : 0.0;
}

}  // extern "C"
