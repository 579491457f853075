// The 6510 interpreter: the bus cycle (countdown, event dispatch, access),
// the access paths through the tag map, reset, the interrupt sequence, the
// I-flag rules, JAM and the trap call, and the 256 opcode bodies, each
// composed from its addressing mode's cycle table and its operation
// (cpu6510_opcodes.h).
#include "machine/c64.h"
#include "machine/cpu/cpu6510_opcodes.h"

using namespace cpu6510;

// The access paths are a few instructions each: keep them inside the bodies.
#define VRN_HOT [[gnu::always_inline]] inline

namespace {

// The processor's working state during a run: registers and flags in locals.
struct Core {
    CPU6510& cpu;
    C64& m;
    const uint8_t* map;
    uint32_t* const ram;
    uint32_t* const rom;
    uint32_t cy;            // countdown to the next event
    uint32_t pc;            // not reduced to 16 bits until the instruction ends
    uint32_t a, x, y, sp;
    uint32_t nz, cw, vw;    // flag words (see CPU6510)
    uint32_t d, i;          // 8 or 0, 4 or 0

    Core(CPU6510& c, uint32_t countdown)
        : cpu(c), m(*c.machine), map(c.tagMap->tags), ram(c.ram), rom(c.rom), cy(countdown) {
        load();
    }

    // --- registers ---
    void unpack(uint32_t sr) {
        nz = ((sr & 0x80) << 8) | ((sr & 0x02) ? 0 : 2);
        cw = sr << 8;
        vw = sr << 1;
        d = sr & 8;
        i = sr & 4;
    }
    VRN_HOT uint32_t status(uint32_t b) const {
        return ((nz & 0x8080) ? 0x80 : 0) | ((vw & 0x80) ? 0x40 : 0) | 0x20 | b | d | i |
               ((nz & 0xFF) ? 0 : 0x02) | ((cw >> 8) & 1);
    }
    void load() {
        const CpuRegisters& r = cpu.registers;
        pc = r.PC;
        a = r.A;
        x = r.X;
        y = r.Y;
        sp = r.SP;
        unpack(r.SR);
        cpu.irqenable = i ? 0 : 1;
    }
    void store() {
        CpuRegisters& r = cpu.registers;
        r.PC = uint16_t(pc);
        r.A = uint8_t(a);
        r.X = uint8_t(x);
        r.Y = uint8_t(y);
        r.SP = uint8_t(sp);
        r.SR = uint8_t(status(0x10));
    }
    VRN_HOT uint32_t carry() const { return (cw >> 8) & 1; }

    // --- the bus cycle: count down, run the event due, then the access ---
    VRN_HOT void tickR() {
        if (--cy == 0) {
            cy = m.currentEventHandler(m);
            map = cpu.tagMap->tags;
        }
    }
    VRN_HOT void tickW() {
        if (--cy == 0) {
            cy = C64::dispatchEventInWriteCycle(m);
            map = cpu.tagMap->tags;
        }
    }

