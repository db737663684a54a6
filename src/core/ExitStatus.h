#pragma once
// Exit statuses of the program. Every failure ends the process with one of
// these before any solution line is printed.
namespace pmc {

enum ExitStatus {
    EXIT_OK = 0,                  // normal end, also for an unsatisfiable input; help printed
    EXIT_USAGE = 1,               // unknown flag, option value out of range, input file missing or unreadable
    EXIT_PARSE_ERROR = 3,         // syntax or range error inside the DIMACS input
    EXIT_OUTPUT_ERROR = 4,        // the report or the result could not be written
    EXIT_INTERRUPTED = 5,         // stopped by the time limit or a signal, without a count
    EXIT_WEIGHT_FILE = 12,        // weight file cannot be opened or read
    EXIT_BAD_WEIGHT = 13,         // weight file content rejected
    EXIT_BAD_PROJECTION = 14,     // projected-variable file content rejected
    EXIT_PROJECTION_FILE = 15,    // projected-variable file cannot be opened or read
    EXIT_CHECKPOINT = 16,         // checkpoint file of another count, malformed, unreadable or unwritable
    EXIT_OUT_OF_MEMORY = 20,      // memory exhausted while counting
    EXIT_WORKERS_LOST = 21,       // pmcount-mpi: the pmcount process of every worker rank ended before the count
    EXIT_CACHE_MEMORY = 30,       // a cache word array cannot grow
    EXIT_UNKNOWN_PHASE = 31,      // unknown phase heuristic name
    EXIT_UNKNOWN_VARIABLE_H = 32, // unknown variable heuristic name
    EXIT_ENGINE_OPTION = 33       // the SAT library of preprocessing lacks an option it relies on
};

}  // namespace pmc
