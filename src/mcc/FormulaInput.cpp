/*
 * Opens the formula and decides whether it can be read twice: a regular file can, while a stream
 * is copied first if the caller asks. The constructor settles this once, and forPmcount() later
 * relies on which of copy_, path_ and start_ it set. Call forPmcount() after the annotations are
 * read, since it moves the offset back.
 */
#include "mcc/FormulaInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "mcc/McError.h"

namespace pmc {

namespace {

// Copies everything FD still holds into a new anonymous file, rewound.
std::unique_ptr<AnonymousFile> copyStream(int fd, const std::string& name) {
    auto copy = std::make_unique<AnonymousFile>(AnonymousFile::onDisk());
    std::vector<char> buf(1 << 18);
    for (;;) {
        ssize_t n = read(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw McError(MCC_EXIT_UNREADABLE, name + ": read error: " + std::strerror(errno));
        if (n == 0) break;
        copy->write(buf.data(), static_cast<size_t>(n));
    }
    copy->rewind();
    return copy;
}

}  // namespace

FormulaInput::FormulaInput(const std::string& file, bool copyStreams) : path_(file) {
    if (file == "-") {
        name_ = "standard input";
        fd_ = STDIN_FILENO;
    } else {
        name_ = file;
        fd_ = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) throw McError(MCC_EXIT_UNREADABLE, name_ + ": " + std::strerror(errno));
        ownFd_ = true;
    }
    struct stat st;
    if (fstat(fd_, &st) != 0) throw McError(MCC_EXIT_UNREADABLE, name_ + ": " + std::strerror(errno));
    // Opening a directory for reading succeeds, so it has to be refused here.
    if (S_ISDIR(st.st_mode)) throw McError(MCC_EXIT_UNREADABLE, name_ + ": " + std::strerror(EISDIR));
    if (S_ISREG(st.st_mode)) {
        // A named file needs no start offset, because pmcount gets the path and opens it itself.
        if (file != "-") return;
        // Standard input may have been read in part already: pmcount starts
        // where we start.
        start_ = lseek(fd_, 0, SEEK_CUR);
        if (start_ >= 0) return;
    }
    if (copyStreams) copy_ = copyStream(fd_, name_);
}

FormulaInput::~FormulaInput() {
    // Standard input is not owned here and stays open; copy_ closes its own descriptor.
    if (ownFd_) close(fd_);
}

FormulaInput::ForPmcount FormulaInput::forPmcount() {
    if (copy_) {
        // Reading through a duplicate descriptor moves this offset too, so the copy is set back to
        // 0 before it is handed on.
        copy_->rewind();
        return {"-", copy_->fd()};
    }
    if (path_ != "-") return {path_, -1};
    if (start_ >= 0 && lseek(fd_, start_, SEEK_SET) != start_)
        throw McError(MCC_EXIT_RUN, "cannot rewind standard input: " + std::string(std::strerror(errno)));
    return {"-", -1};
}

}  // namespace pmc
