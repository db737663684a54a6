#include "io/InputRejection.h"

#include <cstdlib>

namespace pmc {

static RejectionHandler rejectionHandler = nullptr;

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
