/*
 * Ends the process with a usage error when the parsed precision lies outside its bounds.
 */
#include "cli/PrecisionOption.h"

#include <cstdio>
#include <cstdlib>

#include "core/ExitStatus.h"

namespace pmc {

void PrecisionOption::check() const {
    int32_t v = *this;
    if (v >= min_digits && v <= max_digits) return;
    char shown[16];
    // Only a default value has no argument text to quote.
    if (text == nullptr) std::snprintf(shown, sizeof shown, "%d", v);
    std::fprintf(stderr, "ERROR! value <%s> is too %s for option \"%s\".\n", text != nullptr ? text : shown,
                 v < min_digits ? "small" : "large", name);
    std::exit(EXIT_USAGE);
}

}  // namespace pmc
