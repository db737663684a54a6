#pragma once
// The projected-variable file and the weight file that pmcount reads with
// -fpv and -wFile, produced from a competition instance.
#include <string>

#include "mcc/CompetitionInstance.h"

namespace pmc {

// "1,3,5\n"; an empty projection gives an empty file (not an empty line,
// which pmcount would take as a bad entry).
std::string projectionFileText(const CompetitionInstance& inst);

// "V W+\n-V W-\n" per weighted variable, each weight written exactly
// (DecimalWeight::exactText: a decimal, or a fraction p/q), which pmcount
// reads as that rational with -exactWeights and as its nearest double
// without.
std::string weightFileText(const CompetitionInstance& inst);

bool needsProjectionFile(const CompetitionInstance& inst);
bool needsWeightFile(const CompetitionInstance& inst);

// Creates or replaces PATH with TEXT (mode 0600 when created). Throws McError
// (MCC_EXIT_RUN) when the file cannot be written completely.
void writeTextFile(const std::string& path, const std::string& text);

}  // namespace pmc