    // --- access paths ---
    uint32_t callRead(ReadHandler h, uint32_t address) {
        cpu.cyleft = cy;
        uint32_t v = h(m, address);
        cy = cpu.cyleft;
        map = cpu.tagMap->tags;
        return v & 0xFF;
    }
    void callWrite(uint32_t tag, uint32_t address, uint32_t value) {
        cpu.addr = address;
        cy = cpu.writeHandlers[tag](m, value, cy);
        map = cpu.tagMap->tags;
    }
    VRN_HOT uint32_t fetch(uint32_t address) {
        uint32_t t = map[address];
        if (t == TagRam)
            return ram[address];
        if (t < 0x80)
            return rom[address];
        return callRead(cpu.fetchHandlers[t], address);
    }
    VRN_HOT uint32_t read(uint32_t address) {
        uint32_t t = map[address];
        if (t == TagRam)
            return ram[address];
        if (t < 0x80)
            return rom[address];
        return callRead(cpu.readHandlers[t], address);
    }
    VRN_HOT void write(uint32_t address, uint32_t value) {
        uint32_t t = map[address];
        if (t < 0x80)
            ram[address] = value;
        else if (t == TagColorRam)
            cpu.colorRam[(address - 0xD800) & 0x3FF] = value & 0x0F;
        else
            callWrite(t, address, value);
    }
    // Extra reads and the write-back of the old value reach only I/O.
    VRN_HOT void dummyRead(uint32_t address) {
        uint32_t t = map[address];
        if (t >= 0x80 && t != TagColorRam)
            callRead(cpu.readHandlers[t], address);
    }
    VRN_HOT void dummyWrite(uint32_t address, uint32_t value) {
        uint32_t t = map[address];
        if (t >= 0x80 && t != TagColorRam)
            callWrite(t, address, value);
    }
    // Zero page: $02-$FF straight to RAM, $00/$01 through the port handlers.
    VRN_HOT uint32_t zpRead(uint32_t z) {
        if (z < 2)
            return callRead(cpu.readHandlers[map[z]], z);
        return ram[z];
    }
    VRN_HOT void zpWrite(uint32_t z, uint32_t value) {
        if (z < 2)
            callWrite(map[z], z, value);
        else
            ram[z] = value;
    }
    void zpDummyWrite(uint32_t z, uint32_t value) {
        if (z < 2)
            callWrite(map[z], z, value);
    }
    VRN_HOT void push(uint32_t value) {
        ram[0x100 + sp] = value & 0xFF;
        sp = (sp - 1) & 0xFF;
    }
    VRN_HOT uint32_t pull() {
        sp = (sp + 1) & 0xFF;
        return ram[0x100 + sp];
    }
    VRN_HOT uint32_t operand() { return read(pc++); }

    // --- the I flag: clearing it with the IRQ line active checks next cycle ---
    void setInterruptFlag(uint32_t newI) {
        i = newI;
        cpu.irqenable = i ? 0 : 1;
        if (!i && cpu.irq) {
            m.scheduleInterruptCheck(cy);
            cy = m.resyncFromCpu(cy);
        }
    }

    // --- reset and the interrupt sequence ---
    void reset() {
        cpu.exception &= ~uint32_t(RequestReset);
        cpu.mode = 0;
        a = x = y = 0;
        sp = 0xFF;
        nz = 0;
        cw = vw = 0;
        d = 0;
        i = 4;
        cpu.irqenable = 0;
        tickR();
        uint32_t lo = read(0xFFFC);
        tickR();
        pc = lo | (read(0xFFFD) << 8);
    }
    // The two write cycles that put a return address on the stack.
    VRN_HOT void pushReturn(uint32_t ret) {
        tickW();
        push(ret >> 8);
        tickW();
        push(ret);
    }
    // The NMI's last three cycles, shared by the interrupt sequence and a BRK
    // it hijacks: status with B as given, then the vector at $FFFA.
    VRN_HOT void enterNmi(uint32_t b) {
        cpu.nmi = 0;
        cpu.nmienable = 0;
        tickW();
        push(status(b));
        cpu.irqenable = 0;
        cpu.exception &= ~uint32_t(RequestInterrupt);
        i = 4;
        tickR();
        if (!cpu.nmi)
            cpu.exception &= ~uint32_t(RequestInterrupt);
        uint32_t lo = read(0xFFFA);
        tickR();
        pc = lo | (read(0xFFFB) << 8);
    }
    void interrupt() {
        tickR();
        dummyRead(pc);
        tickR();
        dummyRead(pc);
        pushReturn(pc);
        if (cpu.nmi) {
            enterNmi(0);
            return;
        }
        tickW();
        push(status(0));
        cpu.irqenable = 0;
        i = 4;
        tickR();
        uint32_t lo = read(0xFFFE);
        if (!cpu.nmi)
            cpu.exception &= ~uint32_t(RequestInterrupt);
        tickR();
        pc = lo | (read(0xFFFF) << 8);
    }
    void serveInterrupts() {
        while (cpu.exception & RequestInterrupt) {
            if (cpu.mode & ModeJammed) {
                cpu.exception &= ~uint32_t(RequestInterrupt);
                break;
            }
            interrupt();
        }
    }
    // The byte the next fetch would see, without side effects.
    uint32_t peekOpcode() const {
        uint32_t t = map[pc];
        if (t == TagRam)
            return ram[pc];
        if (t < 0x80)
            return rom[pc];
        if (t == TagColorRam)
            return cpu.colorRam[(pc - 0xD800) & 0x3FF];
        return 0xFF;
    }
    // A taken branch within its page and BRK end without the step between
    // instructions unless a request was pending by their noted cycle; a later
    // interrupt check waits for the end of the next instruction. When only the
    // stop was pending, the run still stops here, and that interrupt is held
    // over the stop, so where a run ends changes nothing.
    bool pollsAfter(uint32_t requested) {
        if ((requested & ~uint32_t(RequestStop)) != 0)
            return true;
        if (requested == 0)
            return false;
        if (cpu.exception & RequestInterrupt)
            cpu.interruptDeferred = 1;
        return true;
    }

