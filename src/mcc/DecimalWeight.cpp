#include "mcc/DecimalWeight.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace pmc {

namespace {

// Exponents beyond this are refused: the exact complement of such a number
// would need as many digits, and no sensible weight is written that way.
const long kMaxExponent = 100000;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool DecimalWeight::parse(const std::string& text, DecimalWeight& out) {
    size_t i = 0, n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    std::string digits;  // integral then fractional digits
    long fractionDigits = 0;
    size_t intStart = i;
    while (i < n && isDigit(text[i])) digits += text[i++];
    bool haveDigits = i > intStart;
    if (i < n && text[i] == '.') {
        i++;
        size_t fracStart = i;
        while (i < n && isDigit(text[i])) digits += text[i++];
        fractionDigits = static_cast<long>(i - fracStart);
        haveDigits = haveDigits || fractionDigits > 0;
    }
    if (!haveDigits) return false;

    long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        i++;
        bool expNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
        size_t expStart = i;
        while (i < n && isDigit(text[i])) {
            exponent = exponent * 10 + (text[i++] - '0');
            if (exponent > kMaxExponent) return false;
        }
        if (i == expStart) return false;
        if (expNegative) exponent = -exponent;
    }
    if (i != n) return false;

    // Normalise: drop leading zeros, move trailing zeros into the exponent.
    size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        digits.clear();
        exponent = 0;
        negative = false;  // -0 weighs the same as 0
    } else {
        digits.erase(0, first);
        size_t last = digits.find_last_not_of('0');
        exponent += static_cast<long>(digits.size() - 1 - last);
        digits.erase(last + 1);
        exponent -= fractionDigits;
        if (exponent > kMaxExponent || exponent < -kMaxExponent) return false;
    }

    errno = 0;
    double value = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(value) || (errno == ERANGE && std::fabs(value) > 1)) return false;

    out.negative_ = negative;
    out.digits_ = digits;
    out.exponent_ = exponent;
    out.value_ = value;
    return true;
}

bool DecimalWeight::strictlyBetweenZeroAndOne() const {
    // Positive and with its leading digit after the decimal point.
    return !negative_ && !digits_.empty() && static_cast<long>(digits_.size()) + exponent_ <= 0;
}

DecimalWeight DecimalWeight::complement() const {
    std::string text;
    if (isZero()) {
        text = "1";
    } else if (isOne()) {
        text = "0";
    } else {
        // this = D / 10^k with D < 10^k; 1 - this = (10^k - D) / 10^k.
        size_t k = static_cast<size_t>(-exponent_);
        std::string d = std::string(k - digits_.size(), '0') + digits_;
        // 10^k - D = (99...9 - D) + 1: complement each digit to 9, then add
        // one from the right. D > 0, so the result still has k digits.
        std::string r(k, '0');
        for (size_t j = 0; j < k; j++) r[j] = static_cast<char>('9' - (d[j] - '0'));
        for (size_t j = k; j-- > 0;) {
            if (r[j] == '9') {
                r[j] = '0';
            } else {
                r[j]++;
                break;
            }
        }
        text = "0." + r;
    }
    DecimalWeight out;
    parse(text, out);
    return out;
}

}  // namespace pmc
