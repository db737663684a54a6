#include <gtest/gtest.h>

#include "../../fuzz/DimacsCheck.h"
#include "../../fuzz/ProjectedCheck.h"
#include "../../fuzz/WeightsCheck.h"
#include "common/FuzzReplay.h"

// The readers' fuzz checks on every kept input: the seeds, and each input
// that once found a fault (tests/data/fuzz/TARGET/).
TEST(FuzzRegression, ReadersOnKeptInputs) {
    EXPECT_GT(testutil::replayFuzzInputs("dimacs", pmc_fuzz::checkDimacs), 0);
    EXPECT_GT(testutil::replayFuzzInputs("weights", pmc_fuzz::checkWeights), 0);
    EXPECT_GT(testutil::replayFuzzInputs("projected", pmc_fuzz::checkProjected), 0);
}
