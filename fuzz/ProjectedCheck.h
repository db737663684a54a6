#pragma once
// Checks the projected-variable reader on one input: the first byte gives
// the header's variable count, the rest is the file. The reader must either
// mark the variables the file lists or refuse it with status 14, and agree
// with a direct reading of the format written from the rules users see
// (docs/input-formats.md): lines of comma-separated pieces, each a variable number of the
// header between optional blanks, a comma at the end of a line allowed.
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "Check.h"
#include "MemoryFile.h"
#include "Rejection.h"
#include "io/ProjectedVariables.h"

namespace pmc_fuzz {

struct ProjectedOutcome {
    int status = 0;
    std::vector<bool> projected;
    bool operator==(const ProjectedOutcome& o) const {
        if (status != 0 || o.status != 0) return status == o.status;
        return projected == o.projected;
    }
};

inline ProjectedOutcome referenceProjected(const std::string& text, int nbVar) {
    ProjectedOutcome r;
    r.projected.assign(nbVar, false);
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    for (const std::string& line : lines) {
        std::vector<std::string> pieces;
        size_t b = 0;
        for (;;) {
            size_t comma = line.find(',', b);
            pieces.push_back(line.substr(b, comma == std::string::npos ? std::string::npos : comma - b));
            if (comma == std::string::npos) break;
            b = comma + 1;
        }
        for (size_t i = 0; i < pieces.size(); i++) {
            const std::string& p = pieces[i];
            size_t k = 0;
            while (k < p.size() && blank(p[k])) k++;
            if (k == p.size() && i + 1 == pieces.size() && pieces.size() > 1) continue;  // comma ending the line
            r.status = 14;
            bool neg = false;
            if (k < p.size() && (p[k] == '+' || p[k] == '-')) neg = p[k++] == '-';
            if (k == p.size() || p[k] < '0' || p[k] > '9') return r;
            long long v = 0;
            for (; k < p.size() && p[k] >= '0' && p[k] <= '9'; k++) {
                v = v * 10 + (p[k] - '0');
                if (v > INT_MAX) return r;
            }
            while (k < p.size() && blank(p[k])) k++;
            if (k != p.size()) return r;
            if (neg || v == 0 || v > nbVar) return r;
            r.status = 0;
            r.projected[v - 1] = true;
        }
    }
    return r;
}

inline void checkProjected(const uint8_t* data, size_t size) {
    if (size == 0) return;
    int nbVar = data[0] % 20;
    std::string text((const char*)data + 1, size - 1);
    MemoryFile file(text);
    ProjectedOutcome program;
    pmc::vec<bool> p;
    program.status = runReader([&] { pmc::parseProjectedVariable(file.path(), nbVar, p); });
    FUZZ_CHECK(p.size() == nbVar, "%d flags for %d variables", p.size(), nbVar);
    for (int i = 0; i < p.size(); i++) program.projected.push_back(p[i]);
    ProjectedOutcome reference = referenceProjected(text, nbVar);
    FUZZ_CHECK(program == reference, "projection reader status %d, expected %d (or other flags)", program.status,
               reference.status);
}

}  // namespace pmc_fuzz
