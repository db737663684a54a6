#pragma once
// Variables, literals and three-valued truth values shared by the whole system.
#include <cstdint>

namespace pmc {

// A variable is a 0-based int; var_Undef stands for "no variable".
typedef int Var;
#define var_Undef (-1)

// A literal is coded as 2 * variable + sign, sign 1 for the negative literal,
// so the code can index per-literal arrays directly.
struct Lit {
    int x;
    bool operator==(Lit p) const { return x == p.x; }
    bool operator!=(Lit p) const { return x != p.x; }
    bool operator<(Lit p) const { return x < p.x; }
};

inline Lit mkLit(Var var, bool sign = false) {
    Lit p;
    p.x = var + var + (int)sign;
    return p;
}
inline Lit operator~(Lit p) {
    Lit q;
    q.x = p.x ^ 1;
    return q;
}
inline Lit operator^(Lit p, bool b) {
    Lit q;
    q.x = p.x ^ (unsigned int)b;
    return q;
}
inline bool sign(Lit p) { return p.x & 1; }
inline int var(Lit p) { return p.x >> 1; }
inline int toInt(Var v) { return v; }
inline int toInt(Lit p) { return p.x; }
inline Lit toLit(int i) {
    Lit p;
    p.x = i;
    return p;
}

const Lit lit_Undef = {-2};
const Lit lit_Error = {-1};

// Three-valued truth value in one byte: 0 true, 1 false, 2 (or 3) undefined.
// XOR with a sign turns the value of a variable into the value of a literal.
class lbool {
    uint8_t value;

public:
    constexpr explicit lbool(uint8_t v) : value(v) {}
    constexpr lbool() : value(0) {}
    constexpr explicit lbool(bool x) : value(!x) {}

    constexpr bool operator==(lbool b) const {
        return ((b.value & 2) & (value & 2)) | (!(b.value & 2) & (value == b.value));
    }
    constexpr bool operator!=(lbool b) const { return !(*this == b); }
    constexpr lbool operator^(bool b) const { return lbool((uint8_t)(value ^ (uint8_t)b)); }
    constexpr uint8_t raw() const { return value; }
};

// constexpr, so that comparisons with them fold into byte tests.
constexpr lbool l_True((uint8_t)0);
constexpr lbool l_False((uint8_t)1);
constexpr lbool l_Undef((uint8_t)2);

inline int toInt(lbool l) { return l.raw(); }

// Word index of a clause in the solver's clause arena.
typedef uint32_t CRef;
const CRef CRef_Undef = UINT32_MAX;

}  // namespace pmc
