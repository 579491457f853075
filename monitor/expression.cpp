// The ? command's calculator: decimal (#) and hexadecimal ($ or bare) numbers,
// + - * / % strictly from left to right, parentheses to group. Values are
// 32 bits and wrap: sums, differences, products and negation are taken in
// unsigned arithmetic; / and % are signed (toward zero, the remainder with the
// dividend's sign), a zero divisor gives 0 and the lowest value / -1 itself.
#include <cstdint>
#include <cstdio>

#include "monitor/mc_monitor.h"

namespace {

constexpr int maxDepth = 64;  // deeper nesting ends the expression with 0

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

uint32_t readNumber(const char*& p, int base) {
    uint32_t v = 0;
    for (;;) {
        const int d = base == 10 ? (*p >= '0' && *p <= '9' ? *p - '0' : -1) : hexValue(*p);
        if (d < 0) return v;
        v = v * uint32_t(base) + uint32_t(d);
        p++;
    }
}

uint32_t divide(uint32_t a, uint32_t b, int remainder) {
    const int32_t x = int32_t(a), y = int32_t(b);
    if (y == 0) return 0;
    if (y == -1) return remainder ? 0 : 0u - a;  // INT_MIN / -1 wraps to INT_MIN
    return uint32_t(remainder ? x % y : x / y);
}

uint32_t evaluateFrom(const char*& p, int mode, int depth);

// The operand after an operator.
uint32_t nextOperand(const char*& p, int depth) { return evaluateFrom(p, 1, depth + 1); }

uint32_t evaluateFrom(const char*& p, int mode, int depth) {
    uint32_t v = 0;
    int have = 0;
    if (depth >= maxDepth) {
        while (*p) p++;
        return 0;
    }
    while (*p) {
        const char c = *p;
        uint32_t operand;
        if (c == ')') return v;
        if (c == '(') {
            p++;
            operand = evaluateFrom(p, 0, depth + 1);
            if (*p == ')') p++;
        } else if (c == '#') {
            p++;
            operand = readNumber(p, 10);
        } else if (c == '$') {
            p++;
            operand = readNumber(p, 16);
        } else if (hexValue(c) >= 0) {
            operand = readNumber(p, 16);
        } else if (c == '-') {
            p++;
            const uint32_t o = nextOperand(p, depth);
            v = have ? v - o : 0u - o;
            if (!have && mode == 1) return v;
            have = 1;
            continue;
        } else if (c == '+' || c == '*' || c == '/' || c == '%') {
            p++;
            // Without an operand before it the operator is passed over.
            if (!have) continue;
            const uint32_t o = nextOperand(p, depth);
            if (c == '+') v += o;
            else if (c == '*') v *= o;
            else v = divide(v, o, c == '%');
            continue;
        } else {
            p++;
            continue;
        }
        // Two operands without an operator: the first stands.
        if (!have) v = operand;
        have = 1;
        if (mode == 1) return v;
    }
    return v;
}

}  // namespace

int32_t McMonitor::evaluateExpression(const char* text, const char** rest, int mode) {
    const char* p = text ? text : "";
    const uint32_t v = evaluateFrom(p, mode, 0);
    if (rest) *rest = p;
    return int32_t(v);
}

void McMonitor::evaluate() {
    const int32_t v = evaluateExpression(argStrings[0].c_str(), nullptr, 0);
    char text[32];
    std::snprintf(text, sizeof text, "#%d $%x", int(v), unsigned(v));
    printRow(text);
    finishRow();
    lineDown();
}
