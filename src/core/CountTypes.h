#pragma once
// The two count types: exact integers, and binary floats whose precision is
// a process-wide default (set once from the "precision" option).
#include <boost/multiprecision/gmp.hpp>

namespace pmc {

typedef boost::multiprecision::number<boost::multiprecision::gmp_int> IntegerCount;
typedef boost::multiprecision::number<boost::multiprecision::gmp_float<0> > FloatCount;

}  // namespace pmc
