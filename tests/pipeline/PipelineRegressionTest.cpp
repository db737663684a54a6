#include <gtest/gtest.h>

#include "../../fuzz/PipelineCheck.h"
#include "common/FuzzReplay.h"

// Reading and counting end to end on every input kept for the pipeline fuzz
// target: the seeds, and each input that once found a fault.
TEST(FuzzRegression, PipelineOnKeptInputs) {
    EXPECT_GT(testutil::replayFuzzInputs("pipeline", pmc_fuzz::checkPipeline), 0);
}
