/*
 * Each option object converts implicitly to its current value, so code reads it like a plain bool,
 * number or string. parseOptions calls parse on the options until one returns true. A false return
 * means the argument is not this option's, whereas a malformed or out-of-range number ends the
 * process. The registry keeps bare pointers, so an option must be constructed before parsing and
 * outlive every later parse or help listing.
 */
#pragma once
// Self-registering command-line options. Every option object adds itself to
// a process-wide registry when constructed; parseOptions offers each argument
// to the registered options in turn and printUsageAndExit lists them.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mtl/Vec.h"

namespace pmc {

// Accepted arguments are dropped by shifting the rest down in argv and reducing argc; argv[0]
// stays. With an int option n, `prog -n=3 a.cnf` goes from argc 3 to 2. strict makes an unknown
// flag end the process instead of staying in argv.
void parseOptions(int& argc, char** argv, bool strict = false);
void printUsageAndExit(int argc, char** argv, bool verbose = false);
void setUsageHelp(const char* str);
void setHelpPrefixStr(const char* str);

class Option {
protected:
    const char* name;
    const char* description;
    const char* category;
    const char* type_name;

    static vec<Option*>& getOptionList() {
        // Built on first use, so options at namespace scope in different source files can register
        // in whatever order they are initialized.
        static vec<Option*> options;
        return options;
    }
    static const char*& getUsageString() {
        static const char* usage_str = nullptr;
        return usage_str;
    }
    static const char*& getHelpPrefixString() {
        static const char* help_prefix_str = "";
        return help_prefix_str;
    }

    // Help order: by category, then by type name.
    struct OptionLt {
        bool operator()(const Option* x, const Option* y) {
            int test1 = std::strcmp(x->category, y->category);
            return test1 < 0 || (test1 == 0 && std::strcmp(x->type_name, y->type_name) < 0);
        }
    };

    Option(const char* name_, const char* desc_, const char* cate_, const char* type_)
        : name(name_), description(desc_), category(cate_), type_name(type_) {
        getOptionList().push(this);
    }

public:
    virtual ~Option() {}
    virtual bool parse(const char* str) = 0;
    // Bool and number options print their current value as the default: `-n=7 --help` shows 7,
    // because earlier arguments are already parsed.
    virtual void help(bool verbose = false) = 0;

    const char* getName() const { return name; }

    friend void parseOptions(int& argc, char** argv, bool strict);
    friend void printUsageAndExit(int argc, char** argv, bool verbose);
    friend void setUsageHelp(const char* str);
    friend void setHelpPrefixStr(const char* str);
};

// Both bounds are accepted values. Only parse checks them; a default or an assignment is stored as
// it is.
struct IntRange {
    int32_t begin;
    int32_t end;
    IntRange(int32_t b, int32_t e) : begin(b), end(e) {}
};

// With (0, false, 1, true), parse accepts 1 and rejects 0.
struct DoubleRange {
    double begin;
    double end;
    bool begin_inclusive;
    bool end_inclusive;
    DoubleRange(double b, bool binc, double e, bool einc)
        : begin(b), end(e), begin_inclusive(binc), end_inclusive(einc) {}
};

class BoolOption : public Option {
    bool value;

public:
    BoolOption(const char* n, const char* d, const char* c, bool v) : Option(n, d, c, "<bool>"), value(v) {}

    operator bool() const { return value; }
    BoolOption& operator=(bool b) {
        value = b;
        return *this;
    }

    bool parse(const char* str) override;
    void help(bool verbose = false) override;
};

class IntOption : public Option {
    IntRange range;
    int32_t value;

public:
    IntOption(const char* n, const char* d, const char* c, int32_t def,
              IntRange r = IntRange(INT32_MIN, INT32_MAX))
        : Option(n, d, c, "<int32>"), range(r), value(def) {}

    operator int32_t() const { return value; }
    IntOption& operator=(int32_t x) {
        value = x;
        return *this;
    }

    bool parse(const char* str) override;
    void help(bool verbose = false) override;
};

class DoubleOption : public Option {
    DoubleRange range;
    double value;

public:
    DoubleOption(const char* n, const char* d, const char* c, double def,
                 DoubleRange r = DoubleRange(-HUGE_VAL, false, HUGE_VAL, false))
        : Option(n, d, c, "<double>"), range(r), value(def) {}

    operator double() const { return value; }
    DoubleOption& operator=(double x) {
        value = x;
        return *this;
    }

    bool parse(const char* str) override;
    void help(bool verbose = false) override;
};

class StringOption : public Option {
    // After parse this points into the argv text, not to a copy. A null default tells an option
    // never given from `-name=`, which yields an empty text.
    const char* value;

public:
    StringOption(const char* n, const char* d, const char* c, const char* def = nullptr)
        : Option(n, d, c, "<string>"), value(def) {}

    operator const char*() const { return value; }
    StringOption& operator=(const char* x) {
        value = x;
        return *this;
    }

    bool parse(const char* str) override;
    void help(bool verbose = false) override;
};

}  // namespace pmc
