#include "options/Options.h"

#include <algorithm>

#include "mtl/Sort.h"

namespace pmc {

// Advances str past prefix when str starts with it.
static bool match(const char*& str, const char* prefix) {
    size_t i = 0;
    for (; prefix[i] != '\0'; i++)
        if (str[i] != prefix[i]) return false;
    str += i;
    return true;
}

// Past any white space at s.
static const char* skipBlanks(const char* s) {
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) s++;
    return s;
}

[[noreturn]] static void valueError(const char* text, const char* name, bool tooLarge) {
    std::fprintf(stderr, "ERROR! value <%s> is too %s for option \"%s\".\n", text, tooLarge ? "large" : "small", name);
    std::exit(1);
}

// A value without any number in it (a word, an empty text, NaN): reading it
// as 0 could pass the range check and set a value the user never wrote.
[[noreturn]] static void notANumber(const char* text, const char* name) {
    std::fprintf(stderr, "ERROR! value <%s> is not a number for option \"%s\".\n", text, name);
    std::exit(1);
}

bool BoolOption::parse(const char* str) {
    const char* span = str;
    if (match(span, "-")) {
        bool b = !match(span, "no-");
        if (std::strcmp(span, name) == 0) {
            value = b;
            return true;
        }
    }
    return false;
}

void BoolOption::help(bool verbose) {
    std::fprintf(stderr, "  -%s, -no-%s", name, name);
    long pad = 32 - 2 * (long)std::strlen(name);  // names past 16 characters get no padding
    for (long i = 0; i < pad; i++) std::fprintf(stderr, " ");
    std::fprintf(stderr, " ");
    std::fprintf(stderr, "(default: %s)\n", value ? "on" : "off");
    if (verbose) {
        std::fprintf(stderr, "\n        %s\n", description);
        std::fprintf(stderr, "\n");
    }
}

// Base-10 integer with leading white space and an optional sign. False when
// the text is not one number: no digit, or anything but white space after
// the digits (`5x` is a typo, not 5). A magnitude beyond 32 bits saturates,
// so the range check reports it instead of a wrapped value being used.
static bool parseInt32(const char* s, int64_t& value) {
    s = skipBlanks(s);
    bool neg = false;
    if (*s == '+' || *s == '-') neg = *s++ == '-';
    if (*s < '0' || *s > '9') return false;
    int64_t v = 0;
    for (; *s >= '0' && *s <= '9'; s++) v = std::min<int64_t>(v * 10 + (*s - '0'), int64_t(1) << 40);
    s = skipBlanks(s);
    if (*s != '\0') return false;
    value = neg ? -v : v;
    return true;
}

bool IntOption::parse(const char* str) {
    const char* span = str;
    if (!match(span, "-") || !match(span, name) || !match(span, "=")) return false;
    int64_t tmp;
    if (!parseInt32(span, tmp)) notANumber(span, name);
    if (tmp > range.end) valueError(span, name, true);
    if (tmp < range.begin) valueError(span, name, false);
    value = (int32_t)tmp;
    return true;
}

void IntOption::help(bool verbose) {
    std::fprintf(stderr, "  -%-12s = %-8s [", name, type_name);
    if (range.begin == INT32_MIN) std::fprintf(stderr, "imin");
    else std::fprintf(stderr, "%4d", range.begin);
    std::fprintf(stderr, " .. ");
    if (range.end == INT32_MAX) std::fprintf(stderr, "imax");
    else std::fprintf(stderr, "%4d", range.end);
    std::fprintf(stderr, "] (default: %d)\n", value);
    if (verbose) {
        std::fprintf(stderr, "\n        %s\n", description);
        std::fprintf(stderr, "\n");
    }
}

