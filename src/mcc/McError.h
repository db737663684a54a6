#pragma once
// Failure of pmcount-mcc: a one-line message for standard error and the exit
// status that tells the caller what kind of failure it was.
#include <stdexcept>
#include <string>

namespace pmc {

// Exit statuses of pmcount-mcc itself. They are chosen apart from those of
// pmcount, whose own status is passed through unchanged when it runs.
enum McExitStatus {
    MCC_EXIT_BAD_INPUT = 40,   // bad competition annotation, bad or missing header
    MCC_EXIT_RUN = 41,         // side files, input copy or output cannot be written, pmcount cannot be started
    MCC_EXIT_UNREADABLE = 42,  // input file missing, not openable or not decompressible
    MCC_EXIT_USAGE = 43        // bad command line of pmcount-mcc
};

class McError : public std::runtime_error {
public:
    McError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

}  // namespace pmc
