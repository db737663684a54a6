/*
 * Supplies the help text as a single string constant, with no functions or state, for tests that
 * need the listing as a fixed value.
 */
#pragma once
// The short help listing of pmcount, with "prog" standing for the program
// path in the usage line.
#include <string>

namespace testutil {

// Being a raw string, its line breaks, column padding and blank lines are all part of the value:
// it starts at "USAGE" with no line feed before it and ends with two, the last closing an empty
// line. Parentheses and brackets need no escapes, but a closing parenthesis directly followed by a
// double quote would end the literal early. In the ranges a square bracket includes the bound and
// a round one leaves it out, so -rnd-freq admits 0 while -rinc must exceed 1. Because it is
// static, each source file including the header gets its own copy, without clashing definitions at
// link time.
static const std::string kShortHelpListing = R"(USAGE: prog <input-file> [options]

  where input may be either in plain or gzipped DIMACS.

CORE OPTIONS:

  -rnd-init, -no-rnd-init                 (default: off)
  -luby, -no-luby                         (default: on)

  -rnd-freq     = <double> [   0 ..    1] (default: 0)
  -rnd-seed     = <double> (   0 ..  inf) (default: 9.16483e+07)
  -gc-frac      = <double> (   0 ..  inf) (default: 0.2)
  -rinc         = <double> (   1 ..  inf) (default: 2)
  -var-decay    = <double> (   0 ..    1) (default: 0.95)
  -cla-decay    = <double> (   0 ..    1) (default: 0.999)

  -rfirst       = <int32>  [   1 .. imax] (default: 100)
  -phase-saving = <int32>  [   0 ..    2] (default: 2)
  -ccmin-mode   = <int32>  [   0 ..    2] (default: 2)

MAIN OPTIONS:

  -progress, -no-progress                 (default: off)
  -mccOutput, -no-mccOutput               (default: off)
  -exactWeights, -no-exactWeights         (default: off)
  -pre, -no-pre                           (default: on)
  -phaseModel, -no-phaseModel             (default: off)
  -cubeWorker, -no-cubeWorker             (default: off)
  -eqs, -no-eqs                           (default: on)
  -rpg, -no-rpg                           (default: on)
  -rp, -no-rp                             (default: off)
  -optAnd, -no-optAnd                     (default: on)
  -optCache, -no-optCache                 (default: on)

  -threads      = <int32>  [   1 .. 4096] (default: 1)
  -cubeDepth    = <int32>  [   0 ..   20] (default: 0)
  -precision    = <int32>  [imin .. imax] (default: 128)
  -hiddenCalls  = <int32>  [   1 .. imax] (default: 10000)
  -cacheMB      = <int32>  [   0 .. imax] (default: 0)
  -timeout      = <int32>  [   0 .. imax] (default: 0)
  -pvmin        = <int32>  [   1 .. imax] (default: 30)

  -wFile      = <string>
  -fpv        = <string>
  -vh         = <string>
  -pv         = <string>
  -hidden     = <string>
  -checkpoint = <string>
  -ph         = <string>

HELP OPTIONS:

  --help        Print help message.
  --help-verb   Print verbose help message.

)";

}  // namespace testutil
