/* libpmcount's C interface, for C programs and other languages' foreign
 * function interfaces: opaque handles, results as decimal strings, error
 * codes with the messages of the command-line program.
 *
 *   pmcount_problem* p = pmcount_problem_new(3);
 *   int c1[] = {1, -2}, c2[] = {2, 3};
 *   pmcount_add_clause(p, c1, 2);
 *   pmcount_add_clause(p, c2, 2);
 *   pmcount_result* r = pmcount_count(p, NULL);
 *   if (pmcount_result_error(r) == PMCOUNT_OK) puts(pmcount_result_count(r));   -> "4"
 *   else puts(pmcount_result_message(r));
 *   pmcount_result_free(r);
 *   pmcount_problem_free(p);
 *
 * Functions that return int return PMCOUNT_OK (0) or an error code; the
 * message of the last error on a problem or options handle is kept in it
 * (pmcount_problem_message). No state is shared between handles: counts of
 * different problems may run on several threads at once.
 */
#ifndef PMCOUNT_H
#define PMCOUNT_H

#include <signal.h>
#include <stddef.h>

#if defined(__GNUC__)
#define PMCOUNT_C_API __attribute__((visibility("default")))
#else
#define PMCOUNT_C_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The error codes: the exit statuses of pmcount for the same faults. */
enum {
    PMCOUNT_OK = 0,
    PMCOUNT_ERROR_USAGE = 1,            /* an option out of range */
    PMCOUNT_ERROR_CLAUSE = 3,           /* literal 0, or beyond the variables */
    PMCOUNT_ERROR_INTERRUPTED = 5,      /* stop flag or time limit: no count */
    PMCOUNT_ERROR_WEIGHT = 13,          /* a weight that is no number, or of no literal of the problem */
    PMCOUNT_ERROR_PROJECTION = 14,      /* a projected variable beyond the variables */
    PMCOUNT_ERROR_OUT_OF_MEMORY = 20,
    PMCOUNT_ERROR_CACHE_MEMORY = 30,    /* a component cache's array cannot grow */
    PMCOUNT_ERROR_PHASE_HEURISTIC = 31,
    PMCOUNT_ERROR_VARIABLE_HEURISTIC = 32,
    PMCOUNT_ERROR_ENGINE_OPTION = 33,
    PMCOUNT_ERROR_ARGUMENT = 64         /* a null handle, an unknown option name */
};

typedef struct pmcount_problem pmcount_problem;
typedef struct pmcount_options pmcount_options;
typedef struct pmcount_result pmcount_result;

/* A problem over variables 1..variables (more as clauses use them). */
PMCOUNT_C_API pmcount_problem* pmcount_problem_new(int variables);
PMCOUNT_C_API void pmcount_problem_free(pmcount_problem* problem);
PMCOUNT_C_API int pmcount_add_clause(pmcount_problem* problem, const int* literals, size_t size);
/* Makes the problem projected on these variables (1-based). */
PMCOUNT_C_API int pmcount_set_projection(pmcount_problem* problem, const int* variables, size_t size);
/* A weight text: "2", "0.3", "-1.5e-3", "3/7". */
PMCOUNT_C_API int pmcount_set_weight(pmcount_problem* problem, int literal, const char* weight);
/* The message of the problem's last error ("" when none). */
PMCOUNT_C_API const char* pmcount_problem_message(const pmcount_problem* problem);

/* Options, each set by name: "preprocessing" (0/1), "time_limit" (seconds),
 * "threads", "cube_depth", "reverse_polarity" (0/1), "partitioning" (0/1),
 * "partition_min_variables", "cache" (0/1), "precision" (digits),
 * "hidden_calls", "cache_mb" (0: half of the memory left); text options "variable_heuristic", "phase_heuristic" and
 * "hidden_search" (SELECTORS, DIRECT, AUTO). */
PMCOUNT_C_API pmcount_options* pmcount_options_new(void);
PMCOUNT_C_API void pmcount_options_free(pmcount_options* options);
PMCOUNT_C_API int pmcount_options_set_int(pmcount_options* options, const char* name, int value);
PMCOUNT_C_API int pmcount_options_set_text(pmcount_options* options, const char* name, const char* value);
/* A stop the caller owns: pmcount_stop_request, from any thread or from a
 * signal handler (it sets a lock-free atomic), stops the counts given it at
 * their next safe point with PMCOUNT_ERROR_INTERRUPTED. */
typedef struct pmcount_stop pmcount_stop;
PMCOUNT_C_API pmcount_stop* pmcount_stop_new(void);
PMCOUNT_C_API void pmcount_stop_free(pmcount_stop* stop);
PMCOUNT_C_API void pmcount_stop_request(pmcount_stop* stop);
PMCOUNT_C_API void pmcount_stop_clear(pmcount_stop* stop);
PMCOUNT_C_API int pmcount_options_set_stop(pmcount_options* options, const pmcount_stop* stop);
/* A flag of the caller's: once *flag is non-zero the count stops with
 * PMCOUNT_ERROR_INTERRUPTED. For a flag that the caller's own signal handler
 * sets; from another thread use pmcount_stop, since a sig_atomic_t is no
 * atomic between threads. */
PMCOUNT_C_API int pmcount_options_set_stop_flag(pmcount_options* options, const volatile sig_atomic_t* flag);
PMCOUNT_C_API const char* pmcount_options_message(const pmcount_options* options);

/* Counts (options may be NULL: the defaults). Never NULL, except when
 * memory for the result itself is lacking: read its error first. */
PMCOUNT_C_API pmcount_result* pmcount_count(const pmcount_problem* problem, const pmcount_options* options);
PMCOUNT_C_API void pmcount_result_free(pmcount_result* result);
PMCOUNT_C_API int pmcount_result_error(const pmcount_result* result);
/* The error's message, "" after a count. */
PMCOUNT_C_API const char* pmcount_result_message(const pmcount_result* result);
/* The exact count: "3", "-7" or "15/8" (lowest terms). */
PMCOUNT_C_API const char* pmcount_result_count(const pmcount_result* result);
/* The count with the precision's significant digits: "1.875e+00". */
PMCOUNT_C_API const char* pmcount_result_scientific(const pmcount_result* result);
/* log10 of |count|, "%.16e" or "-inf". */
PMCOUNT_C_API const char* pmcount_result_log10_estimate(const pmcount_result* result);
/* "mc", "wmc", "pmc" or "pwmc". */
PMCOUNT_C_API const char* pmcount_result_type(const pmcount_result* result);
/* The statistics, by index: their number, then each name and value. */
PMCOUNT_C_API size_t pmcount_result_statistics(const pmcount_result* result);
PMCOUNT_C_API const char* pmcount_result_statistic_name(const pmcount_result* result, size_t index);
PMCOUNT_C_API double pmcount_result_statistic_value(const pmcount_result* result, size_t index);

#ifdef __cplusplus
}
#endif

#endif