    // The requests served between instructions; true when the run stops.
    bool endOfInstruction() {
        if (cpu.exception & RequestLatchOpcode) {
            cpu.lastReadData = peekOpcode();
            cpu.exception &= ~uint32_t(RequestLatchOpcode);
        }
        if (!cpu.interruptDeferred)
            serveInterrupts();
        if (cpu.exception & RequestPcWrap) {
            pc &= 0xFFFF;
            cpu.exception &= ~uint32_t(RequestPcWrap);
        }
        if (cpu.exception & RequestStop) {
            cpu.exception &= ~uint32_t(RequestStop);
            store();
            return true;
        }
        return false;
    }

    // --- operations ---
    void adc(uint32_t v) {
        if (d) {
            a = cpu.adcDecimal(a, v, carry());
            nz = cpu.nzWord;
            cw = cpu.carryWord;
            vw = cpu.overflowWord;
            return;
        }
        uint32_t s = a + v + carry();
        vw = (a ^ s) & (v ^ s);
        cw = s;
        a = s & 0xFF;
        nz = a;
    }
    void sbc(uint32_t v) {
        if (d) {
            a = cpu.sbcDecimal(a, v, carry());
            nz = cpu.nzWord;
            cw = cpu.carryWord;
            vw = cpu.overflowWord;
            return;
        }
        uint32_t diff = a - v - (1 - carry());
        vw = (a ^ v) & (a ^ diff);
        cw = ~diff & 0xFFFF;
        a = diff & 0xFF;
        nz = a;
    }
    void compare(uint32_t r, uint32_t v) {
        cw = r >= v ? 0x100 : 0;
        nz = (r - v) & 0xFF;
    }
    void arr(uint32_t v) {
        uint32_t t = a & v;
        uint32_t r = (t >> 1) | (carry() << 7);
        nz = r;
        if (!d) {
            a = r;
            cw = (r & 0x40) << 2;
            vw = ((r >> 6) ^ (r >> 5)) << 7;
            return;
        }
        vw = (t ^ r) << 1;
        if ((t & 0x0F) >= 5)
            r = (r & 0xF0) | ((r + 6) & 0x0F);
        if ((t & 0xF0) >= 0x50) {
            a = (r + 0x60) & 0xFF;
            cw = 0x100;
        } else {
            a = r;
            cw = 0;
        }
    }

