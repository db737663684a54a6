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
// Exact rational weights (-exactWeights) give two exact lines instead, the
// fraction in lowest terms and its value rounded to the precision's digits:
//
//   c s exact arb frac 3/10
//   c s exact arb prec-sci 3e-01
//
// The solution line rounds a Float count to six decimals, so a small
// probability reads as zero there; the exact line keeps all the significant
// digits of the float precision. The estimate is the decimal logarithm in
// "%.16e" form, "-inf" for a zero count; a negative count has
// "c s neglog10-estimate" with the logarithm of its absolute value instead.
//
// In the competition's form (-mccOutput) the block starts with
// "s SATISFIABLE" or "s UNSATISFIABLE" (whether the formula has a model, not
// whether the count is zero) and has no solution line.
#include <string>

#include "core/CountTypes.h"
#include "core/OptionManager.h"
#include "core/RationalWeight.h"

namespace pmc {

// "mc", "wmc", "pmc" or "pwmc": p when a projected-variable file was given,
// w when a weight file was given.
const char* problemType(bool projected, bool weighted);

// The decimal logarithm of the absolute value of the count in "%.16e" form;
// "-inf" for 0. Counts beyond the range of a double are handled.
std::string log10Estimate(const IntegerCount& count);
std::string log10Estimate(const FloatCount& count);
std::string log10Estimate(const RationalCount& count);

// The count in scientific notation with up to DIGITS significant digits
// (trailing zeros dropped, which the rounding makes exact): "2.5e-01",
// "3e-40", "-1.875e+00", "0e+00".
std::string scientific(const FloatCount& count, int digits);
// The same for an exact rational, correctly rounded to DIGITS significant
// digits (ties to even).
std::string scientific(const RationalCount& count, int digits);

// The three comment lines, each ended by a line end. A Float count is
// written with as many significant digits as its precision.
std::string resultComments(const IntegerCount& count, bool projected, bool weighted);
std::string resultComments(const FloatCount& count, bool projected, bool weighted);
// The frac and prec-sci lines, the value written with DIGITS digits.
std::string resultComments(const RationalCount& count, int digits, bool projected, bool weighted);

// "s COUNT\n": plain decimal in Integer mode, six decimals in Float mode.
std::string solutionLine(const IntegerCount& count);
std::string solutionLine(const FloatCount& count);
// Six decimals, correctly rounded (ties to even), as for a Float count.
std::string solutionLine(const RationalCount& count);

// The whole block: the comment lines and the solution line, or in the
// competition's form (optList.competitionResult) the satisfiability line and
// the comment lines. An Integer count made with exact rational weights
// (optList.exactScale) is first multiplied by its scale, and written as a
// fraction unless every weight was a whole number.
std::string resultBlock(const IntegerCount& count, const OptionManager& optList, bool satisfiable);
std::string resultBlock(const FloatCount& count, const OptionManager& optList, bool satisfiable);

// Writes TEXT on standard output and flushes; a failed write ends the
// process through outputFailed.
void writeResult(const std::string& text);

// Ends the process with a message naming err (an errno value, 0 when not
// known) and the status of an unwritable output.
[[noreturn]] void outputFailed(int err);

// Ends the process through outputFailed when standard output is closed.
void checkStandardOutput();

// Writes the result block on standard output in one piece and flushes. The
// text is built first, so a conversion that runs out of memory leaves no
// partial result behind.
template <class T>
void printResult(const T& count, const OptionManager& optList, bool satisfiable = true) {
    writeResult(resultBlock(count, optList, satisfiable));
}

}  // namespace pmc
