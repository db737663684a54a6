#include "mcc/LineSource.h"

#include <cerrno>
#include <cstring>

#include "mcc/McError.h"

namespace pmc {

namespace {
const size_t kChunk = 1 << 20;
}

LineSource::LineSource(const std::string& path) : path_(path), buf_(kChunk) {
    errno = 0;
    in_ = gzopen(path.c_str(), "rb");
    if (in_ == nullptr) {
        std::string why = errno != 0 ? std::strerror(errno) : "cannot open";
        throw McError(MCC_EXIT_UNREADABLE, path + ": " + why);
    }
}

LineSource::~LineSource() { gzclose(in_); }

bool LineSource::fill() {
    if (eof_) return false;
    int got = gzread(in_, buf_.data(), static_cast<unsigned>(buf_.size()));
    if (got < 0) {
        int code = 0;
        const char* msg = gzerror(in_, &code);
        throw McError(MCC_EXIT_UNREADABLE, path_ + ": read error: " + (msg ? msg : "unknown"));
    }
    if (got == 0) {
        // A truncated gzip stream reads as a short file; zlib flags it here.
        int code = 0;
        const char* msg = gzerror(in_, &code);
        if (code != Z_OK && code != Z_STREAM_END)
            throw McError(MCC_EXIT_UNREADABLE, path_ + ": read error: " + (msg ? msg : "unknown"));
        eof_ = true;
        return false;
    }
    pos_ = 0;
    size_ = static_cast<size_t>(got);
    return true;
}

bool LineSource::next(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
        if (pos_ >= size_ && !fill()) break;
        any = true;
        const char* start = buf_.data() + pos_;
        const void* nl = std::memchr(start, '\n', size_ - pos_);
        if (nl != nullptr) {
            size_t len = static_cast<const char*>(nl) - start;
            line.append(start, len);
            pos_ += len + 1;
            lineNumber_++;
            return true;
        }
        line.append(start, size_ - pos_);
        pos_ = size_;
    }
    if (!any) return false;
    lineNumber_++;  // last line without a line end
    return true;
}

}  // namespace pmc
