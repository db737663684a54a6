#pragma once
// The report's section titles carry ANSI colour escapes for a person at a
// terminal. Written into a file or a pipe they are noise that scripts must
// strip, so they are used only when standard output is a terminal and the
// user has not asked for plain text with NO_COLOR (any non-empty value).
namespace pmc {

enum class Colour { Reset, Bold, Red, Green, Yellow, Blue, Magenta };

// The escape of c, or "" when colours are off. Asked afresh at every call
// (a few times a run): nothing is cached between runs of one process.
const char* colour(Colour c);

}  // namespace pmc
