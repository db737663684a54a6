#pragma once
// Products of many variable weights. A long list multiplied one factor at a
// time costs a time quadratic in its length for integers (a million free
// variables: seconds of big-number multiplication); built as a balanced
// tree, with the factors 2 as one shift, it costs a few multiplications of
// the final size.
#include <cmath>
#include <type_traits>
#include <vector>

#include "core/CountTypes.h"
#include "counting/WeightConversion.h"
#include "mtl/Vec.h"

namespace pmc {

// Weight of both values of a variable whose literals weigh pos and neg.
// Integers add exactly; floats keep the double sum, and add in the count
// type only where that sum overflows.
template <class T>
T variableWeight(double pos, double neg) {
    if (std::is_same<T, IntegerCount>::value || !std::isfinite(pos + neg))
        return weightToCount<T>(pos) + weightToCount<T>(neg);
    return weightToCount<T>(pos + neg);
}

// acc *= the product of factors, times 2^twos. Integers multiply exactly in
// any order, so the factors are multiplied pairwise, level by level;
// factors is used as scratch. Floats round at every product: they are
// multiplied in the order given.
template <class T>
void multiplyAll(T& acc, std::vector<T>& factors, unsigned long twos) {
    if constexpr (std::is_same<T, IntegerCount>::value) {
        while (factors.size() > 1) {
            size_t n = factors.size(), half = n / 2;
            for (size_t i = 0; i < half; i++) factors[i] = factors[2 * i] * factors[2 * i + 1];
            if (n % 2 == 1) factors[half].swap(factors[n - 1]);
            factors.resize(half + n % 2);
        }
        if (!factors.empty()) acc *= factors[0];
        if (twos > 0) acc <<= twos;
    } else {
        for (const T& f : factors) acc *= f;
        for (unsigned long i = 0; i < twos; i++) acc *= 2;
    }
}

// acc *= the weight of both values of each variable whose literal weights
// are the pairs (positive, negative) of pairs.
template <class T>
void multiplyVariableWeights(T& acc, const vec<double>& pairs) {
    std::vector<T> factors;
    unsigned long twos = 0;
    for (int i = 0; i + 1 < pairs.size(); i += 2) {
        T w = variableWeight<T>(pairs[i], pairs[i + 1]);
        if (w == 2) twos++;
        else if (w != 1) factors.push_back(w);
    }
    multiplyAll(acc, factors, twos);
}

}  // namespace pmc
