#pragma once
// The formula file named on pmcount-mcc's command line: opened once, read
// here for its annotations, then handed on to pmcount.
#include <sys/types.h>

#include <memory>
#include <string>

#include "mcc/AnonymousFile.h"

namespace pmc {

class FormulaInput {
public:
    // Opens FILE, "-" meaning standard input. A regular file is read in
    // place. With copyStreams, any other input (a pipe, a FIFO, a terminal,
    // /dev/stdin on a pipe), which cannot be read a second time, is first
    // copied raw, still compressed if it is, into an anonymous file on disk;
    // the copy is then read here and given to pmcount. Throws McError:
    // MCC_EXIT_UNREADABLE when FILE cannot be opened or read, MCC_EXIT_RUN
    // when the copy cannot be made.
    FormulaInput(const std::string& file, bool copyStreams);
    ~FormulaInput();
    FormulaInput(const FormulaInput&) = delete;
    FormulaInput& operator=(const FormulaInput&) = delete;

    // The input in messages: its path, or "standard input".
    const std::string& name() const { return name_; }
    // Where to read the annotations from: positioned at the formula's start.
    int fd() const { return copy_ ? copy_->fd() : fd_; }

    // How pmcount gets the formula once its annotations were read: the file
    // argument (the path, or "-" for its standard input) and the descriptor
    // that must become its standard input (-1: ours, as it is). What was read
    // here is rewound first, so that pmcount reads the formula whole.
    struct ForPmcount {
        std::string argument;
        int stdinFd;
    };
    ForPmcount forPmcount();

private:
    std::string path_, name_;
    int fd_ = -1;
    bool ownFd_ = false;
    off_t start_ = -1;  // a regular file as standard input: where it began
    std::unique_ptr<AnonymousFile> copy_;
};

}  // namespace pmc
