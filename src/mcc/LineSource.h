#pragma once
// Line-by-line reading of a plain or gzip-compressed text file through zlib's
// gz interface, which detects the compression by itself.
#include <zlib.h>

#include <string>
#include <vector>

namespace pmc {

class LineSource {
public:
    // Throws McError (unreadable input) when the file cannot be opened.
    explicit LineSource(const std::string& path);
    ~LineSource();
    LineSource(const LineSource&) = delete;
    LineSource& operator=(const LineSource&) = delete;

    // Reads the next line without its line end (a "\r" before it is kept; the
    // tokenizer treats it as blank). Returns false at the end of the file.
    // Throws McError when the data cannot be read or decompressed.
    bool next(std::string& line);
    long lineNumber() const { return lineNumber_; }

private:
    bool fill();

    std::string path_;
    gzFile in_;
    std::vector<char> buf_;
    size_t pos_ = 0, size_ = 0;
    bool eof_ = false;
    long lineNumber_ = 0;
};

}  // namespace pmc
