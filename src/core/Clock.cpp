/*
 * Reports gettimeofday readings relative to an origin latched on first use, so a system clock
 * change shifts them.
 */
#include "core/Clock.h"

#include <sys/time.h>

namespace pmc {

static double wallSeconds() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return (double)tv.tv_sec + (double)tv.tv_usec * 1e-6;
}

double cpuTime() {
    static const double origin = wallSeconds();
    return wallSeconds() - origin;
}

}  // namespace pmc
