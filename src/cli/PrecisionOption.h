#pragma once
// The "precision" option: decimal digits of the float count type. The parser
// accepts the whole 32-bit range, but the float library cannot honour zero,
// negative or huge precisions, so the value is checked once before counting.
#include <cstring>

#include "options/Options.h"

namespace pmc {

class PrecisionOption : public IntOption {
public:
    enum { min_digits = 1, max_digits = 100000 };

    PrecisionOption(const char* n, const char* d, const char* c, int32_t def) : IntOption(n, d, c, def), text(nullptr) {}

    bool parse(const char* str) override {
        if (!IntOption::parse(str)) return false;
        text = str + 1 + std::strlen(name) + 1;  // after "-<name>="
        return true;
    }

    // Ends the process with status 1 when the value is out of bounds, with
    // the messages of the option parser.
    void check() const;

private:
    const char* text;  // value text of the last accepted argument; null for the default
};

}  // namespace pmc
