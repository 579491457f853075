// The NMOS 6502 instruction set as data: for each of the 256 opcodes its
// addressing mode and its operation. The core composes each opcode's body
// from these two (addressing.h, dispatch.h); the tests pin the table's facts.
#pragma once
#include <cstdint>

namespace nmos6502 {

enum Mode : uint8_t {
    Imp,        // implied and accumulator: 2 cycles
    Imm,
    Zp,
    ZpX,
    ZpY,
    Abs,
    AbsX,
    AbsY,
    IzX,        // (zp,X)
    IzY,        // (zp),Y
    Rel,        // branches
    Special,    // BRK, JSR, RTI, RTS, JMP, stack, JAM: their own cycle tables
};

enum Op : uint8_t {
    // read class
    ORA, AND, EOR, ADC, SBC, CMP, CPX, CPY, BIT, LDA, LDX, LDY, LAX, NOP, LAS,
    ANC, ASR, ARR, ANE, LXA, SBX,
    // write class
    STA, STX, STY, SAX, SHA, SHX, SHY, SHS,
    // read-modify-write class
    ASL, ROL, LSR, ROR, INC, DEC, SLO, RLA, SRE, RRA, DCP, ISB,
    // implied
    CLC, SEC, CLI, SEI, CLD, SED, CLV, TAX, TAY, TXA, TYA, TSX, TXS, INX, INY, DEX, DEY,
    NOPI, ASLA, ROLA, LSRA, RORA,
    // branches
    BPL, BMI, BVC, BVS, BCC, BCS, BNE, BEQ,
    // specials
    BRK, JSR, RTI, RTS, JMP, JMPI, PHA, PHP, PLA, PLP, JAM,
};

// The same undocumented operations under the names other opcode lists give them.
constexpr Op TAS = SHS;     // SP = A AND X, then the SHS store
constexpr Op ALR = ASR;     // A AND operand, then LSR A
constexpr Op ISC = ISB;     // INC, then SBC

enum OpClass : uint8_t { ReadClass, WriteClass, RmwClass, ImpliedClass, BranchClass, SpecialClass };

constexpr OpClass classOf(Op op) {
    return op <= SBX ? ReadClass
         : op <= SHS ? WriteClass
         : op <= ISB ? RmwClass
         : op <= RORA ? ImpliedClass
         : op <= BEQ ? BranchClass
                     : SpecialClass;
}

struct Opcode {
    Mode mode;
    Op op;
};

// Row = high digit, column = low digit.
constexpr Opcode OpcodeTable[256] = {
    // 0x
    {Special, BRK}, {IzX, ORA}, {Special, JAM}, {IzX, SLO}, {Zp, NOP}, {Zp, ORA}, {Zp, ASL}, {Zp, SLO},
    {Special, PHP}, {Imm, ORA}, {Imp, ASLA}, {Imm, ANC}, {Abs, NOP}, {Abs, ORA}, {Abs, ASL}, {Abs, SLO},
    // 1x
    {Rel, BPL}, {IzY, ORA}, {Special, JAM}, {IzY, SLO}, {ZpX, NOP}, {ZpX, ORA}, {ZpX, ASL}, {ZpX, SLO},
    {Imp, CLC}, {AbsY, ORA}, {Imp, NOPI}, {AbsY, SLO}, {AbsX, NOP}, {AbsX, ORA}, {AbsX, ASL}, {AbsX, SLO},
    // 2x
    {Special, JSR}, {IzX, AND}, {Special, JAM}, {IzX, RLA}, {Zp, BIT}, {Zp, AND}, {Zp, ROL}, {Zp, RLA},
    {Special, PLP}, {Imm, AND}, {Imp, ROLA}, {Imm, ANC}, {Abs, BIT}, {Abs, AND}, {Abs, ROL}, {Abs, RLA},
    // 3x
    {Rel, BMI}, {IzY, AND}, {Special, JAM}, {IzY, RLA}, {ZpX, NOP}, {ZpX, AND}, {ZpX, ROL}, {ZpX, RLA},
    {Imp, SEC}, {AbsY, AND}, {Imp, NOPI}, {AbsY, RLA}, {AbsX, NOP}, {AbsX, AND}, {AbsX, ROL}, {AbsX, RLA},
    // 4x
    {Special, RTI}, {IzX, EOR}, {Special, JAM}, {IzX, SRE}, {Zp, NOP}, {Zp, EOR}, {Zp, LSR}, {Zp, SRE},
    {Special, PHA}, {Imm, EOR}, {Imp, LSRA}, {Imm, ASR}, {Special, JMP}, {Abs, EOR}, {Abs, LSR}, {Abs, SRE},
    // 5x
    {Rel, BVC}, {IzY, EOR}, {Special, JAM}, {IzY, SRE}, {ZpX, NOP}, {ZpX, EOR}, {ZpX, LSR}, {ZpX, SRE},
    {Imp, CLI}, {AbsY, EOR}, {Imp, NOPI}, {AbsY, SRE}, {AbsX, NOP}, {AbsX, EOR}, {AbsX, LSR}, {AbsX, SRE},
    // 6x
    {Special, RTS}, {IzX, ADC}, {Special, JAM}, {IzX, RRA}, {Zp, NOP}, {Zp, ADC}, {Zp, ROR}, {Zp, RRA},
    {Special, PLA}, {Imm, ADC}, {Imp, RORA}, {Imm, ARR}, {Special, JMPI}, {Abs, ADC}, {Abs, ROR}, {Abs, RRA},
    // 7x
    {Rel, BVS}, {IzY, ADC}, {Special, JAM}, {IzY, RRA}, {ZpX, NOP}, {ZpX, ADC}, {ZpX, ROR}, {ZpX, RRA},
    {Imp, SEI}, {AbsY, ADC}, {Imp, NOPI}, {AbsY, RRA}, {AbsX, NOP}, {AbsX, ADC}, {AbsX, ROR}, {AbsX, RRA},
    // 8x
    {Imm, NOP}, {IzX, STA}, {Imm, NOP}, {IzX, SAX}, {Zp, STY}, {Zp, STA}, {Zp, STX}, {Zp, SAX},
    {Imp, DEY}, {Imm, NOP}, {Imp, TXA}, {Imm, ANE}, {Abs, STY}, {Abs, STA}, {Abs, STX}, {Abs, SAX},
    // 9x
    {Rel, BCC}, {IzY, STA}, {Special, JAM}, {IzY, SHA}, {ZpX, STY}, {ZpX, STA}, {ZpY, STX}, {ZpY, SAX},
    {Imp, TYA}, {AbsY, STA}, {Imp, TXS}, {AbsY, SHS}, {AbsX, SHY}, {AbsX, STA}, {AbsY, SHX}, {AbsY, SHA},
    // Ax
    {Imm, LDY}, {IzX, LDA}, {Imm, LDX}, {IzX, LAX}, {Zp, LDY}, {Zp, LDA}, {Zp, LDX}, {Zp, LAX},
    {Imp, TAY}, {Imm, LDA}, {Imp, TAX}, {Imm, LXA}, {Abs, LDY}, {Abs, LDA}, {Abs, LDX}, {Abs, LAX},
    // Bx
    {Rel, BCS}, {IzY, LDA}, {Special, JAM}, {IzY, LAX}, {ZpX, LDY}, {ZpX, LDA}, {ZpY, LDX}, {ZpY, LAX},
    {Imp, CLV}, {AbsY, LDA}, {Imp, TSX}, {AbsY, LAS}, {AbsX, LDY}, {AbsX, LDA}, {AbsY, LDX}, {AbsY, LAX},
    // Cx
    {Imm, CPY}, {IzX, CMP}, {Imm, NOP}, {IzX, DCP}, {Zp, CPY}, {Zp, CMP}, {Zp, DEC}, {Zp, DCP},
    {Imp, INY}, {Imm, CMP}, {Imp, DEX}, {Imm, SBX}, {Abs, CPY}, {Abs, CMP}, {Abs, DEC}, {Abs, DCP},
    // Dx
    {Rel, BNE}, {IzY, CMP}, {Special, JAM}, {IzY, DCP}, {ZpX, NOP}, {ZpX, CMP}, {ZpX, DEC}, {ZpX, DCP},
    {Imp, CLD}, {AbsY, CMP}, {Imp, NOPI}, {AbsY, DCP}, {AbsX, NOP}, {AbsX, CMP}, {AbsX, DEC}, {AbsX, DCP},
    // Ex
    {Imm, CPX}, {IzX, SBC}, {Imm, NOP}, {IzX, ISB}, {Zp, CPX}, {Zp, SBC}, {Zp, INC}, {Zp, ISB},
    {Imp, INX}, {Imm, SBC}, {Imp, NOPI}, {Imm, SBC}, {Abs, CPX}, {Abs, SBC}, {Abs, INC}, {Abs, ISB},
    // Fx
    {Rel, BEQ}, {IzY, SBC}, {Special, JAM}, {IzY, ISB}, {ZpX, NOP}, {ZpX, SBC}, {ZpX, INC}, {ZpX, ISB},
    {Imp, SED}, {AbsY, SBC}, {Imp, NOPI}, {AbsY, ISB}, {AbsX, NOP}, {AbsX, SBC}, {AbsX, INC}, {AbsX, ISB},
};

}  // namespace nmos6502
