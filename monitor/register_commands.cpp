// The monitor's bank, register, breakpoint and trace commands: BANK and *,
// R, BA, B, BR, W (one instruction per key press) and Q (run to an address).
// Registers and tracing follow the bank: 0-7 the C64's 6510, 8-11 the 6502
// of drive bank - 7. Breakpoints are the machine's, on C64 memory only.
#include <cstring>

#include "machine/breakpoints.h"
#include "machine/c64.h"
#include "machine/nmos6502/requests.h"
#include "monitor/mc_monitor.h"

namespace {

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

}  // namespace

void McMonitor::selectBank() {
    const uint32_t highest = uint32_t(highestBank());
    if (argCount > 0) {
        // Any number above the highest bank (a negative one included) is the highest.
        bank = int(argValues[0] > highest ? highest : argValues[0]);
    } else {
        bank = bank + 1 > int(highest) ? 0 : bank + 1;
    }
    showRegisters();
}

void McMonitor::changeRegisters() {
    int p = skipName(0);
    while (p < 40) {
        const char c = lineText[p], next = p + 1 < 40 ? lineText[p + 1] : 0;
        int which = -1, nameLength = 1;
        if (c == 'P' && next == 'C') which = 0, nameLength = 2;
        else if (c == 'S' && next == 'R') which = 5, nameLength = 2;
        else if (c == 'S' && next == 'P') which = 4, nameLength = 2;
        else if (c == 'A') which = 1, nameLength = next == 'C' ? 2 : 1;
        else if (c == 'X') which = 2, nameLength = next == 'R' ? 2 : 1;
        else if (c == 'Y') which = 3, nameLength = next == 'R' ? 2 : 1;
        if (which < 0) {
            p++;
            continue;
        }
        int q = p + nameLength;
        // "R PC=C000" as the help line writes it: the equals sign is passed.
        while (q < 40 && (lineText[q] == ' ' || lineText[q] == '=')) q++;
        uint32_t value;
        int end;
        if (q < 40 && isHex(lineText[q]) && readHexNumber(lineText, q, &value, &end, nullptr)) {
            CpuRegisters r;
            if (getRegisters(&r)) {
                switch (which) {
                    case 0: r.PC = uint16_t(value); break;
                    case 1: r.A = uint8_t(value); break;
                    case 2: r.X = uint8_t(value); break;
                    case 3: r.Y = uint8_t(value); break;
                    case 4: r.SP = uint8_t(value); break;
                    default: r.SR = uint8_t(value); break;
                }
                setRegisters(r);
            }
            p = end;
        } else {
            // A name without a number is skipped.
            p += nameLength;
        }
    }
    showRegisters();
}

void McMonitor::addBreakpoint() {
    const int start = int(argValues[0] & 0xFFFF);
    int kinds = 0, valueRead = 0, flags = 0;
    int64_t span = 0;
    uint8_t low = 0, high = 0xFF;
    int p = skipName(argPositions[0]);
    while (p < 40) {
        const char c = lineText[p];
        uint32_t value;
        int end;
        if (c == 'R' || c == 'W' || c == 'X') {
            kinds |= c == 'R' ? BreakRead : c == 'W' ? BreakWrite : BreakExecute;
            p++;
        } else if (c == '-') {
            if (!readHexNumber(lineText, p + 1, &value, &end, nullptr) || !isHex(lineText[p + 1])) {
                p++;
                continue;
            }
            if (!kinds && !valueRead) {
                // The end of an address range, excluded; the span never
                // reaches past $FFFF, whatever the 32-bit end.
                span = int64_t(value) - start - 1;
                if (span < 0) span = 0;
                if (span > 0xFFFF - start) span = 0xFFFF - start;
                flags |= BreakAddressRange;
            } else {
                high = uint8_t(value);
                flags |= BreakValueRange;
            }
            p = end;
        } else if (isHex(c) && readHexNumber(lineText, p, &value, &end, nullptr)) {
            low = high = uint8_t(value);
            valueRead = 1;
            flags |= BreakValueRange;
            p = end;
        } else {
            p++;
        }
    }
    Breakpoint b;
    b.flags = uint8_t((kinds ? kinds : BreakExecute | BreakWrite | BreakRead) | flags);
    b.start = start;
    b.span = int(span);
    b.valueLow = low;
    b.valueHigh = high;
    // The machine keeps its own copy of the tags; no buffer is handed over.
    b.savedTags = nullptr;
    machine.addBreakpoint(b);
}

void McMonitor::listBreakpoints() {
    printRow(" NR ADDR UPTO RWX RANGE");
    finishRow();
    lineDown();
    for (int i = 0; i < machine.breakpoints.count(); i++) {
        const Breakpoint& b = *machine.breakpoints.at(i);
        char text[24];
        if (b.flags & BreakAddressRange)
            std::snprintf(text, sizeof text, " %.2x %.4x %.4x ", unsigned(i), unsigned(b.start),
                          unsigned(b.start + b.span + 1));
        else
            std::snprintf(text, sizeof text, " %.2x %.4x      ", unsigned(i), unsigned(b.start));
        printRow(text);
        const char kinds[5] = {b.flags & BreakRead ? 'R' : ' ', b.flags & BreakWrite ? 'W' : ' ',
                               b.flags & BreakExecute ? 'X' : ' ', ' ', 0};
        TextScreen& s = *currentScreen;
        s.printUppercase(kinds, 14, s.cursor.row, 4);
        if (b.flags & BreakValueRange) {
            std::snprintf(text, sizeof text, "%.2x-%.2x", unsigned(b.valueLow), unsigned(b.valueHigh));
            s.printUppercase(text, 18, s.cursor.row, 5);
        }
        finishRow();
        lineDown();
    }
}

void McMonitor::removeBreakpoint() {
    const int n = int(argValues[0] & 0xFFFF);
    if (n < machine.breakpoints.count()) machine.removeBreakpoint(*machine.breakpoints.at(n));
}

// The program counter of the bank's processor.
uint32_t McMonitor::tracePc() {
    CpuRegisters r;
    getRegisters(&r);
    return r.PC;
}

// Runs the machine until the 6510 has finished one more instruction. A
// breakpoint met on the way needs no second entry: the monitor is open.
int McMonitor::stepMachine() {
    machine.runUntil(uint32_t(machine.getCurrentCycle()) + 1);
    const int hit = (machine.cpu.getMode() & ModeBreakpointHit) != 0;
    machine.cpu.clearModeBits(ModeBreakpointHit);
    return hit;
}

void McMonitor::showTraceStep() {
    if (checkedBank() <= 7) bank = machine.getProcessorPort() & 7;
    listOneInstruction(tracePc());
    lineDown();
    showRegisters();
}

void McMonitor::walkTrace() {
    for (;;) {
        showTraceStep();
        for (;;) {
            links.waitNextFrame();
            int character;
            const int code = links.nextKeyEvent(&character);
            if (code == 1 || links.quitRequested()) return;
            if (code > 0 && !(code & 0x80)) break;
        }
        stepMachine();
    }
}

void McMonitor::quickTrace() {
    const uint32_t target = argValues[0] & 0xFFFF;
    for (;;) {
        int character;
        if (links.nextKeyEvent(&character) == 1 || tracePc() == target || links.quitRequested()) break;
        if (stepMachine()) break;
    }
    showTraceStep();
}
