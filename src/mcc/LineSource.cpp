/*
 * Hands out words straight from a decompressed buffer that is refilled as it runs empty. The
 * caller alternates nextLine() with any number of nextWord() calls; both advance the same
 * position, and nextWord() stops in front of the newline, so only nextLine() moves past it.
 */
#include "mcc/LineSource.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "mcc/McError.h"

namespace pmc {

namespace {

const size_t kChunk = 1 << 18;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

LineSource::LineSource(int fd, const std::string& name) : name_(name), buf_(kChunk) {
    // gzclose closes the descriptor it was given, so zlib gets a duplicate and the caller keeps
    // its own.
    int own = dup(fd);
    if (own < 0) throw McError(MCC_EXIT_UNREADABLE, name + ": " + std::strerror(errno));
    gzName_ = "<fd:" + std::to_string(own) + ">: ";
    in_ = gzdopen(own, "rb");
    if (in_ == nullptr) {
        close(own);
        throw McError(MCC_EXIT_UNREADABLE, name + ": cannot read (out of memory)");
    }
}

LineSource::~LineSource() { gzclose(in_); }

void LineSource::readError() {
    int code = 0;
    const char* msg = gzerror(in_, &code);
    std::string why = code == Z_ERRNO ? std::strerror(errno) : msg != nullptr ? msg : "unknown";
    // zlib's messages start with its own name for the input.
    if (why.compare(0, gzName_.size(), gzName_) == 0) why.erase(0, gzName_.size());
    throw McError(MCC_EXIT_UNREADABLE, name_ + ": read error: " + why);
}

bool LineSource::fill() {
    if (eof_) return false;
    int got = gzread(in_, buf_.data(), static_cast<unsigned>(buf_.size()));
    if (got < 0) readError();
    if (got == 0) {
        // A truncated gzip stream reads as a short file; zlib flags it here.
        int code = 0;
        // gzread returns 0 both at a proper end and at a cut stream; only the error code tells
        // them apart.
        gzerror(in_, &code);
        if (code != Z_OK && code != Z_STREAM_END) readError();
        eof_ = true;
        return false;
    }
    pos_ = 0;
    size_ = static_cast<size_t>(got);
    return true;
}

bool LineSource::nextLine() {
    while (inLine_) {
        // Input that ends without a newline leaves the loop here, and the check below then returns
        // false.
        if (pos_ == size_ && !fill()) break;
        const char* start = buf_.data() + pos_;
        const void* nl = std::memchr(start, '\n', size_ - pos_);
        if (nl != nullptr) {
            pos_ += static_cast<const char*>(nl) - start + 1;
            inLine_ = false;
        } else {
            pos_ = size_;
        }
    }
    inLine_ = false;
    // A line exists only if at least one byte follows, so a final newline does not open another,
    // empty line.
    if (pos_ == size_ && !fill()) return false;
    inLine_ = true;
    lineNumber_++;
    return true;
}

bool LineSource::nextWord(std::string& word, size_t maxLength) {
    word.clear();
    if (!inLine_) return false;
    for (;;) {
        if (pos_ == size_ && !fill()) return false;
        char c = buf_[pos_];
        if (c == '\n') return false;
        if (!isBlank(c)) break;
        pos_++;
    }
    // One extra byte marks an overlong word: with a limit of 3, "cnfxyz" comes back as "cnfx". The
    // no-limit value is kept as it is, since adding 1 would wrap it to 0.
    size_t keep = maxLength == std::string::npos ? maxLength : maxLength + 1;
    for (;;) {
        size_t end = pos_;
        while (end < size_ && buf_[end] != '\n' && !isBlank(buf_[end])) end++;
        // Once the word is full, room is 0: nothing more is stored, but the position still moves
        // to the word's end.
        size_t room = keep - word.size();
        word.append(buf_.data() + pos_, std::min(end - pos_, room));
        pos_ = end;
        // A word may straddle two buffers, so it goes on after a refill; the end of the input also
        // ends it.
        if (pos_ < size_ || !fill()) return true;
    }
}

}  // namespace pmc
