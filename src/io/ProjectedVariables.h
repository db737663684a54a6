#pragma once
// Reader of the projected-variable file: 1-based variable numbers separated
// by commas, on one or several lines.
#include "mtl/Vec.h"

namespace pmc {

// Appends nbVar flags to varProjected: all true when fileP is "/dev/null"
// (every variable projected), otherwise true for the variables the file
// lists. A file that cannot be opened or read ends the process with status
// 15, a piece that is not a variable number of the header with status 14.
void parseProjectedVariable(const char* fileP, int nbVar, vec<bool>& varProjected);

}  // namespace pmc
