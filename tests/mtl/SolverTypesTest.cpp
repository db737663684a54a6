/*
 * Pins the integer codes behind literals and truth values, and checks that negation, XOR and
 * comparison agree with them.
 */
#include <gtest/gtest.h>

#include "sat/SolverTypes.h"

using namespace pmc;

TEST(Lit, Encoding) {
    struct Case {
        Var v;
        bool neg;
        int code;
    };
    // The code is twice the variable, plus one when negated: variable 5 negated gives 2 * 5 + 1 =
    // 11.
    for (const Case& c : {Case{0, false, 0}, Case{0, true, 1}, Case{5, true, 11}, Case{5, false, 10},
                          Case{1000000, true, 2000001}}) {
        Lit p = mkLit(c.v, c.neg);
        EXPECT_EQ(toInt(p), c.code);
        EXPECT_EQ(var(p), c.v);
        EXPECT_EQ(sign(p), c.neg);
        EXPECT_EQ(toInt(~p), c.code ^ 1);
        EXPECT_EQ(~~p, p);
        EXPECT_EQ(toLit(c.code), p);
        EXPECT_EQ(p ^ true, ~p);
        EXPECT_EQ(p ^ false, p);
    }
    EXPECT_EQ(toInt(~mkLit(5, false)), 11);
    EXPECT_EQ(var(toLit(11)), 5);
    // Order follows the codes, here 6 < 7 < 8, so a variable's two literals are neighbours.
    EXPECT_TRUE(mkLit(3, false) < mkLit(3, true));
    EXPECT_TRUE(mkLit(3, true) < mkLit(4, false));
    EXPECT_EQ(toInt(lit_Undef), -2);
    EXPECT_EQ(toInt(lit_Error), -1);
    EXPECT_EQ(var_Undef, -1);
    EXPECT_EQ(CRef_Undef, 4294967295u);
}

TEST(Lbool, ValuesAndEquality) {
    EXPECT_EQ(toInt(l_True), 0);
    EXPECT_EQ(toInt(l_False), 1);
    EXPECT_EQ(toInt(l_Undef), 2);
    EXPECT_EQ(lbool(true), l_True);
    EXPECT_EQ(lbool(false), l_False);
    // A default-constructed value equals true, not undefined.
    EXPECT_EQ(lbool(), l_True);

    // The value of a literal is the value of its variable XOR its sign.
    EXPECT_EQ(l_True ^ true, l_False);
    EXPECT_EQ(l_False ^ true, l_True);
    EXPECT_EQ(l_True ^ false, l_True);
    // The XOR turns code 2 into 3, so undefined has two codes: test it with ==, not through toInt.
    lbool undefNeg = l_Undef ^ true;
    EXPECT_EQ(toInt(undefNeg), 3);
    EXPECT_TRUE(undefNeg == l_Undef);
    EXPECT_FALSE(undefNeg != l_Undef);
    EXPECT_TRUE(lbool((uint8_t)3) == lbool((uint8_t)2));

    // Code 3 shares its low bit with false (1), so equality cannot rest on that bit alone.
    EXPECT_FALSE(undefNeg == l_True);
    EXPECT_FALSE(undefNeg == l_False);
    EXPECT_FALSE(l_Undef == l_False);
    EXPECT_FALSE(l_True == l_False);
    EXPECT_TRUE(l_True != l_Undef);
}
