// The library counts on a stack deep enough for its recursion (one level
// per decision) whatever the stack of the calling thread: a clause of
// 3,000 literals counted from a thread of 1 MB stack, which the counter's
// recursion overflowed when it ran on the caller's stack.
#include <gtest/gtest.h>
#include <pthread.h>

#include <vector>

#include "pmcount/pmcount.hpp"

namespace {

struct Job {
    mpq_class count;
    bool failed = false;
};

void* countLongClause(void* arg) {
    Job* job = static_cast<Job*>(arg);
    std::vector<int> clause;
    for (int v = 1; v <= 3000; v++) clause.push_back(v);
    pmcount::Problem p;
    p.addClause(clause);
    pmcount::Options o;
    o.preprocessing = false;
    o.partitioning = false;
    try {
        job->count = pmcount::count(p, o).count;
    } catch (const pmcount::Error&) {
        job->failed = true;
    }
    return nullptr;
}

}  // namespace

TEST(DeepRecursion, ACountFromASmallStackThread) {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 1 << 20), 0);
    Job job;
    pthread_t t;
    ASSERT_EQ(pthread_create(&t, &attr, countLongClause, &job), 0);
    pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
    mpz_class expected = (mpz_class(1) << 3000) - 1;
    EXPECT_FALSE(job.failed);
    EXPECT_EQ(job.count, mpq_class(expected));
}
