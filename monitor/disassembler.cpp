// The 6510 disassembler (D), the one-line assembler (A) and the hunt through
// disassembled text (HD). The addressing mode of every opcode comes from the
// processor's own opcode table; the monitor adds only the names.
#include <cstring>

#include "machine/c64.h"
#include "machine/nmos6502/opcode_table.h"
#include "monitor/mc_monitor.h"

namespace {

using nmos6502::Op;
using nmos6502::OpcodeTable;

// The monitor's operand formats.
enum MonitorMode {
    Implied, Immediate, Relative, IndexedIndirectX, IndirectIndexedY, IndexedIndirectY, ZeroPage, ZeroPageX,
    ZeroPageY, Absolute, AbsoluteX, AbsoluteY, Indirect, ModeCount
};

// Mnemonics by the processor's operation, in the order of nmos6502::Op.
constexpr const char* operationNames[] = {
    "ORA", "AND", "EOR", "ADC", "SBC", "CMP", "CPX", "CPY", "BIT", "LDA", "LDX", "LDY", "LAX", "NOP", "LAS",
    "ANC", "ASR", "ARR", "ANE", "LXA", "SBX",
    "STA", "STX", "STY", "SAX", "SHA", "SHX", "SHY", "SHS",
    "ASL", "ROL", "LSR", "ROR", "INC", "DEC", "SLO", "RLA", "SRE", "RRA", "DCP", "ISB",
    "CLC", "SEC", "CLI", "SEI", "CLD", "SED", "CLV", "TAX", "TAY", "TXA", "TYA", "TSX", "TXS", "INX", "INY", "DEX",
    "DEY", "NOP", "ASL", "ROL", "LSR", "ROR",
    "BPL", "BMI", "BVC", "BVS", "BCC", "BCS", "BNE", "BEQ",
    "BRK", "JSR", "RTI", "RTS", "JMP", "JMP", "PHA", "PHP", "PLA", "PLP", "JAM",
};
static_assert(sizeof operationNames / sizeof operationNames[0] == size_t(nmos6502::JAM) + 1);

int monitorMode(const nmos6502::Opcode& o) {
    switch (o.mode) {
        case nmos6502::Imp: return Implied;
        case nmos6502::Imm: return Immediate;
        case nmos6502::Zp: return ZeroPage;
        case nmos6502::ZpX: return ZeroPageX;
        case nmos6502::ZpY: return ZeroPageY;
        case nmos6502::Abs: return Absolute;
        case nmos6502::AbsX: return AbsoluteX;
        case nmos6502::AbsY: return AbsoluteY;
        case nmos6502::IzX: return IndexedIndirectX;
        case nmos6502::IzY: return IndirectIndexedY;
        case nmos6502::Rel: return Relative;
        case nmos6502::Special:
            // Own cycle tables in the processor; for the text: JSR and JMP
            // absolute, JMP (indirect), the stack, return and JAM implied.
            return o.op == nmos6502::JSR || o.op == nmos6502::JMP ? Absolute
                 : o.op == nmos6502::JMPI                        ? Indirect
                                                                 : Implied;
    }
    return Implied;
}

// The 151 documented opcodes: the documented operations, except the operand
// NOPs, the NOPs other than $EA and the second SBC immediate ($EB).
bool documented(int opcode) {
    const Op op = OpcodeTable[opcode].op;
    switch (op) {
        case nmos6502::LAX: case nmos6502::NOP: case nmos6502::LAS: case nmos6502::ANC: case nmos6502::ASR:
        case nmos6502::ARR: case nmos6502::ANE: case nmos6502::LXA: case nmos6502::SBX: case nmos6502::SAX:
        case nmos6502::SHA: case nmos6502::SHX: case nmos6502::SHY: case nmos6502::SHS: case nmos6502::SLO:
        case nmos6502::RLA: case nmos6502::SRE: case nmos6502::RRA: case nmos6502::DCP: case nmos6502::ISB:
        case nmos6502::JAM:
            return false;
        case nmos6502::NOPI: return opcode == 0xEA;
        case nmos6502::SBC: return opcode != 0xEB;
        default: return true;
    }
}

// Each operand format once, for both directions: the text the disassembler
// prints (of the byte or the word after the opcode; a branch prints its
// target), and the marks and number of digits the assembler takes for it.
struct ModeText {
    const char* format;
    int length;     // the instruction's bytes
    int digits;     // 0 none, 1 one or two, 2 three or four
    int paren, indexX, indexY, immediate;
};
constexpr ModeText modeTexts[ModeCount] = {
    {"", 1, 0, 0, 0, 0, 0},           // Implied
    {"#$%.2x", 2, 1, 0, 0, 0, 1},     // Immediate
    {"$%.4x", 2, 2, 0, 0, 0, 0},      // Relative
    {"($%.2x,X)", 2, 1, 1, 1, 0, 0},  // IndexedIndirectX
    {"($%.2x),Y", 2, 1, 1, 0, 1, 0},  // IndirectIndexedY
    {"($%.2x,Y)", 2, 1, 1, 0, 1, 0},  // IndexedIndirectY
    {"$%.2x", 2, 1, 0, 0, 0, 0},      // ZeroPage
    {"$%.2x,X", 2, 1, 0, 1, 0, 0},    // ZeroPageX
    {"$%.2x,Y", 2, 1, 0, 0, 1, 0},    // ZeroPageY
    {"$%.4x", 3, 2, 0, 0, 0, 0},      // Absolute
    {"$%.4x,X", 3, 2, 0, 1, 0, 0},    // AbsoluteX
    {"$%.4x,Y", 3, 2, 0, 0, 1, 0},    // AbsoluteY
    {"($%.4x)", 3, 2, 1, 0, 0, 0},    // Indirect
};

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// Glob match of pattern (with "*" for any run) against the whole text,
// case-insensitive, with backtracking to the last "*".
bool globMatch(const char* pattern, const char* text) {
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*text) {
        if (*pattern == '*') {
            star = pattern++;
            resume = text;
        } else if (*pattern && upper(*pattern) == upper(*text)) {
            pattern++;
            text++;
        } else if (star) {
            pattern = star + 1;
            text = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') pattern++;
    return *pattern == 0;
}

}  // namespace

int McMonitor::addressingMode(int opcode) { return monitorMode(OpcodeTable[opcode & 0xFF]); }
int McMonitor::instructionLength(int opcode) { return modeTexts[addressingMode(opcode)].length; }
const char* McMonitor::mnemonic(int opcode) { return operationNames[OpcodeTable[opcode & 0xFF].op]; }
int McMonitor::isDocumented(int opcode) { return documented(opcode & 0xFF) ? 1 : 0; }

String McMonitor::formatOperand(uint32_t address, const uint8_t bytes[3]) const {
    const int mode = addressingMode(bytes[0]);
    const unsigned value = mode == Relative ? (address + 2 + uint32_t(int8_t(bytes[1]))) & 0xFFFF
                         : modeTexts[mode].length == 3 ? unsigned(bytes[1] | bytes[2] << 8)
                                                       : bytes[1];
    char text[16];
    std::snprintf(text, sizeof text, modeTexts[mode].format, value);
    return String(text);
}

// The 15 characters of address and bytes, with `lead` first (",", "A").
static void instructionHead(char lead, uint32_t address, const uint8_t* bytes, int n, char out[24]) {
    if (n == 3)
        std::snprintf(out, 24, "%c%.4x %.2x %.2x %.2x ", lead, unsigned(address), bytes[0], bytes[1], bytes[2]);
    else if (n == 2)
        std::snprintf(out, 24, "%c%.4x %.2x %.2x    ", lead, unsigned(address), bytes[0], bytes[1]);
    else
        std::snprintf(out, 24, "%c%.4x %.2x       ", lead, unsigned(address), bytes[0]);
}

// Prints one instruction line at the cursor row (the screen only).
int McMonitor::printInstruction(uint32_t address, char lead) {
    address &= 0xFFFF;
    uint8_t bytes[3];
    peek(address, 3, bytes);
    const int n = instructionLength(bytes[0]);
    char head[24];
    instructionHead(lead, address, bytes, n, head);
    TextScreen& s = *currentScreen;
    printRow(head);
    const int foreground = s.currentForeground;
    if (!isDocumented(bytes[0])) s.setForeground(textScreenSettings().MENUCOLOR4);
    s.printUppercase(mnemonic(bytes[0]), 15, s.cursor.row, 3);
    s.setForeground(foreground);
    String operand = String(" ") + formatOperand(address, bytes);
    s.printUppercase(operand.c_str(), 18, s.cursor.row, 22);
    finishRow();
    return n;
}

// One instruction as the redirect file gets it; returns its length.
int McMonitor::writeInstruction(uint32_t address) {
    address &= 0xFFFF;
    uint8_t bytes[3];
    peek(address, 3, bytes);
    const int n = instructionLength(bytes[0]);
    char head[24];
    instructionHead(',', address, bytes, n, head);
    String line = String(head) + String(mnemonic(bytes[0])) + String(" ") + formatOperand(address, bytes) +
                  String("\n");
    writeRedirect(line.c_str());
    return n;
}

void McMonitor::listOneInstruction(uint32_t address) {
    if (printerDevice) {
        writeInstruction(address);
        closePrinter();
    } else {
        printInstruction(address, ',');
    }
}

int McMonitor::instructionLine(uint32_t address, int toFile) {
    return toFile ? writeInstruction(address) : printInstruction(address, ',');
}

void McMonitor::disassembleRange() { listRange(&McMonitor::instructionLine, 1); }

void McMonitor::assembleLine() {
    const uint32_t a = (argCount > 0 ? argValues[0] : 0) & 0xFFFF;
    // The mnemonic: the first three capitals after the address.
    int p = skipName(argCount > 0 ? argPositions[0] : 0);
    while (p + 2 < 40 && !(isUpper(lineText[p]) && isUpper(lineText[p + 1]) && isUpper(lineText[p + 2]))) p++;
    if (p + 2 >= 40) return;
    char name[4] = {lineText[p], lineText[p + 1], lineText[p + 2], 0};
    // The operand's marks and its number.
    int paren = 0, indexX = 0, indexY = 0, immediate = 0, digits = 0;
    uint32_t value = 0;
    int q = p + 3;
    int firstOperand = -1, lastOperand = -1;
    while (q < 40) {
        const char c = lineText[q];
        if (c != ' ') {
            if (firstOperand < 0) firstOperand = q;
            lastOperand = q;
        }
        if (c == '(' || c == ')') paren = 1;
        else if (c == 'X') indexX = 1;
        else if (c == 'Y') indexY = 1;
        else if (c == '#') immediate = 1;
        else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) {
            int end, n;
            if (readHexNumber(lineText, q, &value, &end, &n)) {
                digits += n;
                q = end;
                continue;
            }
        }
        q++;
    }
    // A lone "A" after a shift or rotate is the accumulator, not $0A.
    if (firstOperand >= 0 && firstOperand == lastOperand && lineText[firstOperand] == 'A' &&
        (!std::strcmp(name, "ASL") || !std::strcmp(name, "LSR") || !std::strcmp(name, "ROL") ||
         !std::strcmp(name, "ROR"))) {
        digits = 0;
        value = 0;
    }
    int found = -1;
    uint8_t bytes[3] = {0, 0, 0};
    for (int pass = 0; pass < 2 && found < 0; pass++) {
        for (int op = 0; op < 256 && found < 0; op++) {
            if (pass == 0 && !isDocumented(op)) continue;
            if (std::strcmp(mnemonic(op), name) != 0) continue;
            const int mode = addressingMode(op);
            const ModeText& t = modeTexts[mode];
            const int digitKind = digits == 0 ? 0 : digits <= 2 ? 1 : digits <= 4 ? 2 : -1;
            bool fits = digitKind == t.digits && paren == t.paren && indexX == t.indexX && indexY == t.indexY &&
                        immediate == t.immediate;
            if (mode == Relative) {
                const int32_t offset = int32_t(value & 0xFFFF) - int32_t(a) - 2;
                // A target out of reach is refused, not wrapped.
                const int32_t wrapped = offset > 0x7FFF ? offset - 0x10000 : offset < -0x8000 ? offset + 0x10000 : offset;
                fits = fits && wrapped >= -128 && wrapped <= 127;
                bytes[1] = uint8_t(wrapped);
            }
            if (!fits) continue;
            found = op;
            if (mode != Relative) {
                bytes[1] = uint8_t(value);
                bytes[2] = uint8_t(value >> 8);
            }
        }
    }
    if (found < 0) return;
    bytes[0] = uint8_t(found);
    const int n = instructionLength(found);
    poke(a, n, bytes);
    // Echo on the command's row, then the prompt for the next one.
    TextScreen& s = *currentScreen;
    s.cursor.row--;
    if (s.cursor.row < firstRow) s.cursor.row = firstRow;
    printInstruction(a, 'A');
    lineDown();
    char prompt[8];
    std::snprintf(prompt, sizeof prompt, "A%.4x", unsigned((a + uint32_t(n)) & 0xFFFF));
    printRow(prompt);
    s.cursor.column = 6;
    finishRow();
}

void McMonitor::huntDisassembly() {
    uint32_t a = argValues[0] & 0xFFFF;
    const uint32_t end = argValues[1] & 0xFFFF;
    const char* pattern = argStrings[2].c_str();
    // An empty pattern finds nothing (and reads nothing outside it).
    if (!pattern[0]) return;
    char star[48];
    std::snprintf(star, sizeof star, "*%s", pattern);
    while (a < end) {
        uint8_t bytes[3];
        peek(a, 3, bytes);
        const int n = instructionLength(bytes[0]);
        String text = String(mnemonic(bytes[0])) + String(" ") + formatOperand(a, bytes);
        if (globMatch(star, text.c_str())) {
            listOneInstruction(a);
            lineDown();
        }
        a += uint32_t(n);
    }
}
