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

// Weight of both values of a variable whose literals weigh pos and neg,
// added in the count type: exactly for integers, and for floats with the
// count's precision rather than a double's, so that a count depends only on
// the weights as read and the precision, not on which variables happen to
// be free (which -pre changes).
template <class T>
T variableWeight(double pos, double neg) {
    return weightToCount<T>(pos) + weightToCount<T>(neg);
}

// Collects factors, then multiplies them into a count at once. Integers
// multiply exactly in any order: the factors 2 become one shift, 1s are
// skipped, the others are multiplied pairwise, level by level. Floats round
// at every product: they are multiplied in the order given.
template <class T>
class WeightProduct {
public:
    void add(const T& w) {
        if (std::is_same<T, IntegerCount>::value && w == 2) twos++;
        else if (w != 1) factors.push_back(w);
    }

    void multiplyInto(T& acc) {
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
        }
    }

private:
    std::vector<T> factors;
    unsigned long twos = 0;  // integers only
};

// acc *= the weight of both values of each variable whose literal weights
// are the pairs (positive, negative) of pairs.
template <class T>
void multiplyVariableWeights(T& acc, const vec<double>& pairs) {
    WeightProduct<T> product;
    for (int i = 0; i + 1 < pairs.size(); i += 2) product.add(variableWeight<T>(pairs[i], pairs[i + 1]));
    product.multiplyInto(acc);
}

}  // namespace pmc
