// The monitor's memory commands: show (M) and interpret (I), store the bytes
// of an edited listing line (":" and ","), fill (F), hunt (H), compare (C)
// and transfer (T), all in the current bank.
#include <cstring>
#include <vector>

#include "monitor/mc_monitor.h"
#include "monitor/monitor_text.h"

namespace {

// A hunt or fill pattern: bytes, with -1 a wildcard.
struct BytePattern {
    int bytes[40];
    int length = 0;
    void add(int b) {
        if (length < 40) bytes[length++] = b;
    }
};

// A memory line as M lists it, screen and file alike: the address and the
// eight bytes from it, with `end` after them.
void memoryLineText(uint32_t address, const uint8_t b[8], const char* end, char out[40]) {
    std::snprintf(out, 40, ":%.4x %.2x %.2x %.2x %.2x %.2x %.2x %.2x %.2x%s", unsigned(address), b[0], b[1], b[2],
                  b[3], b[4], b[5], b[6], b[7], end);
}

}  // namespace

// The pattern of F and H after the end argument (past at most 4 characters
// and the blanks after them): quoted texts, hex bytes and, where wildcards
// are allowed, words beginning with X. Empty when the line ends before it.
static BytePattern patternAfterEnd(const char* line, int p, int wildcards) {
    BytePattern pattern;
    while (p < 40) {
        const char c = line[p];
        if (c == '"') {
            p++;
            while (p < 40 && line[p] != '"') pattern.add(uint8_t(line[p++]));
            p++;
        } else if (wildcards && c == 'X') {
            pattern.add(-1);
            while (p < 40 && line[p] != ' ') p++;
        } else {
            uint32_t value;
            int end;
            if (c != ' ' && c != '-' && c != '+' && readHexNumber(line, p, &value, &end, nullptr)) {
                pattern.add(int(value & 0xFF));
                p = end;
            } else {
                p++;
            }
        }
    }
    return pattern;
}

void McMonitor::printMemoryLine(uint32_t address) {
    address &= 0xFFFF;
    uint8_t b[8];
    peek(address, 8, b);
    char text[40];
    memoryLineText(address, b, "", text);
    printRow(text);
    for (int i = 0; i < 8; i++) currentScreen->putCell(byteGlyph(b[i]), 30 + i, currentScreen->cursor.row);
    finishRow();
}

void McMonitor::writeMemoryLine(uint32_t address) {
    address &= 0xFFFF;
    uint8_t b[8];
    peek(address, 8, b);
    char text[40];
    memoryLineText(address, b, "\n", text);
    writeRedirect(text);
}

void McMonitor::printCharacterLine(uint32_t address) {
    address &= 0xFFFF;
    uint8_t b[32];
    peek(address, 32, b);
    char text[8];
    std::snprintf(text, sizeof text, "'%.4x ", unsigned(address));
    printRow(text);
    for (int i = 0; i < 32; i++) currentScreen->putCell(byteGlyph(b[i]), 6 + i, currentScreen->cursor.row);
    finishRow();
}

void McMonitor::listRange(int (McMonitor::*listLine)(uint32_t, int), int canRedirect) {
    uint32_t a = argValues[0] & 0xFFFF;
    const uint32_t end = argValues[1] & 0xFFFF;
    const int redirect = canRedirect && printerDevice != 0;
    for (;;) {
        if (listingKeyStop()) break;
        a += uint32_t((this->*listLine)(a, redirect));
        if (a >= end) break;
        if (!redirect) lineDown();
    }
    if (redirect) closePrinter();
}

int McMonitor::memoryLine(uint32_t address, int toFile) {
    if (toFile) writeMemoryLine(address);
    else printMemoryLine(address);
    return 8;
}

int McMonitor::characterLine(uint32_t address, int) {
    printCharacterLine(address);
    return 32;
}

void McMonitor::showMemory() { listRange(&McMonitor::memoryLine, 1); }
void McMonitor::showCharacters() { listRange(&McMonitor::characterLine, 0); }

