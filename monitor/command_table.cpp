// The command interpreter: a screen line read back as text, matched against
// the command table by prefix, its arguments parsed by the entry's letters.
// Nothing is ever reported: a line no entry accepts does nothing.
#include <cstring>

#include "monitor/mc_monitor.h"
#include "monitor/monitor_text.h"

// Order matters: a name that is the prefix of another stands after it.
const MonitorCommand McMonitor::commands[] = {
    {"BANK", "x", &McMonitor::selectBank},
    {"A", "x", &McMonitor::assembleLine},
    {"BR", "X", &McMonitor::removeBreakpoint},
    {"BA", "X", &McMonitor::addBreakpoint},
    {"B", "", &McMonitor::listBreakpoints},
    {"CD", "s", &McMonitor::changeFolder},
    {"C", "XXX", &McMonitor::compareMemory},
    {"DIR", "s", &McMonitor::listFolder},
    {"D", "xx", &McMonitor::disassembleRange},
    {"F", "XX", &McMonitor::fillMemory},
    {"HD", "XXS", &McMonitor::huntDisassembly},
    {"H", "XX", &McMonitor::huntMemory},
    {"I", "xx", &McMonitor::showCharacters},
    {"M", "xx", &McMonitor::showMemory},
    {"LP", "Sxx", &McMonitor::loadProgramFile},
    {"L", "SXx", &McMonitor::loadFile},
    {"P", "X", &McMonitor::setPrinter},
    {"Q", "X", &McMonitor::quickTrace},
    {"R", "", &McMonitor::changeRegisters},
    {"SP", "SXX", &McMonitor::saveProgramFile},
    {"S", "SXX", &McMonitor::saveFile},
    {"T", "XXX", &McMonitor::transferMemory},
    {"W", "x", &McMonitor::walkTrace},
    {"X", "", &McMonitor::leave},
    {":", "XXxxxxxxx", &McMonitor::storeMemoryLine},
    {",", "XXxx", &McMonitor::storeDisassemblyLine},
    {"*", "x", &McMonitor::selectBank},
    {"?", "S", &McMonitor::evaluate},
    {nullptr, nullptr, nullptr},
};

namespace {

// Returns -1 for anything but a hex digit, which the callers use as the end of a number.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Copies at most 40 characters, one screen row, which leaves the last byte of the buffer for the
// terminator. A negative count gives an empty string.
String textPart(const char* text, int count) {
    char part[41];
    if (count < 0) count = 0;
    if (count > 40) count = 40;
    std::memcpy(part, text, size_t(count));
    part[count] = 0;
    return String(part);
}

}  // namespace

// Returns 0 and leaves the outputs untouched when no digit is found. Otherwise end is the first
// character after the number, and digits counts leading zeros but not the prefix: "-0x1F" gives
// FFFFFFE1 with two digits, "00FF" gives FF with four. The assembler relies on that count to tell
// byte operands from word operands. Beyond eight digits the highest ones are shifted out.
int readHexNumber(const char* text, int position, uint32_t* value, int* end, int* digits) {
    int p = position;
    const int length = int(std::strlen(text));
    if (p < 0 || p >= length) return 0;
    while (p < length && isBlank(text[p])) p++;
    int negative = 0;
    if (p < length && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    // The prefix is skipped only if a hex digit follows it; in a bare "0x" the zero is the number
    // and reading stops at the x.
    if (p + 2 < length + 1 && text[p] == '0' && (text[p + 1] == 'x' || text[p + 1] == 'X') && p + 2 < length &&
        hexDigit(text[p + 2]) >= 0)
        p += 2;
    uint32_t v = 0;
    int n = 0;
    while (p < length && hexDigit(text[p]) >= 0) {
        v = v << 4 | uint32_t(hexDigit(text[p]));
        p++;
        n++;
    }
    if (n == 0) return 0;
    *value = negative ? 0u - v : v;
    *end = p;
    if (digits) *digits = n;
    return 1;
}

// Keeps the row twice: as the raw screen codes and as the text the commands are matched against.
void McMonitor::readLine(int row) {
    for (int c = 0; c < 40; c++) lineCodes[c] = currentScreen->code[row * 40 + c];
    screenRowText(*currentScreen, row, lineText);
}

// Tries the entries in table order and runs the first whose name starts the line and whose
// required arguments are there. A failed entry does not end the search: "BA" without an address is
// refused by BA, then accepted by B, which lists the breakpoints.
void McMonitor::executeLine() {
    checkedBank();
    for (const MonitorCommand* entry = commands; entry->name; entry++) {
        const int nameLength = int(std::strlen(entry->name));
        if (std::strncmp(lineText, entry->name, size_t(nameLength)) != 0) continue;
        // Cleared for each entry, so numbers read for a refused entry do not reach the next one.
        argCount = 0;
        for (int k = 0; k < maxArgs; k++) {
            argValues[k] = 0;
            argPositions[k] = 0;
        }
        int p = nameLength;
        bool failed = false;
        // Parsing stops at the first argument that is missing, so those read fill the slots from 0
        // without gaps and argCount tells a handler how many there are.
        for (int k = 0; entry->letters[k] && k < maxArgs; k++) {
            const char letter = entry->letters[k];
            while (p < 40 && lineText[p] == ' ') p++;
            bool read = false;
            if (letter == 'X' || letter == 'x') {
                uint32_t value;
                int end;
                if (p < 40 && readHexNumber(lineText, p, &value, &end, nullptr)) {
                    argValues[k] = value;
                    argPositions[k] = p;
                    argCount++;
                    // Whatever is attached to the number is dropped up to the next space:
                    // "C000-C0FF" yields C000 alone.
                    p = end;
                    while (p < 40 && lineText[p] != ' ') p++;
                    read = true;
                }
            } else if (p < 40 && lineText[p] == '"') {
                // Quotes let a name contain spaces. Without a closing quote the text runs to the
                // end of the row. The stored position is that of the closing quote, whereas for a
                // plain word it is the first character.
                int close = p + 1;
                while (close < 40 && lineText[close] != '"') close++;
                argStrings[k] = textPart(lineText + p + 1, close - p - 1);
                argPositions[k] = close;
                argCount++;
                p = close;
                while (p < 40 && lineText[p] != ' ') p++;
                read = true;
            } else if (p < 40) {
                int end = p;
                while (end < 40 && lineText[end] != ' ') end++;
                argStrings[k] = textPart(lineText + p, end - p);
                argPositions[k] = p;
                argCount++;
                p = end;
                read = true;
            }
            if (read) continue;
            // A capital letter marks a required argument, a small one an optional argument. A
            // missing optional one just ends the list, so "M" alone still runs its handler, with
            // argCount 0.
            if (letter == 'X' || letter == 'S') failed = true;
            break;
        }
        if (failed) continue;
        (this->*entry->handler)();
        return;
    }
}
