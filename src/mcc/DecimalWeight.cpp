/*
 * Parses weights into an exact rational with its nearest double beside it, and prints the rational
 * back without loss. Each way of building a weight sets both forms together, so they always
 * describe the same value.
 */
#include "mcc/DecimalWeight.h"

#include <cmath>
#include <cstdio>

#include "core/CountTypes.h"

namespace pmc {

bool DecimalWeight::parse(const std::string& text, DecimalWeight& out) {
    RationalCount q;
    // Parsing goes into a local value, so a failed parse leaves the caller's weight untouched.
    if (readRationalWeight(text.data(), text.size(), q.backend().data()) != nullptr) return false;
    double value = nearestDouble(q.backend().data());
    if (!std::isfinite(value)) return false;
    out.exact_ = std::move(q);
    out.value_ = value;
    return true;
}

DecimalWeight DecimalWeight::one() {
    DecimalWeight out;
    out.exact_ = 1;
    out.value_ = 1;
    return out;
}

DecimalWeight DecimalWeight::complement() const {
    DecimalWeight out;
    out.exact_ = 1 - exact_;
    out.value_ = nearestDouble(out.exact_.backend().data());
    return out;
}

std::string DecimalWeight::exactText() const {
    mpq_srcptr q = exact_.backend().data();
    // Zero has to leave early: the search for the last nonzero digit below would find none.
    if (mpq_sgn(q) == 0) return "0";
    std::string sign = mpq_sgn(q) < 0 ? "-" : "";
    // A decimal exists when the denominator is 2^a 5^b: then the value is
    // n / 10^k with k = max(a, b).
    IntegerCount rest(mpq_denref(q)), factor = 2;
    mpz_ptr r = rest.backend().data();
    // mpz_remove divides out the factor and returns how often it did. For 3/20 this gives a = 2
    // and b = 1, leaving rest = 1; for 1/3 rest stays 3, so the fraction is written.
    long a = static_cast<long>(mpz_remove(r, r, factor.backend().data()));
    factor = 5;
    long b = static_cast<long>(mpz_remove(r, r, factor.backend().data()));
    if (rest != 1) {
        IntegerCount num(mpq_numref(q)), den(mpq_denref(q));
        return num.str() + "/" + den.str();
    }
    long k = a > b ? a : b;
    IntegerCount n(mpq_numref(q));
    n = abs(n);
    IntegerCount ten = 10, scale;
    mpz_pow_ui(scale.backend().data(), ten.backend().data(), static_cast<unsigned long>(k));
    // The division is exact, as the denominator divides 10^k: 3/20 with k = 2 becomes 15.
    n = n * scale / IntegerCount(mpq_denref(q));
    std::string d = n.str();
    size_t last = d.find_last_not_of('0');
    // Dropping trailing zeros lowers k, even below zero: 2000000 becomes digit 2 with k = -6, so x
    // = 6.
    k -= static_cast<long>(d.size() - 1 - last);
    d.erase(last + 1);
    long len = static_cast<long>(d.size());
    long x = len - 1 - k;  // decimal exponent of the leading digit
    // The limit grows with the digit count, so a long integer is not put in exponent form merely
    // for its length.
    long p = len > 15 ? len : 15;
    if (x < -4 || x >= p) {
        std::string out = sign + d.substr(0, 1);
        if (len > 1) out += "." + d.substr(1);
        char e[32];
        std::snprintf(e, sizeof e, "e%c%02ld", x < 0 ? '-' : '+', x < 0 ? -x : x);
        return out + e;
    }
    if (x < 0) return sign + "0." + std::string(static_cast<size_t>(-x - 1), '0') + d;
    if (len <= x + 1) return sign + d + std::string(static_cast<size_t>(x + 1 - len), '0');
    return sign + d.substr(0, static_cast<size_t>(x + 1)) + "." + d.substr(static_cast<size_t>(x + 1));
}

}  // namespace pmc