    template <Op O>
    void readOp(uint32_t v) {
        if constexpr (O == ORA) nz = a |= v;
        else if constexpr (O == AND) nz = a &= v;
        else if constexpr (O == EOR) nz = a ^= v;
        else if constexpr (O == ADC) adc(v);
        else if constexpr (O == SBC) sbc(v);
        else if constexpr (O == CMP) compare(a, v);
        else if constexpr (O == CPX) compare(x, v);
        else if constexpr (O == CPY) compare(y, v);
        else if constexpr (O == BIT) { nz = ((v & 0x80) << 8) | (a & v); vw = v << 1; }
        else if constexpr (O == LDA) nz = a = v;
        else if constexpr (O == LDX) nz = x = v;
        else if constexpr (O == LDY) nz = y = v;
        else if constexpr (O == LAX) nz = a = x = v;
        else if constexpr (O == NOP) (void)v;
        else if constexpr (O == LAS) nz = a = x = sp = v & sp;
        else if constexpr (O == ANC) { nz = a &= v; cw = a << 1; }
        else if constexpr (O == ASR) { uint32_t t = a & v; cw = (t & 1) << 8; nz = a = t >> 1; }
        else if constexpr (O == ARR) arr(v);
        else if constexpr (O == ANE) nz = a = (a | 0xEE) & x & v;
        else if constexpr (O == LXA) nz = a = x = (a | 0xEE) & v;
        else if constexpr (O == SBX) { uint32_t t = a & x; cw = t >= v ? 0x100 : 0; nz = x = (t - v) & 0xFF; }
    }
    template <Op O>
    uint32_t writeValue() const {
        if constexpr (O == STA) return a;
        else if constexpr (O == STX) return x;
        else if constexpr (O == STY) return y;
        else return a & x;      // SAX
    }
    template <Op O>
    uint32_t modify(uint32_t v) {
        uint32_t r;
        if constexpr (O == ASL || O == SLO) { cw = v << 1; r = (v << 1) & 0xFF; }
        else if constexpr (O == ROL || O == RLA) { r = ((v << 1) | carry()) & 0xFF; cw = v << 1; }
        else if constexpr (O == LSR || O == SRE) { cw = (v & 1) << 8; r = v >> 1; }
        else if constexpr (O == ROR || O == RRA) { r = (v >> 1) | (carry() << 7); cw = (v & 1) << 8; }
        else if constexpr (O == INC || O == ISB) r = (v + 1) & 0xFF;
        else r = (v - 1) & 0xFF;   // DEC, DCP
        nz = r;
        return r;
    }
    // After the new value is written: the combining half of the undocumented ones.
    template <Op O>
    void combine(uint32_t r) {
        if constexpr (O == SLO) nz = a |= r;
        else if constexpr (O == RLA) nz = a &= r;
        else if constexpr (O == SRE) nz = a ^= r;
        else if constexpr (O == RRA) adc(r);
        else if constexpr (O == DCP) compare(a, r);
        else if constexpr (O == ISB) sbc(r);
        else (void)r;
    }
    template <Op O>
    void implied() {
        if constexpr (O == CLC) cw = 0;
        else if constexpr (O == SEC) cw = 0x100;
        else if constexpr (O == CLI) setInterruptFlag(0);
        else if constexpr (O == SEI) { i = 4; cpu.irqenable = 0; }
        else if constexpr (O == CLD) d = 0;
        else if constexpr (O == SED) d = 8;
        else if constexpr (O == CLV) vw = 0;
        else if constexpr (O == TAX) nz = x = a;
        else if constexpr (O == TAY) nz = y = a;
        else if constexpr (O == TXA) nz = a = x;
        else if constexpr (O == TYA) nz = a = y;
        else if constexpr (O == TSX) nz = x = sp;
        else if constexpr (O == TXS) sp = x;
        else if constexpr (O == INX) nz = x = (x + 1) & 0xFF;
        else if constexpr (O == INY) nz = y = (y + 1) & 0xFF;
        else if constexpr (O == DEX) nz = x = (x - 1) & 0xFF;
        else if constexpr (O == DEY) nz = y = (y - 1) & 0xFF;
        else if constexpr (O == NOPI) {}
        else if constexpr (O == ASLA) a = modify<ASL>(a);
        else if constexpr (O == ROLA) a = modify<ROL>(a);
        else if constexpr (O == LSRA) a = modify<LSR>(a);
        else if constexpr (O == RORA) a = modify<ROR>(a);
    }
    template <Op O>
    bool condition() const {
        if constexpr (O == BPL) return !(nz & 0x8080);
        else if constexpr (O == BMI) return (nz & 0x8080) != 0;
        else if constexpr (O == BVC) return !(vw & 0x80);
        else if constexpr (O == BVS) return (vw & 0x80) != 0;
        else if constexpr (O == BCC) return !(cw & 0x100);
        else if constexpr (O == BCS) return (cw & 0x100) != 0;
        else if constexpr (O == BNE) return (nz & 0xFF) != 0;
        else return (nz & 0xFF) == 0;   // BEQ
    }
    // SHA, SHX, SHY, SHS: the stored value is ANDed with the base's high
    // byte + 1, and a crossed page puts that value into the address's high byte.
    template <Op O>
    void writeHigh(uint32_t base, uint32_t index) {
        uint32_t h1 = ((base >> 8) + 1) & 0xFF;
        uint32_t v;
        if constexpr (O == SHA) v = a & x & h1;
        else if constexpr (O == SHX) v = x & h1;
        else if constexpr (O == SHY) v = y & h1;
        else { sp = a & x; v = sp & h1; }
        uint32_t target = base + index;
        if (((base & 0xFF) + index) > 0xFF)
            target = (v << 8) | (target & 0xFF);
        write(target, v);
    }

