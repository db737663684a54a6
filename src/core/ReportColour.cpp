/*
 * Maps a colour to its terminal escape once the environment and standard output both allow it.
 */
#include "core/ReportColour.h"

#include <unistd.h>

#include <cstdlib>

namespace pmc {

static bool coloursOn() {
    const char* noColour = std::getenv("NO_COLOR");
    // NO_COLOR set but empty counts as unset.
    if (noColour != nullptr && *noColour != '\0') return false;
    return isatty(STDOUT_FILENO) == 1;
}

const char* colour(Colour c) {
    if (!coloursOn()) return "";
    switch (c) {
        case Colour::Reset: return "\033[0m";
        case Colour::Bold: return "\033[1m";
        case Colour::Red: return "\033[31m";
        case Colour::Green: return "\033[32m";
        case Colour::Yellow: return "\033[33m";
        case Colour::Blue: return "\033[34m";
        case Colour::Magenta: return "\033[35m";
    }
    // Reached only by a value outside the enumerators; printOptions hands the result to %s, so it
    // must not be null.
    return "";
}

}  // namespace pmc
