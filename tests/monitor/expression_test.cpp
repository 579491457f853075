// The calculator, strictly left to right, 32 bits wrapping, / and % signed
// and guarded.
#include <climits>

#include "monitor/mc_monitor.h"
#include <gtest/gtest.h>

namespace {

// Tables of input text and expected result exercise two parsers, the expression evaluator and the
// hex reader, without a machine or a screen. Both report how far they read, the evaluator by a
// pointer to the rest and the reader by an index.
struct ExpressionCase {
    const char* text;
    int32_t value;
};

TEST(Expression, EvaluatesLeftToRight) {
    // Plain digits are hex and # marks decimal. Results keep the low 32 bits: #4294967297 is 2^32
    // + 1 and gives 1. A missing operand counts as 0, so "2*" is 0, and the remainder takes the
    // sign of the left operand.
    const ExpressionCase cases[] = {
        {"2+3*4", 20}, {"2+(3*4)", 14}, {"-2*3", -6}, {"2*-3+4", -2}, {"2*(3+4)+1", 15}, {"$10+#10", 26},
        {"7/2", 3}, {"-7%2", -1}, {"7%-2", 1}, {"-7/2", -3}, {"FFFF", 65535}, {"-1", -1}, {"#100", 100},
        {"100", 256}, {"(1+2", 3}, {"1+2)*3", 3}, {"", 0}, {"2*", 0}, {"2**3", 6}, {"*3", 3}, {"$10$20", 16},
        {"1 2", 1}, {"5/0", 0}, {"5%0", 0}, {"80000000/-1", INT32_MIN}, {"80000000%-1", 0},
        {"7FFFFFFF+1", INT32_MIN}, {"FFFFFFFF*FFFFFFFF", 1}, {"-80000000", INT32_MIN},
        {"123456789", 0x23456789}, {"#4294967297", 1}, {"$", 0}, {"#", 0}, {"((((((1))))))", 1},
        {"ADC", 0xADC}, {"1 + 2", 3}, {"x1y", 1},
    };
    for (const ExpressionCase& c : cases) {
        const char* rest = nullptr;
        EXPECT_EQ(McMonitor::evaluateExpression(c.text, &rest, 0), c.value) << c.text;
    }
}

TEST(Expression, HandsBackTheTextNotConsumed) {
    const char* rest = nullptr;
    McMonitor::evaluateExpression("1+2)*3", &rest, 0);
    EXPECT_STREQ(rest, ")*3");
    McMonitor::evaluateExpression("12+3", &rest, 1);
    EXPECT_STREQ(rest, "+3") << "mode 1: one operand";
    McMonitor::evaluateExpression("-5*2", &rest, 1);
    EXPECT_STREQ(rest, "*2");
}

TEST(Expression, DeepNestingEndsTheExpression) {
    for (char c : {'(', '-', '*'}) {
        // A parser recursing once per character could exhaust the stack on 100000 of them; the
        // text must still be consumed to its end.
        std::string deep(100000, c);
        deep += "1";
        const char* rest = nullptr;
        McMonitor::evaluateExpression(deep.c_str(), &rest, 0);
        EXPECT_EQ(*rest, 0) << c;
    }
}

TEST(HexReader, ReadsLikePercentXWithinBounds) {
    struct Case {
        const char* text;
        int ok;
        uint32_t value;
        int end;
    } cases[] = {
        {"1000 ", 1, 0x1000, 4}, {"  ff", 1, 0xFF, 4}, {"-1", 1, 0xFFFFFFFF, 2}, {"+a", 1, 0xA, 2},
        {"0x1F", 1, 0x1F, 4}, {"0xZ", 1, 0, 1}, {"123456789A", 1, 0x3456789A, 10}, {"G", 0, 0, 0},
        {"", 0, 0, 0}, {"-", 0, 0, 0}, {"ADC", 1, 0xADC, 3},
    };
    for (const Case& c : cases) {
        uint32_t value = 0;
        int end = 0, digits = 0;
        ASSERT_EQ(readHexNumber(c.text, 0, &value, &end, &digits), c.ok) << c.text;
        // For rejected text the value and end in the table are not compared.
        if (!c.ok) continue;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
    }
}

}  // namespace
