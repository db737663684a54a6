#pragma once
// Conversion of a literal weight (a double) into a count: integers truncate
// toward zero (integer mode only ever sees integral weights), floats take the
// double's exact value at the default precision.
#include <gmp.h>

#include "core/CountTypes.h"

namespace pmc {

template <class T>
T weightToCount(double w);

template <>
inline IntegerCount weightToCount<IntegerCount>(double w) {
    IntegerCount r;
    mpz_set_d(r.backend().data(), w);
    return r;
}

template <>
inline FloatCount weightToCount<FloatCount>(double w) {
    FloatCount r;
    mpf_set_d(r.backend().data(), w);
    return r;
}

}  // namespace pmc
