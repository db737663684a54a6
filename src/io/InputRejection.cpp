#include "io/InputRejection.h"

#include <cstdlib>

namespace pmc {

// Per thread: a test or fuzz target that reads on several threads installs
// its handler on each, and never changes another thread's.
static thread_local RejectionHandler rejectionHandler = nullptr;

RejectionHandler setRejectionHandler(RejectionHandler handler) {
    RejectionHandler previous = rejectionHandler;
    rejectionHandler = handler;
    return previous;
}

void rejectInput(int status) {
    if (rejectionHandler != nullptr) rejectionHandler(status);
    // A handler that returns would let the reader go on with input it has
    // refused: end the process all the same.
    std::exit(status);
}

}  // namespace pmc
