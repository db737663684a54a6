#pragma once
// White-space separated tokens of a small text file (the weight file).
#include <cstdio>

#include "mtl/Vec.h"

namespace pmc {

class TextTokens {
public:
    explicit TextTokens(const char* fileName) : f(std::fopen(fileName, "r")), lines(1), tokLine(0) {}
    ~TextTokens() {
        if (f != nullptr) std::fclose(f);
    }

    bool isOpen() const { return f != nullptr; }
    // A read error (a directory, an I/O error) rather than a plain end of file.
    bool failed() const { return f != nullptr && std::ferror(f); }

    // Moves to the next token; false at the end of the file.
    bool next() {
        int c;
        do {
            c = std::getc(f);
            if (c == '\n') lines++;
        } while (c != EOF && isBlank(c));
        tok.clear();
        if (c == EOF) return false;
        tokLine = lines;
        while (c != EOF && !isBlank(c)) {
            tok.push((char)c);
            c = std::getc(f);
        }
        if (c == '\n') lines++;
        tok.push('\0');
        return true;
    }
    // The current token, nul-terminated; valid until the next call of next().
    char* token() { return tok; }
    // Its length in bytes: a nul byte inside the token ends the C string
    // early, and must not pass for the end of the token.
    int length() const { return tok.size() - 1; }
    // The line of the current token, from 1.
    int line() const { return tokLine; }

private:
    FILE* f;
    vec<char> tok;
    int lines;    // line of the next byte to read
    int tokLine;  // line of the current token

    static bool isBlank(int c) { return (c >= 9 && c <= 13) || c == 32; }

    TextTokens(const TextTokens&) = delete;
    TextTokens& operator=(const TextTokens&) = delete;
};

}  // namespace pmc
