// libFuzzer target: the DIMACS reader.
#include "DimacsCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pmc_fuzz::checkDimacs(data, size);
    return 0;
}
