#pragma once
// Runs a reader so that a rejected input unwinds back to the caller with its
// exit status instead of ending the process.
#include "Silence.h"
#include "io/InputRejection.h"

namespace pmc_fuzz {

struct Rejected {
    int status;
};

[[noreturn]] inline void throwRejection(int status) { throw Rejected{status}; }

// Calls fn() with rejections turned into a return value: 0 when fn returned,
// the exit status the reader chose otherwise. What fn prints is discarded.
template <class F>
int runReader(F fn) {
    struct Restore {
        pmc::RejectionHandler previous;
        ~Restore() { pmc::setRejectionHandler(previous); }
    } restore{pmc::setRejectionHandler(throwRejection)};
    Silence quiet;
    try {
        fn();
    } catch (const Rejected& r) {
        return r.status;
    }
    return 0;
}

}  // namespace pmc_fuzz
