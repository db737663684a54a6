#pragma once
// Word-by-word reading of a plain or gzip-compressed text, line by line,
// through zlib's gz interface, which detects the compression by itself. Only
// the words asked for are stored: the rest of a line is skipped as a stream,
// so a line of any length costs no more memory than a short one.
#include <zlib.h>

#include <string>
#include <vector>

namespace pmc {

class LineSource {
public:
    // Reads a duplicate of FD from its current offset (FD itself stays open,
    // and its offset moves with the reading). NAME stands for the input in
    // messages. Throws McError (unreadable input) when FD cannot be read.
    LineSource(int fd, const std::string& name);
    ~LineSource();
    LineSource(const LineSource&) = delete;
    LineSource& operator=(const LineSource&) = delete;

    // Moves to the start of the next line, skipping what is left of the
    // current one. Returns false at the end of the input.
    bool nextLine();
    // Reads the next word of the current line into WORD: bytes up to a blank
    // (space, tab, \r, \v, \f) or the line end. Returns false, WORD empty,
    // when the line has no more words. A word longer than MAX_LENGTH comes
    // back cut to MAX_LENGTH + 1 bytes, the rest of it skipped: it then
    // differs from every word of at most MAX_LENGTH bytes.
    bool nextWord(std::string& word, size_t maxLength = std::string::npos);

    long lineNumber() const { return lineNumber_; }
    const std::string& name() const { return name_; }

private:
    // Refills the buffer; false at the end of the input. Throws McError when
    // the data cannot be read or decompressed.
    bool fill();
    [[noreturn]] void readError();

    std::string name_;
    std::string gzName_;  // the name zlib puts before its own messages
    gzFile in_ = nullptr;
    std::vector<char> buf_;
    size_t pos_ = 0, size_ = 0;
    bool eof_ = false;
    bool inLine_ = false;
    long lineNumber_ = 0;
};

}  // namespace pmc
