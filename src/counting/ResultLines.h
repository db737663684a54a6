#pragma once
// The lines that close every report with a count: three comment lines in the
// form model counting competitions read from a counter, then the solution
// line.
//
//   c s type pwmc                                  mc, wmc, pmc or pwmc
//   c s log10-estimate -3.9522878745280337e+01     log10 of the count
//   c s exact arb prec-sci 2.99999...e-40          Float mode, every digit
//   c s exact arb int 42                           Integer mode
//   s 0.000000                                     six decimals in Float mode
//
// The solution line rounds a Float count to six decimals, so a small
// probability reads as zero there; the exact line keeps all the significant
// digits of the float precision. The estimate is the decimal logarithm in
// "%.16e" form: "-inf" for a zero count and "nan" for a negative one, as the
// logarithm itself gives (the exact line carries the sign).
#include <string>

#include "core/CountTypes.h"
#include "core/OptionManager.h"

namespace pmc {

// "mc", "wmc", "pmc" or "pwmc": p when a projected-variable file was given,
// w when a weight file was given.
const char* problemType(bool projected, bool weighted);

// The decimal logarithm of the count in "%.16e" form; "-inf" for 0, "nan"
// for a negative count. Counts beyond the range of a double are handled.
std::string log10Estimate(const IntegerCount& count);
std::string log10Estimate(const FloatCount& count);

// The count in scientific notation with up to DIGITS significant digits
// (trailing zeros dropped, which the rounding makes exact): "2.5e-01",
// "3e-40", "-1.875e+00", "0e+00".
std::string scientific(const FloatCount& count, int digits);

// The three comment lines, each ended by a line end. A Float count is
// written with as many significant digits as its precision.
std::string resultComments(const IntegerCount& count, bool projected, bool weighted);
std::string resultComments(const FloatCount& count, bool projected, bool weighted);

// "s COUNT\n": plain decimal in Integer mode, six decimals in Float mode.
std::string solutionLine(const IntegerCount& count);
std::string solutionLine(const FloatCount& count);

// Writes TEXT on standard output and flushes; a failed write ends the
// process through outputFailed.
void writeResult(const std::string& text);

// Ends the process with a message naming err (an errno value, 0 when not
// known) and the status of an unwritable output.
[[noreturn]] void outputFailed(int err);

// Ends the process through outputFailed when standard output is closed.
void checkStandardOutput();

// Writes the comment lines and the solution line on standard output in one
// piece and flushes. The text is built first, so a conversion that runs out
// of memory leaves no partial result behind.
template <class T>
void printResult(const T& count, const OptionManager& optList) {
    std::string text = resultComments(count, optList.projectedFile, optList.weightFile);
    text += solutionLine(count);
    writeResult(text);
}

}  // namespace pmc
