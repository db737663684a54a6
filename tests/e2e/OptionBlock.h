#pragma once
// The option block that every default run prints after the benchmark block.
#include <string>

const std::string kOptionBlock =
    "c\n"
    "c Option list \n"
    "c Caching: 1\n"
    "c Variable heuristic: VSADS\n"
    "c Phase heuristic: TRUE\n"
    "c Partitioning heuristic: YES + graph reduction + equivalence simplication\n"
    "c\n";
