#pragma once
// Checks the weight reader on one input: the first byte gives the header's
// variable count, the rest is the weight file. The reader must either fill
// two finite weights per variable or refuse the file with status 13, and
// agree with a direct reading of the format written from the rules users
// see (docs/input-formats.md): pairs "literal weight" up to the end of the file, where each
// word is a whole number (the literal) or a finite number (the weight),
// nothing else in the word. A weight with a '/' is a fraction p/q, read as
// its nearest double.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Check.h"
#include "MemoryFile.h"
#include "Rejection.h"
#include "io/ParserProblem.h"

#include <gmp.h>

namespace pmc_fuzz {

struct WeightsOutcome {
    int status = 0;
    std::vector<double> weights;
    bool operator==(const WeightsOutcome& o) const {
        if (status != 0 || o.status != 0) return status == o.status;
        return weights == o.weights;
    }
};

// The nearest double of the fraction word W ([+-]digits/digits), by strtod
// on its decimal expansion: 1100 digits after the point, then a 1 when the
// division leaves a remainder. A double is told from its neighbours' halfway
// points within 770 significant digits, so the digit that only says "more"
// rounds as the exact value does. False when W is no fraction or q is 0.
inline bool fractionValue(const std::string& w, double& v, bool& nonZero) {
    size_t i = w[0] == '+' || w[0] == '-' ? 1 : 0, slash = w.find('/');
    if (slash == std::string::npos || slash == i || slash + 1 == w.size()) return false;
    for (size_t j = i; j < w.size(); j++)
        if (j != slash && (w[j] < '0' || w[j] > '9')) return false;
    mpz_t p, q, r;
    mpz_init_set_str(p, w.substr(i, slash - i).c_str(), 10);
    mpz_init_set_str(q, w.substr(slash + 1).c_str(), 10);
    mpz_init(r);
    bool ok = mpz_sgn(q) != 0;
    nonZero = mpz_sgn(p) != 0;
    if (ok) {
        mpz_tdiv_qr(p, r, p, q);
        char* whole = mpz_get_str(nullptr, 10, p);
        std::string text = std::string(w[0] == '-' ? "-" : "") + whole + ".";
        free(whole);
        for (int d = 0; d < 1100; d++) {
            mpz_mul_ui(r, r, 10);
            mpz_tdiv_qr(p, r, r, q);
            text += (char)('0' + mpz_get_ui(p));
        }
        if (mpz_sgn(r) != 0) text += '1';
        v = std::strtod(text.c_str(), nullptr);
    }
    mpz_clear(p);
    mpz_clear(q);
    mpz_clear(r);
    return ok;
}

inline WeightsOutcome referenceWeights(const std::string& text, int nbVar) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        bool blank = (c >= 9 && c <= 13) || c == 32;
        if (!blank) word += c;
        else if (!word.empty()) words.push_back(word), word.clear();
    }
    if (!word.empty()) words.push_back(word);

    WeightsOutcome r;
    r.weights.assign(2 * nbVar, 1.0);
    // Whether the digits before the exponent of a number as strtod reads it
    // (decimal, or hexadecimal after 0x) hold one that is not 0.
    auto nonZeroDigits = [](const std::string& w) {
        size_t i = w[0] == '+' || w[0] == '-' ? 1 : 0;
        bool hex = w.compare(i, 2, "0x") == 0 || w.compare(i, 2, "0X") == 0;
        if (hex) i += 2;
        for (; i < w.size(); i++) {
            char c = w[i];
            if (hex ? (c == 'p' || c == 'P') : (c == 'e' || c == 'E')) break;
            if ((c >= '1' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))) return true;
        }
        return false;
    };
    // strtod on the whole word: true when it reads a number; whole tells
    // whether the number took every byte of the word.
    auto number = [](const std::string& w, double& v, bool& whole) {
        char* end;
        v = std::strtod(w.c_str(), &end);
        whole = end == w.c_str() + w.size();
        return end != w.c_str();
    };
    for (size_t i = 0; i < words.size(); i += 2) {
        double l, w;
        bool whole;
        r.status = 13;
        if (!number(words[i], l, whole)) return r;
        if (!whole || !std::isfinite(l) || l != std::trunc(l) || l == 0 || std::fabs(l) > nbVar) return r;
        if (i + 1 == words.size()) return r;
        if (words[i + 1].find('/') != std::string::npos) {
            bool nonZero = false;
            if (!fractionValue(words[i + 1], w, nonZero) || !std::isfinite(w)) return r;
            if ((w != 0 && std::fabs(w) < DBL_MIN) || (w == 0 && nonZero)) return r;
        } else {
            if (!number(words[i + 1], w, whole) || !whole || !std::isfinite(w)) return r;
            // Not 0 as written, yet below the normal range of doubles.
            if ((w != 0 && std::fabs(w) < DBL_MIN) || (w == 0 && nonZeroDigits(words[i + 1]))) return r;
        }
        r.status = 0;
        int v = (int)std::fabs(l);
        r.weights[l > 0 ? 2 * v - 2 : 2 * v - 1] = w;
    }
    return r;
}

inline void checkWeights(const uint8_t* data, size_t size) {
    if (size == 0) return;
    int nbVar = data[0] % 20;
    std::string text((const char*)data + 1, size - 1);
    MemoryFile file(text);
    WeightsOutcome program;
    pmc::vec<double> w;
    program.status = runReader([&] { pmc::ParserProblem::parseWeight(file.path(), w, nbVar); });
    FUZZ_CHECK(w.size() == 2 * nbVar, "%d weights for %d variables", w.size(), nbVar);
    for (int i = 0; i < w.size(); i++) program.weights.push_back(w[i]);
    if (program.status == 0)
        for (double x : program.weights) FUZZ_CHECK(std::isfinite(x), "accepted a weight that is not finite");
    WeightsOutcome reference = referenceWeights(text, nbVar);
    FUZZ_CHECK(program == reference, "weight reader status %d, expected %d (or other weights)", program.status,
               reference.status);
}

}  // namespace pmc_fuzz