    // The last cycles at an effective address known in full: the read, the
    // write, or the read, write-back of the old value and write of the new.
    template <Op O>
    VRN_HOT void atAddress(uint32_t address) {
        constexpr OpClass K = classOf(O);
        if constexpr (K == ReadClass) {
            tickR();
            readOp<O>(read(address));
        } else if constexpr (K == WriteClass) {
            tickW();
            write(address, writeValue<O>());
        } else {
            tickR();
            uint32_t v = read(address);
            tickW();
            dummyWrite(address, v);
            uint32_t r = modify<O>(v);
            tickW();
            write(address, r);
            combine<O>(r);
        }
    }

    // --- addressing modes x operation classes ---
    // Returns false only where the end-of-instruction step is skipped.
    template <Mode M, Op O>
    bool execute() {
        constexpr OpClass K = classOf(O);
        if constexpr (M == Special) {
            return special<O>();
        } else if constexpr (M == Imp) {
            pc++;
            if constexpr (O == SEI) {
                // I is set before the event of the second cycle: an IRQ that
                // arrives then is no longer polled by this SEI, and the next
                // instruction sees I set (a check scheduled earlier still fires).
                implied<O>();
                tickR();
            } else {
                tickR();
                implied<O>();
            }
            return true;
        } else if constexpr (M == Rel) {
            pc++;
            tickR();
            uint32_t offset = operand();
            if (!condition<O>())
                return true;
            uint32_t requested = cpu.exception;
            uint32_t target = pc + uint32_t(int32_t(int8_t(offset)));
            tickR();
            dummyRead(pc);
            if ((target >> 8) == (pc >> 8)) {
                pc = target;
                return pollsAfter(requested);
            }
            tickR();
            dummyRead((pc & 0xFF00) | (target & 0xFF));
            pc = target & 0xFFFF;
            return true;
        } else if constexpr (M == Imm) {
            pc++;
            tickR();
            readOp<O>(operand());
            return true;
        } else if constexpr (M == Zp || M == ZpX || M == ZpY) {
            pc++;
            tickR();
            uint32_t z = operand();
            if constexpr (M != Zp) {
                tickR();
                z = (z + (M == ZpX ? x : y)) & 0xFF;
            }
            if constexpr (K == ReadClass) {
                tickR();
                // NOP zp reads through the map (only $00/$01 reach a handler).
                readOp<O>(M == Zp && O == NOP ? read(z) : zpRead(z));
            } else if constexpr (K == WriteClass) {
                tickW();
                zpWrite(z, writeValue<O>());
            } else {
                tickR();
                uint32_t v = zpRead(z);
                tickW();
                zpDummyWrite(z, v);
                uint32_t r = modify<O>(v);
                tickW();
                zpWrite(z, r);
                combine<O>(r);
            }
            return true;
        } else if constexpr (M == Abs) {
            pc++;
            tickR();
            uint32_t lo = operand();
            tickR();
            atAddress<O>(lo | (operand() << 8));
            return true;
        } else {
            // AbsX, AbsY, IzX, IzY
            pc++;
            tickR();
            uint32_t base;
            uint32_t index = 0;
            if constexpr (M == AbsX || M == AbsY) {
                uint32_t lo = operand();
                tickR();
                base = lo | (operand() << 8);
                index = M == AbsX ? x : y;
            } else if constexpr (M == IzX) {
                uint32_t z = operand();
                tickR();
                z = (z + x) & 0xFF;
                tickR();
                uint32_t lo = zpRead(z);
                tickR();
                base = lo | (zpRead((z + 1) & 0xFF) << 8);
            } else {
                uint32_t z = operand();
                tickR();
                uint32_t lo = zpRead(z);
                tickR();
                base = lo | (zpRead((z + 1) & 0xFF) << 8);
                index = y;
            }
            uint32_t address = base + index;
            bool crossed = ((base & 0xFF) + index) > 0xFF;
            uint32_t unfixed = (base & 0xFF00) | (address & 0xFF);
            if constexpr (M == IzX) {
                // (zp,X) has no indexing after the pointer.
                atAddress<O>(address);
            } else if constexpr (K == ReadClass) {
                tickR();
                if (!crossed) {
                    readOp<O>(read(address));
                } else {
                    dummyRead(unfixed);
                    atAddress<O>(address);
                }
            } else {
                // Stores and read-modify-writes read the unfixed address first.
                tickR();
                dummyRead(unfixed);
                if constexpr (O == SHA || O == SHX || O == SHY || O == SHS) {
                    tickW();
                    writeHigh<O>(base, index);
                } else {
                    atAddress<O>(address);
                }
            }
            return true;
        }
    }

