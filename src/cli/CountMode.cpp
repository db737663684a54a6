#include "cli/CountMode.h"

#include <cmath>
#include <cstdio>

namespace pmc {

bool integralWeights(const vec<double>& weightLit) {
    for (int i = 0; i < weightLit.size(); i++)
        if (!(std::trunc(weightLit[i]) == weightLit[i])) return false;
    return true;
}

void printModeLine(bool integerMode) { std::printf("c %s mode \n", integerMode ? "Integer" : "Float"); }

}  // namespace pmc
