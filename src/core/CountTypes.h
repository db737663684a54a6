#pragma once
// The two count types: exact integers, and binary floats whose precision is
// a process-wide default (set once from the "precision" option). In the
// Boost of Debian (1.74) that default is a plain static of gmp_float<0>, not
// a thread-local one: it is set once before any count starts and only read
// after that, so counts run side by side on threads all count at that one
// precision (the cubes of a split do).
#include <boost/multiprecision/gmp.hpp>

namespace pmc {

typedef boost::multiprecision::number<boost::multiprecision::gmp_int> IntegerCount;
typedef boost::multiprecision::number<boost::multiprecision::gmp_float<0> > FloatCount;

}  // namespace pmc
