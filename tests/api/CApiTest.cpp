// libpmcount's C interface: results as strings, every error as its code
// and message, null handles and unknown options refused without a crash.
#include <gtest/gtest.h>

#include <string>

#include "pmcount/pmcount.h"

namespace {

// Drives one problem through the whole C interface: fill the handles, count once, then read the
// single result back through its accessors, the exact value first and the figures derived from it
// after.
TEST(CApi, CountsAndReportsAsStrings) {
    pmcount_problem* p = pmcount_problem_new(3);
    int c[] = {1, 2};
    ASSERT_EQ(pmcount_add_clause(p, c, 2), PMCOUNT_OK);
    ASSERT_EQ(pmcount_set_weight(p, 1, "0.5"), PMCOUNT_OK);
    // The weights mix the accepted spellings on purpose: a decimal with or without its leading
    // zero, and a fraction.
    ASSERT_EQ(pmcount_set_weight(p, -1, ".5"), PMCOUNT_OK);
    ASSERT_EQ(pmcount_set_weight(p, 2, "1/4"), PMCOUNT_OK);
    ASSERT_EQ(pmcount_set_weight(p, -2, "0.75"), PMCOUNT_OK);
    // Literal -3 gets no weight and so counts as 1, which is where the factor 2 + 1 in the
    // expected count comes from.
    ASSERT_EQ(pmcount_set_weight(p, 3, "2"), PMCOUNT_OK);
    int proj[] = {1, 2, 3};
    ASSERT_EQ(pmcount_set_projection(p, proj, 3), PMCOUNT_OK);
    pmcount_options* o = pmcount_options_new();
    ASSERT_EQ(pmcount_options_set_int(o, "threads", 2), PMCOUNT_OK);
    // The projected counter: a formula that -hidden=AUTO counts within its
    // call budget is not split.
    ASSERT_EQ(pmcount_options_set_text(o, "hidden_search", "SELECTORS"), PMCOUNT_OK);
    ASSERT_EQ(pmcount_options_set_int(o, "precision", 3), PMCOUNT_OK);
    ASSERT_EQ(pmcount_options_set_text(o, "variable_heuristic", "DLCS"), PMCOUNT_OK);
    pmcount_result* r = pmcount_count(p, o);
    ASSERT_EQ(pmcount_result_error(r), PMCOUNT_OK) << pmcount_result_message(r);
    // (0.5*0.25 + 0.5*0.75 + 0.5*0.25) * (2 + 1), as examples/weighted.cnf.
    EXPECT_STREQ(pmcount_result_count(r), "15/8");
    // Precision 3 is the number of significant digits: 15/8 = 1.875 is shown as 1.88.
    EXPECT_STREQ(pmcount_result_scientific(r), "1.88e+00");
    EXPECT_STREQ(pmcount_result_log10_estimate(r), "2.7300127206373764e-01");
    // The projection names all three variables, yet setting one is enough for the type to be
    // "pwmc" rather than "wmc".
    EXPECT_STREQ(pmcount_result_type(r), "pwmc");
    EXPECT_STREQ(pmcount_result_message(r), "");
    bool found = false;
    // Statistics are looked up by name, so the test does not depend on their order. At least 2
    // cubes shows that the count really was split.
    for (size_t i = 0; i < pmcount_result_statistics(r); i++)
        if (std::string(pmcount_result_statistic_name(r, i)) == "cubes") found = pmcount_result_statistic_value(r, i) >= 2;
    EXPECT_TRUE(found);
    // An index past the end gives an empty string, not null, so a caller may compare it directly.
    EXPECT_STREQ(pmcount_result_statistic_name(r, 1000), "");
    pmcount_result_free(r);
    pmcount_options_free(o);
    pmcount_problem_free(p);
}

TEST(CApi, ErrorsAreCodesAndMessages) {
    pmcount_problem* p = pmcount_problem_new(2);
    // The length is passed separately, so the 0 is read as a literal of the clause and not as its
    // terminator.
    int bad[] = {1, 0};
    EXPECT_EQ(pmcount_add_clause(p, bad, 2), PMCOUNT_ERROR_CLAUSE);
    EXPECT_STREQ(pmcount_problem_message(p), "ERROR! literal 0 in a clause (a clause is its non-zero literals).");
    EXPECT_EQ(pmcount_set_weight(p, 1, "x"), PMCOUNT_ERROR_WEIGHT);
    EXPECT_STREQ(pmcount_problem_message(p), "ERROR! weight x of literal 1 is not a number.");
    EXPECT_EQ(pmcount_set_weight(p, 1, nullptr), PMCOUNT_ERROR_ARGUMENT);
    // A call that succeeds empties the message left by the failed one before it. The weight 3
    // stays in force for the counts of 8 below.
    EXPECT_EQ(pmcount_set_weight(p, 1, "3"), PMCOUNT_OK);
    EXPECT_STREQ(pmcount_problem_message(p), "");

    pmcount_options* o = pmcount_options_new();
    EXPECT_EQ(pmcount_options_set_int(o, "thread", 2), PMCOUNT_ERROR_ARGUMENT);
    EXPECT_STREQ(pmcount_options_message(o), "ERROR! unknown option \"thread\".");
    // The setter takes any text for a heuristic; the name is only checked by the count, which is
    // why the error shows up in the result.
    EXPECT_EQ(pmcount_options_set_text(o, "phase_heuristic", "NONE"), PMCOUNT_OK);
    pmcount_result* r = pmcount_count(p, o);
    EXPECT_EQ(pmcount_result_error(r), PMCOUNT_ERROR_PHASE_HEURISTIC);
    EXPECT_STREQ(pmcount_result_message(r), "NONE: this phase heuristic is unknow");
    // A failed count still returns a result to read and free, with an empty count and no
    // statistics.
    EXPECT_STREQ(pmcount_result_count(r), "");
    EXPECT_EQ(pmcount_result_statistics(r), 0u);
    pmcount_result_free(r);

    // A flag set before the count stops it at once.
    EXPECT_EQ(pmcount_options_set_text(o, "phase_heuristic", "TRUE"), PMCOUNT_OK);
    volatile sig_atomic_t stop = 1;
    EXPECT_EQ(pmcount_options_set_stop_flag(o, &stop), PMCOUNT_OK);
    r = pmcount_count(p, o);
    EXPECT_EQ(pmcount_result_error(r), PMCOUNT_ERROR_INTERRUPTED);
    EXPECT_STREQ(pmcount_result_message(r), "Stop requested: no count");
    pmcount_result_free(r);
    // The options keep the address of the flag, not its value, so resetting the variable is enough
    // to count again. The 8 also shows that the refused clause left nothing behind: with literal 1
    // forced, the count would be 3 * 2 = 6.
    stop = 0;
    r = pmcount_count(p, o);
    EXPECT_STREQ(pmcount_result_count(r), "8");  // 3 + 1 for variable 1, 1 + 1 for variable 2
    pmcount_result_free(r);

    // The same with a stop handle, the form for other threads.
    pmcount_stop* handle = pmcount_stop_new();
    // The plain flag is detached first, so only the handle can stop the next count.
    EXPECT_EQ(pmcount_options_set_stop_flag(o, nullptr), PMCOUNT_OK);
    EXPECT_EQ(pmcount_options_set_stop(o, handle), PMCOUNT_OK);
    pmcount_stop_request(handle);
    r = pmcount_count(p, o);
    EXPECT_EQ(pmcount_result_error(r), PMCOUNT_ERROR_INTERRUPTED);
    pmcount_result_free(r);
    pmcount_stop_clear(handle);
    r = pmcount_count(p, o);
    EXPECT_STREQ(pmcount_result_count(r), "8");
    pmcount_result_free(r);
    // The options outlive the handle, so they let go of it before it is freed.
    EXPECT_EQ(pmcount_options_set_stop(o, nullptr), PMCOUNT_OK);
    pmcount_stop_free(handle);

    r = pmcount_count(nullptr, nullptr);
    EXPECT_EQ(pmcount_result_error(r), PMCOUNT_ERROR_ARGUMENT);
    pmcount_result_free(r);
    // A length of 1 leaves just the valid literal 1, so the null problem is the only thing wrong
    // with this call.
    EXPECT_EQ(pmcount_add_clause(nullptr, bad, 1), PMCOUNT_ERROR_ARGUMENT);
    EXPECT_EQ(pmcount_options_set_int(nullptr, "threads", 1), PMCOUNT_ERROR_ARGUMENT);
    pmcount_options_free(o);
    pmcount_problem_free(p);
}

}  // namespace