    template <Op O>
    bool special() {
        if constexpr (O == JAM) {
            if (cpu.exception & RequestTrap) {
                cpu.exception &= ~uint32_t(RequestTrap);
                store();
                cpu.cyleft = cy;
                m.handleTrap(&cpu.registers);
                load();
                cy = cpu.cyleft;
                map = cpu.tagMap->tags;
            } else {
                cpu.mode |= ModeJammed;
            }
            return true;
        } else if constexpr (O == BRK) {
            pc++;
            tickR();
            dummyRead(pc);
            pushReturn(pc + 1);
            if (cpu.nmi) {
                enterNmi(0x10);
                return true;
            }
            tickW();
            push(status(0x10));
            cpu.irqenable = 0;
            i = 4;
            uint32_t requested = cpu.exception;
            tickR();
            if (!cpu.nmi)
                cpu.exception &= ~uint32_t(RequestInterrupt);
            uint32_t lo = read(0xFFFE);
            tickR();
            pc = lo | (read(0xFFFF) << 8);
            return pollsAfter(requested);
        } else if constexpr (O == JSR) {
            pc++;
            tickR();
            uint32_t lo = operand();
            tickR();
            pushReturn(pc);
            tickR();
            pc = lo | (read(pc) << 8);
            return true;
        } else if constexpr (O == RTS) {
            pc++;
            tickR();
            dummyRead(pc);
            tickR();
            tickR();
            uint32_t lo = pull();
            tickR();
            uint32_t target = lo | (pull() << 8);
            tickR();
            dummyRead(target);
            pc = target + 1;
            return true;
        } else if constexpr (O == RTI) {
            pc++;
            tickR();
            dummyRead(pc);
            tickR();
            tickR();
            uint32_t sr = pull();
            uint32_t oldI = i;
            unpack(sr);
            uint32_t newI = i;
            i = oldI;
            setInterruptFlag(newI);
            tickR();
            uint32_t lo = pull();
            tickR();
            pc = lo | (pull() << 8);
            return true;
        } else if constexpr (O == JMP) {
            pc++;
            tickR();
            uint32_t lo = operand();
            tickR();
            pc = lo | (read(pc) << 8);
            return true;
        } else if constexpr (O == JMPI) {
            pc++;
            tickR();
            uint32_t lo = operand();
            tickR();
            uint32_t hi = operand() << 8;
            tickR();
            uint32_t target = read(hi | lo);
            tickR();
            pc = target | (read(hi | ((lo + 1) & 0xFF)) << 8);
            return true;
        } else if constexpr (O == PHA || O == PHP) {
            pc++;
            tickR();
            tickW();
            push(O == PHA ? a : status(0x10));
            return true;
        } else if constexpr (O == PLA) {
            pc++;
            tickR();
            tickR();
            tickR();
            nz = a = pull();
            return true;
        } else {    // PLP
            pc++;
            tickR();
            tickR();
            tickR();
            uint32_t sr = pull();
            unpack(sr);
            uint32_t newI = i;
            setInterruptFlag(newI);
            return true;
        }
    }
};

template <int N>
inline bool executeOpcode(Core& c) {
    return c.execute<OpcodeTable[N].mode, OpcodeTable[N].op>();
}

#define VRN_OPCODE(n) case n: check = executeOpcode<n>(c); break;
#define VRN_OPCODES16(h)                                                               \
    VRN_OPCODE(h + 0) VRN_OPCODE(h + 1) VRN_OPCODE(h + 2) VRN_OPCODE(h + 3)           \
    VRN_OPCODE(h + 4) VRN_OPCODE(h + 5) VRN_OPCODE(h + 6) VRN_OPCODE(h + 7)           \
    VRN_OPCODE(h + 8) VRN_OPCODE(h + 9) VRN_OPCODE(h + 10) VRN_OPCODE(h + 11)         \
    VRN_OPCODE(h + 12) VRN_OPCODE(h + 13) VRN_OPCODE(h + 14) VRN_OPCODE(h + 15)

}  // namespace

uint32_t CPU6510::run(uint32_t countdown) {
    Core c(*this, countdown);
    if (exception & RequestReset) {
        interruptDeferred = 0;
        c.reset();
    }
    if (interruptDeferred)
        interruptDeferred = 0;      // served after this run's first instruction
    else
        c.serveInterrupts();
    for (;;) {
        c.tickR();
        uint32_t opcode = c.fetch(c.pc);
        bool check = true;
        switch (opcode & 0xFF) {
            VRN_OPCODES16(0x00) VRN_OPCODES16(0x10) VRN_OPCODES16(0x20) VRN_OPCODES16(0x30)
            VRN_OPCODES16(0x40) VRN_OPCODES16(0x50) VRN_OPCODES16(0x60) VRN_OPCODES16(0x70)
            VRN_OPCODES16(0x80) VRN_OPCODES16(0x90) VRN_OPCODES16(0xA0) VRN_OPCODES16(0xB0)
            VRN_OPCODES16(0xC0) VRN_OPCODES16(0xD0) VRN_OPCODES16(0xE0) VRN_OPCODES16(0xF0)
        }
        if (exception != 0 && check && c.endOfInstruction())
            return c.cy;
    }
}
