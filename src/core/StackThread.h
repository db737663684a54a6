#pragma once
// Threads with a stack sized for the counters. The counters recurse once
// per decision level, so their stack grows with the number of variables
// (about 600 bytes a level in the Release build): the 8 MB that the main
// thread and std::thread get overflowed at some 13,000 levels, and a count
// of one clause of 40,000 literals died by SIGSEGV.
#include <cstddef>
#include <functional>

#include <pthread.h>

namespace pmc {

// Stack bytes for counting a formula over nbVars variables.
size_t countingStackBytes(int nbVars);

// A thread running f on a stack of at least `bytes` (the default stack
// when that is enough), joined by join() (or the destructor). When the
// system refuses a stack that large (an address space limit), f gets the
// default stack instead.
class StackThread {
public:
    StackThread(size_t bytes, std::function<void()> f);
    ~StackThread() { join(); }
    StackThread(const StackThread&) = delete;
    StackThread& operator=(const StackThread&) = delete;
    void join();

private:
    static void* start(void* self);
    std::function<void()> body;
    pthread_t thread;
    bool joinable = false;
};

// Runs f on a stack of at least `bytes`: here when the calling thread's
// stack is that large, else on a thread of its own, waited for; what f
// throws is thrown again here. Without such a thread, f runs here.
void runOnStack(size_t bytes, const std::function<void()>& f);

}  // namespace pmc
