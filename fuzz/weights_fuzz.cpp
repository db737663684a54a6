// libFuzzer target: the weight reader.
#include "WeightsCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pmc_fuzz::checkWeights(data, size);
    return 0;
}
