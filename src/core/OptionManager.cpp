/*
 * Prints the chosen options as one block of report lines, each led by "c" so that result readers
 * can skip them as comments.
 */
#include "core/ReportColour.h"
#include "core/OptionManager.h"

#include <cstdio>

namespace pmc {

void OptionManager::printOptions() const {
    std::printf("c\nc %s%sOption list %s\n", colour(Colour::Bold), colour(Colour::Green), colour(Colour::Reset));
    std::printf("c Caching: %d\n", optCache ? 1 : 0);
    std::printf("c Variable heuristic: %s\n", varHeuristic);
    std::printf("c Phase heuristic: %s%s\n", reversePolarity ? "reverse " : "", phaseHeuristic);
    std::printf("c Partitioning heuristic: %s%s%s", partitionHeuristic, reducePrimalGraph ? " + graph reduction" : "",
                equivSimplification ? " + equivalence simplication" : "");
    // Still the partitioning line, which ends only at the bare newline below: a threshold of 11
    // adds " + components of 11 variables or more", the default 30 adds nothing.
    if (partitionMinVars != kDefaultPartitionMinVars)
        std::printf(" + components of %d variables or more", partitionMinVars);
    std::printf("\n");
    if (phaseModel) std::printf("c Saved phases tried as a model before each search\n");
    std::printf("c\n");
}

}  // namespace pmc