// Relists the edited line above the cursor and prepares the next one.
void McMonitor::relistAbove(uint32_t address, char lead, uint32_t next) {
    TextScreen& s = *currentScreen;
    const int row = s.cursor.row;
    s.cursor.row = row > firstRow ? row - 1 : firstRow;
    if (lead == ':') {
        if (printerDevice) {
            writeMemoryLine(address);
            closePrinter();
        } else {
            printMemoryLine(address);
        }
    } else {
        listOneInstruction(address);
    }
    s.cursor.row = row;
    char text[8];
    std::snprintf(text, sizeof text, "%c%.4x", lead, unsigned(next & 0xFFFF));
    printRow(text);
    s.cursor.column = 6;
    finishRow();
}

void McMonitor::storeMemoryLine() {
    const uint32_t a = argValues[0] & 0xFFFF;
    uint8_t bytes[8];
    const int n = argCount - 1;
    for (int i = 0; i < n; i++) bytes[i] = uint8_t(argValues[1 + i]);
    poke(a, n, bytes);
    relistAbove(a, ':', a + 8);
}

void McMonitor::storeDisassemblyLine() {
    const uint32_t a = argValues[0] & 0xFFFF;
    int n = argCount - 1;
    // Only bytes three columns apart count: a mnemonic such as ADC after the
    // bytes reads as a number too.
    if (n == 3 && argPositions[3] != argPositions[2] + 3) n = 2;
    if (n >= 2 && argPositions[2] != argPositions[1] + 3) n = 1;
    uint8_t bytes[3];
    for (int i = 0; i < n; i++) bytes[i] = uint8_t(argValues[1 + i]);
    poke(a, n, bytes);
    uint8_t opcode;
    peek(a, 1, &opcode);
    relistAbove(a, ',', a + uint32_t(instructionLength(opcode)));
}

void McMonitor::fillMemory() {
    const uint32_t start = argValues[0] & 0xFFFF, end = argValues[1] & 0xFFFF;
    BytePattern pattern = patternAfterEnd(lineText, skipName(argPositions[1]), 0);
    if (!pattern.length || end <= start) return;
    std::vector<uint8_t> bytes(end - start);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = uint8_t(pattern.bytes[i % size_t(pattern.length)]);
    poke(start, int(bytes.size()), bytes.data());
}

void McMonitor::huntMemory() {
    const uint32_t start = argValues[0] & 0xFFFF, end = argValues[1] & 0xFFFF;
    BytePattern pattern = patternAfterEnd(lineText, skipName(argPositions[1]), 1);
    if (!pattern.length || end <= start) return;
    std::vector<uint8_t> memory(end - start);
    peek(start, int(memory.size()), memory.data());
    const size_t length = size_t(pattern.length);
    int column = 0;
    // Every start is tried; a match is listed and the search goes on after it.
    for (size_t s = 0; s + length <= memory.size();) {
        size_t k = 0;
        while (k < length && (pattern.bytes[k] < 0 || pattern.bytes[k] == memory[s + k])) k++;
        if (k == length) {
            addressItem(start + uint32_t(s), &column);
            s += length;
        } else {
            s++;
        }
    }
    endAddressList(column);
}

void McMonitor::compareMemory() {
    const uint32_t start = argValues[0] & 0xFFFF, end = argValues[1] & 0xFFFF, destination = argValues[2] & 0xFFFF;
    int column = 0;
    for (uint32_t a = start; a < end; a++) {
        uint8_t x, y;
        peek(a, 1, &x);
        peek(destination + (a - start), 1, &y);
        if (x != y) addressItem(a, &column);
    }
    endAddressList(column);
}

void McMonitor::transferMemory() {
    const uint32_t start = argValues[0] & 0xFFFF, end = argValues[1] & 0xFFFF, destination = argValues[2] & 0xFFFF;
    if (end <= start) return;
    const uint32_t count = end - start;
    // Overlapping ranges: copy away from the destination's side.
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t k = destination > start ? count - 1 - i : i;
        uint8_t b;
        peek(start + k, 1, &b);
        poke(destination + k, 1, &b);
    }
}