bool DoubleOption::parse(const char* str) {
    const char* span = str;
    if (!match(span, "-") || !match(span, name) || !match(span, "=")) return false;
    char* end;
    double tmp = std::strtod(span, &end);
    // NaN compares false with both bounds and would pass the range check.
    if (end == span || *skipBlanks(end) != '\0' || std::isnan(tmp)) notANumber(span, name);
    if (tmp >= range.end && (!range.end_inclusive || tmp != range.end)) valueError(span, name, true);
    if (tmp <= range.begin && (!range.begin_inclusive || tmp != range.begin)) valueError(span, name, false);
    value = tmp;
    return true;
}

void DoubleOption::help(bool verbose) {
    std::fprintf(stderr, "  -%-12s = %-8s %c%4.2g .. %4.2g%c (default: %g)\n", name, type_name,
                 range.begin_inclusive ? '[' : '(', range.begin, range.end, range.end_inclusive ? ']' : ')', value);
    if (verbose) {
        std::fprintf(stderr, "\n        %s\n", description);
        std::fprintf(stderr, "\n");
    }
}

bool StringOption::parse(const char* str) {
    const char* span = str;
    if (!match(span, "-") || !match(span, name) || !match(span, "=")) return false;
    value = span;
    return true;
}

void StringOption::help(bool verbose) {
    std::fprintf(stderr, "  -%-10s = %8s\n", name, type_name);
    if (verbose) {
        std::fprintf(stderr, "\n        %s\n", description);
        std::fprintf(stderr, "\n");
    }
}

void setUsageHelp(const char* str) { Option::getUsageString() = str; }
void setHelpPrefixStr(const char* str) { Option::getHelpPrefixString() = str; }

void parseOptions(int& argc, char** argv, bool strict) {
    int i, j;
    for (i = j = 1; i < argc; i++) {
        const char* str = argv[i];
        if (match(str, "--") && match(str, Option::getHelpPrefixString()) && match(str, "help")) {
            if (*str == '\0') printUsageAndExit(argc, argv);
            else if (match(str, "-verb")) printUsageAndExit(argc, argv, true);
            // any other "--help..." argument is dropped silently
        } else {
            bool parsed_ok = false;
            vec<Option*>& options = Option::getOptionList();
            for (int k = 0; !parsed_ok && k < options.size(); k++) parsed_ok = options[k]->parse(argv[i]);
            if (!parsed_ok) {
                // "-" alone is an argument (standard input), not a flag.
                if (strict && argv[i][0] == '-' && argv[i][1] != '\0') {
                    std::fprintf(stderr, "ERROR! Unknown flag \"%s\". Use '--%shelp' for help.\n", argv[i] + 1,
                                 Option::getHelpPrefixString());
                    std::exit(1);
                }
                argv[j++] = argv[i];
            }
        }
    }
    argc -= (i - j);
}

void printUsageAndExit(int argc, char** argv, bool verbose) {
    (void)argc;
    const char* usage = Option::getUsageString();
    if (usage != nullptr) std::fprintf(stderr, usage, argv[0]);

    vec<Option*>& options = Option::getOptionList();
    sort(options, Option::OptionLt());

    const char* prev_cat = nullptr;
    const char* prev_type = nullptr;
    for (int i = 0; i < options.size(); i++) {
        const char* cat = options[i]->category;
        const char* type = options[i]->type_name;
        if (prev_cat == nullptr || std::strcmp(cat, prev_cat) != 0)
            std::fprintf(stderr, "\n%s OPTIONS:\n\n", cat);
        else if (std::strcmp(type, prev_type) != 0)
            std::fprintf(stderr, "\n");
        options[i]->help(verbose);
        prev_cat = cat;
        prev_type = type;
    }

    std::fprintf(stderr, "\nHELP OPTIONS:\n\n");
    std::fprintf(stderr, "  --%shelp        Print help message.\n", Option::getHelpPrefixString());
    std::fprintf(stderr, "  --%shelp-verb   Print verbose help message.\n", Option::getHelpPrefixString());
    std::fprintf(stderr, "\n");
    std::exit(0);
}

}  // namespace pmc
