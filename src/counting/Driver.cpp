#include "counting/Driver.h"

#include <iostream>
#include <sstream>
#include <string>

#include "counting/ProjectedModelCounter.h"

namespace pmc {

template <class T>
void projectedModelCounting(vec<vec<Lit> >& clauses, vec<double>& weightLit, OptionManager& optList,
                            vec<bool>& isProjectedVar) {
    // Never destroyed: the process ends right after the report.
    static ProjectedModelCounter<T>* pmc;
    pmc = new ProjectedModelCounter<T>(clauses, weightLit, optList, isProjectedVar);
    T count = pmc->computeNbModel();
    // The decimal text first: its conversion allocates, and memory that runs
    // out there must not leave a bare "s " behind as if it were a count.
    std::ostringstream text;
    text << std::fixed << count;
    const std::string line = "s " + text.str() + "\n";
    std::cout << line;
    std::cout.flush();
}

template void projectedModelCounting<IntegerCount>(vec<vec<Lit> >&, vec<double>&, OptionManager&, vec<bool>&);
template void projectedModelCounting<FloatCount>(vec<vec<Lit> >&, vec<double>&, OptionManager&, vec<bool>&);

}  // namespace pmc
