// libFuzzer target: reading and counting small formulas end to end.
#include "PipelineCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pmc_fuzz::checkPipeline(data, size);
    return 0;
}
