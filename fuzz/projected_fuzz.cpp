// libFuzzer target: the projected-variable reader.
#include "ProjectedCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pmc_fuzz::checkProjected(data, size);
    return 0;
}
