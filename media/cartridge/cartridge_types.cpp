// The 27 cartridge types: the handler kinds told once, then one table row per
// type composing them with its banks, lines and signal behaviour. Register
// writes that only one type has sit just above the table.
#include <algorithm>

#include "machine/c64.h"
#include "media/cartridge/cartridge_types.h"

namespace {

using Kind = CartridgeLayout;

CartridgeState& cartOf(C64& c64) { return c64.cartridge; }
// Write handlers receive only the value and the countdown, so they take the address from the CPU.
// The mask keeps it within 0-$FFFF and so makes it usable as an index into the 64 KB arrays.
uint32_t writtenAddress(const C64& c64) { return c64.cpu.writeAddress & 0xFFFF; }
bool inRoml(uint32_t a) { return a >= 0x8000 && a < 0xA000; }
// This is where ROMH appears in Ultimax mode. The 16K mode's upper half at $A000 is not covered,
// and callers test for it separately. There is no upper bound, so the address must already be 16
// bits wide.
bool inRomh(uint32_t a) { return a >= 0xE000; }
bool ultimax(const C64& c64) { return c64.mmuBank == ModeUltimax; }
uint32_t ramByte(const C64& c64, uint32_t a) { return c64.ramCells[a & 0xFFFF] & 0xFF; }

// --- I/O reads ---
uint32_t readRegister(C64& c64, uint32_t) { return cartOf(c64).bankRegister; }
// Page is an absolute C64 address here, because bank[0] of an image type holds the whole 64 KB.
// With Page 0x9E00, a read of $DE05 gives the image byte at 0x9E05.
template <uint32_t Page>
uint32_t readImagePage(C64& c64, uint32_t a) { return cartOf(c64).bank[0][Page + (a & 0xFF)]; }
// Page is an offset into the selected bank, not a C64 address. With Page 0x1E00, $DE05 gives byte
// 0x1E05 of whichever bank is current.
template <uint32_t Page>
uint32_t readBankPage(C64& c64, uint32_t a) { return cartOf(c64).currentBank[Page + (a & 0xFF)]; }
uint32_t readZeroByte(C64&, uint32_t) { return 0; }
// Reading switches the memory mode, then gives Value's byte.
template <int Mode, ReadHandler Value>
uint32_t switchModeOnRead(C64& c64, uint32_t a) {
    c64.setMemoryMode(Mode);
    return Value(c64, a);
}
// The CPU gets the switching handler and the monitor's view gets Value alone, so looking at the
// address leaves the memory mode as it was. Value must therefore have no side effects itself.
template <int Mode, ReadHandler Value>
constexpr CartridgeRead modeSwitch{switchModeOnRead<Mode, Value>, Value};
// The low address bits select the bank; the read gives the bank number.
template <uint32_t Mask>
uint32_t bankByAddress(C64& c64, uint32_t a) {
    // With Mask 0x3F a read of $DE05 selects bank 5. The masks used in the table match the rows'
    // bank counts (0x3F with 64, 0x0F with 16), so the range check in selectBank does not alter
    // the number.
    selectBank(cartOf(c64), int(a & Mask));
    return cartOf(c64).bankRegister;
}
template <uint32_t Mask>
uint32_t bankByWriteAddress(C64& c64, uint32_t, uint32_t countdown) {
    // The value written does not matter: a write to $DE05 selects bank 5 just as a read does, and
    // the returned bank number is dropped.
    bankByAddress<Mask>(c64, writtenAddress(c64));
    return countdown;
}

// Use this only for handlers that change nothing, since the same function then serves both the CPU
// and the monitor.
constexpr CartridgeRead pure(ReadHandler h) { return {h, h}; }

// --- area reads (the full CPU address) ---
uint32_t readBank8(C64& c64, uint32_t a) { return cartOf(c64).currentBank[a & 0x1FFF]; }
uint32_t readBank16(C64& c64, uint32_t a) {
    // In Ultimax mode the cartridge answers only at $8000-$9FFF and from $E000 up; anything else
    // that reaches this handler reads as 0.
    if (ultimax(c64) && !inRoml(a) && !inRomh(a)) return 0;
    // The mask makes the upper half of the bank appear at both places ROMH can be: $A000 and $E000
    // each become offset 0x2000, while $8000 becomes offset 0.
    return cartOf(c64).currentBank[a & 0x3FFF];
}
uint32_t readRomlOnly(C64& c64, uint32_t a) {
    // The bank shows in 8K mode only. In any other mode, and outside $8000-$9FFF, the read gives 0
    // rather than the RAM beneath.
    return c64.mmuBank == Mode8K && inRoml(a) ? cartOf(c64).currentBank[a & 0x1FFF] : 0;
}

// --- area writes ---
uint32_t writeRamUnlessUltimax(C64& c64, uint32_t value, uint32_t countdown) {
    // Writes pass under the ROM into the C64's RAM, except in Ultimax mode, where they are
    // dropped.
    if (!ultimax(c64)) c64.ramCells[writtenAddress(c64)] = value & 0xFF;
    return countdown;
}
uint32_t writeCartridgeRam(C64& c64, uint32_t value, uint32_t countdown) {
    cartOf(c64).ram[writtenAddress(c64) & 0x1FFF] = uint8_t(value);
    return countdown;
}
// Unlike writeRamUnlessUltimax this does not look at the mode. Type 14 uses it because its bank
// lies over the KERNAL area, where a write has to reach the RAM below.
uint32_t writeC64Ram(C64& c64, uint32_t value, uint32_t countdown) {
    c64.ramCells[writtenAddress(c64)] = value & 0xFF;
    return countdown;
}
uint32_t ignoreByte(C64&, uint32_t, uint32_t countdown) { return countdown; }

// The I/O of a type that has switched itself out until the next reset.
void switchIoOut(C64& c64) {
    // The flag outlives this call: rebuildKernalArea reads it, and a reset clears it and
    // reinstalls the type's handlers. The memory mode is left to the caller.
    cartOf(c64).ioSwitchedOut = 1;
    installDefaultIo(c64);
}

// --- types 1 and 9: Action Replay, Atomic Power ---
// The control register at I/O1; bit 5 puts the 8 KB RAM at I/O2 and below
// $E000, bit 2 switches I/O out.
void controlFreezer(C64& c64, uint32_t v, int mode) {
    CartridgeState& cart = cartOf(c64);
    cart.bankRegister = uint8_t(v);
    // Bits 3 and 4 give the bank, 0-3. The register keeps the whole byte, which selectBank would
    // replace with the bank number, losing bit 5. For example, 0x28 selects bank 1 and turns the
    // RAM on.
    cart.currentBank = cart.bank[(v >> 3) & 3];
    c64.setMemoryMode(mode);
    // Once the default I/O handlers are in, the program can no longer reach this register, so the
    // bank and mode set just above stay until the signals or the machine change them.
    if (v & 4) switchIoOut(c64);
}
uint32_t writeControl1(C64& c64, uint32_t v, uint32_t countdown) {
    // Bit 1 becomes EXROM and bit 0, inverted, becomes GAME. So the low bits 0, 1, 2 and 3 give
    // 8K, 16K, off and Ultimax.
    controlFreezer(c64, v, int((v >> 1) & 1) + 2 * int(1 - (v & 1)));
    return countdown;
}
uint32_t writeControl9(C64& c64, uint32_t v, uint32_t countdown) {
    // The two line bits trade places compared with type 1: the low bits 0, 1, 2 and 3 give 8K,
    // off, 16K and Ultimax. The value 0x22 thus means 16K mode with the RAM on, the case in which
    // readArea9 puts RAM at $A000.
    int mode = int(v & 1) + 2 * int(1 - ((v >> 1) & 1));
    // By the formula above 0x0A would give 16K mode, so it is singled out here. A set bit 2 also
    // forces the mode off, whatever the line bits say.
    if ((v & 0xFF) == 0x0A || (v & 4)) mode = ModeOff;
    controlFreezer(c64, v, mode);
    return countdown;
}
uint32_t readFreezerIo2(C64& c64, uint32_t a) {
    CartridgeState& cart = cartOf(c64);
    // The mask turns $DF00-$DFFF into offsets 0x1F00-0x1FFF, so I/O2 shows the last page of the
    // RAM or of the current bank.
    return (cart.bankRegister & 0x20) ? cart.ram[a & 0x1FFF] : cart.currentBank[a & 0x1FFF];
}
uint32_t writeFreezerIo2(C64& c64, uint32_t v, uint32_t countdown) {
    CartridgeState& cart = cartOf(c64);
    // With the RAM switched off I/O2 shows ROM, so the write is dropped.
    if (cart.bankRegister & 0x20) cart.ram[writtenAddress(c64) & 0x1FFF] = uint8_t(v);
    return countdown;
}
uint32_t readArea1(C64& c64, uint32_t a) {
    CartridgeState& cart = cartOf(c64);
    // From $E000 up the ROM stays visible even with the RAM on, so in Ultimax mode the CPU still
    // finds its vectors in the bank. A reset or freeze selects bank 0, which also clears bit 5 and
    // so turns the RAM off.
    return (cart.bankRegister & 0x20) && a < 0xE000 ? cart.ram[a & 0x1FFF] : cart.currentBank[a & 0x1FFF];
}
uint32_t readArea9(C64& c64, uint32_t a) {
    CartridgeState& cart = cartOf(c64);
    bool ram = false;
    if (cart.bankRegister & 0x20) {
        // Where the RAM shows depends on the mode: in 16K mode only the upper half gives way and
        // $8000-$9FFF stays ROM, in Ultimax mode only $8000-$9FFF does, and otherwise everything
        // below $E000.
        switch (c64.mmuBank) {
        case Mode16K: ram = a >= 0xA000 && a < 0xE000; break;
        case ModeUltimax: ram = inRoml(a); break;
        default: ram = a < 0xE000; break;
        }
    }
    return ram ? cart.ram[a & 0x1FFF] : cart.currentBank[a & 0x1FFF];
}

// --- type 2: KCS Power Cartridge (256 bytes of RAM at I/O2) ---
uint32_t readKcsIo1(C64& c64, uint32_t a) {
    // Address bit 1 chooses the mode: reading $DE00 gives 8K and $DE02 switches off. Writes decode
    // the same bit differently, with $DE00 giving 16K and $DE02 Ultimax.
    c64.setMemoryMode(a & 2 ? ModeOff : Mode8K);
    return readImagePage<0x9E00>(c64, a);
}
uint32_t writeKcsIo1(C64& c64, uint32_t, uint32_t countdown) {
    c64.setMemoryMode(writtenAddress(c64) & 2 ? ModeUltimax : Mode16K);
    return countdown;
}
// The 256 bytes of RAM live in the first page of ramMap, whose entries would otherwise describe
// $0000-$00FF. Power-on clears exactly this page.
uint32_t readKcsRam(C64& c64, uint32_t a) { return cartOf(c64).ramMap[a & 0xFF]; }
uint32_t writeKcsRam(C64& c64, uint32_t v, uint32_t countdown) {
    cartOf(c64).ramMap[writtenAddress(c64) & 0xFF] = uint8_t(v);
    return countdown;
}
int freezeKcs(C64& c64) {
    // The old mode must be saved before freeze() switches to Ultimax, which is why this runs as
    // the onFreeze hook. The mode lands in bits 6 and 7: 8K (2) is stored as 0x80, off (3) as
    // 0xC0.
    cartOf(c64).ramMap[0x80] = uint8_t(c64.mmuBank << 6);
    return 1;
}

// --- type 3: Final Cartridge III, control at $DFFF ---
uint32_t peekFc3Io1(C64& c64, uint32_t a) {
    return (a & 0xFF) == 0 ? cartOf(c64).bankRegister : readBankPage<0x1E00>(c64, a);
}
uint32_t writeControl3(C64& c64, uint32_t v, uint32_t countdown) {
    // Only the last address of I/O2 is the register; writes to the rest of the page have no
    // effect.
    if (writtenAddress(c64) != 0xDFFF) return countdown;
    selectBank(cartOf(c64), int(v & 3));
    // This has to follow selectBank, which leaves the bare bank number in bankRegister. Writing
    // 0x12 selects bank 2, stores 0x12 and, from bits 4 and 5, sets mode 1 (Ultimax).
    cartOf(c64).bankRegister = uint8_t(v);
    c64.setMemoryMode(int((v >> 4) & 3));
    return countdown;
}

// --- types 5 and 19: Ocean, Magic Desk ---
uint32_t writeBank5(C64& c64, uint32_t v, uint32_t countdown) {
    CartridgeState& cart = cartOf(c64);
    v &= 0xFF;
    // Bit 7 makes no difference to the bank: 0x85 selects bank 5 just as 0x05 does. Values
    // 0x40-0x7F and 0xC0-0xFF match neither branch and change nothing.
    if (v <= 0x0F || (v >= 0x80 && v <= 0x8F)) {
        selectBank(cart, int(v & 0x0F));
    } else if ((v >= 0x10 && v <= 0x3F) || (v >= 0x90 && v <= 0xBF)) {
        // The chip's load address, recorded by oceanChip, decides which window the bank belongs
        // to. If bank 0x12 was loaded at $A000, writing 0x92 changes only the upper window and
        // leaves the one at $8000 alone.
        if (cart.bankLoadHigh[v & 0x3F] == 0xA0)
            cart.secondRegister = uint8_t(0x10 | (v & 0x0F));
        else
            selectBank(cart, int(v & 0x3F));
    }
    return countdown;
}
uint32_t writeBank19(C64& c64, uint32_t v, uint32_t countdown) {
    v &= 0xFF;
    if (v <= 0x3F) {
        selectBank(cartOf(c64), int(v));
        // Taking the mode from the lines again brings the cartridge back after 0x80 has switched
        // it off; the I/O1 handler stays installed in between.
        c64.setMemoryMode(modeOfLines(cartOf(c64)));
    } else if (v == 0x80) {
        c64.setMemoryMode(ModeOff);
    }
    return countdown;
}
uint32_t readArea5(C64& c64, uint32_t a) {
    CartridgeState& cart = cartOf(c64);
    if (inRoml(a) && (c64.mmuBank == Mode16K || c64.mmuBank == Mode8K)) return cart.currentBank[a & 0x1FFF];
    // The upper window has its own bank number, which is 0x10 after a reset. The mask keeps it
    // within the 64 banks.
    if (a >= 0xA000 && a < 0xC000 && c64.mmuBank == Mode16K) return cart.bank[cart.secondRegister & 63][a & 0x1FFF];
    return 0;
}

// --- type 6: Expert Cartridge ---
uint32_t readArea6(C64& c64, uint32_t a) {
    CartridgeState& cart = cartOf(c64);
    if (!ultimax(c64)) return cart.bank[0][a];
    // In Ultimax mode the 8 KB at 0x8000 of the image appear in both windows, so a read of the
    // reset vector at $FFFC comes from image byte 0x9FFC. Other addresses show the C64's RAM.
    return inRoml(a) || inRomh(a) ? cart.bank[0][0x8000 + (a & 0x1FFF)] : ramByte(c64, a);
}
uint32_t writeArea6(C64& c64, uint32_t v, uint32_t countdown) {
    CartridgeState& cart = cartOf(c64);
    uint32_t a = writtenAddress(c64);
    // The image changes only where ramMap marks RAM, so its ROM bytes are kept, while the C64's
    // RAM takes the byte in either case.
    if (cart.ramMap[a]) cart.bank[0][a] = uint8_t(v);
    c64.ramCells[a] = v & 0xFF;
    return countdown;
}
void resetExpert(C64& c64) {
    // Indexed by cartridgeMode, which setMode holds to 0-2. The hook runs last in resetRegisters,
    // so this mode replaces the one just set from the table.
    static const int modeOf[3] = {ModeOff, ModeUltimax, Mode8K};
    c64.setMemoryMode(modeOf[cartOf(c64).cartridgeMode]);
}
int freezeExpert(C64& c64) { return cartOf(c64).cartridgeMode == 1; }
void nmiExpert(C64& c64) {
    if (cartOf(c64).cartridgeMode == 1) c64.setMemoryMode(ModeUltimax);
}

// --- type 7: Fun Play; bit 7 switches the whole cartridge out ---
uint32_t writeBank7(C64& c64, uint32_t v, uint32_t countdown) {
    // Bits 3-5 are the low part of the bank and bit 0 is its top bit: 0x08 gives 1, 0x01 gives 8
    // and 0x39 gives 15. funPlayChip shuffles the chip numbers in the same way, so writing a
    // chip's number selects that chip.
    selectBank(cartOf(c64), int(((v & 1) << 3) | ((v >> 3) & 7)));
    if (v & 0x80) {
        switchIoOut(c64);
        MemoryMap& memory = c64.memory;
        // switchIoOut replaces only the I/O handlers, so the area's are replaced here. Without a
        // ramMap, the default read handler shows the C64's RAM.
        memory.fetchHandlers[TagCartridgeRom] = memory.readHandlers[TagCartridgeRom] = Cartridge::readBankByte;
        memory.writeHandlers[TagCartridgeRom] = Cartridge::writeBankByte;
        c64.setMemoryMode(ModeOff);
    }
    return countdown;
}

// --- type 8: Super Games, control at I/O2 ---
uint32_t writeControl8(C64& c64, uint32_t v, uint32_t countdown) {
    CartridgeState& cart = cartOf(c64);
    selectBank(cart, int(v & 3));
    cart.bankRegister = uint8_t(v & 0x0F);
    // Bit 2 clear means 16K whatever bit 3 says. With bit 2 set, bit 3 decides between 8K and off:
    // 0x06 gives bank 2 in 8K mode, 0x0C gives off.
    c64.setMemoryMode(!(v & 4) ? Mode16K : !(v & 8) ? Mode8K : ModeOff);
    return countdown;
}
void resetSuperGames(C64& c64) {
    // The line levels are overwritten too, so that a later modeOfLines also yields 16K.
    cartOf(c64).exrom = cartOf(c64).game = 0;
    c64.setMemoryMode(Mode16K);
}

// --- type 10: Epyx FastLoad, off 1,500 cycles after its last use ---
uint32_t nowCycle(const C64& c64) { return c64.eventcy - c64.cpu.parkedCountdown; }
bool timerExpired(const C64& c64, uint32_t now) {
    const CartridgeState& cart = c64.cartridge;
    // The frame is compared first because the cycle count starts again in each frame. On the
    // deadline cycle itself the timer still counts as running.
    return c64.frameCounter > cart.timeoutFrame || (c64.frameCounter == cart.timeoutFrame && now > cart.timeoutCycle);
}
void setTimer(C64& c64, uint32_t now, uint32_t add) {
    CartridgeState& cart = cartOf(c64);
    uint32_t frame = c64.frameCounter, cycle = now + add;
    // A deadline past the end of the frame carries into the next one, which keeps timeoutCycle
    // below cyclesFrame. With 19,656 cycles in a frame, cycle 19,000 plus 1,500 becomes cycle 844
    // of the following frame.
    while (cycle >= c64.cyclesFrame) {
        cycle -= c64.cyclesFrame;
        frame++;
    }
    cart.timeoutFrame = frame;
    cart.timeoutCycle = cycle;
}
uint32_t readArea10(C64& c64, uint32_t a) {
    uint32_t now = nowCycle(c64);
    // The expiry is noticed only when the area is read. The read that finds it already gets the
    // RAM byte, and one that comes in time starts the 1,500 cycles again.
    if (timerExpired(c64, now)) {
        c64.setMemoryMode(ModeOff);
        return ramByte(c64, a);
    }
    setTimer(c64, now, 1500);
    return cartOf(c64).bank[0][a];
}
uint32_t peekArea10(C64& c64, uint32_t a) {
    // The monitor's view neither restarts the timer nor switches the mode, so watching the area
    // cannot keep the cartridge alive.
    return timerExpired(c64, c64.cycle) ? ramByte(c64, a) : cartOf(c64).bank[0][a];
}
uint32_t writeTimer10(C64& c64, uint32_t, uint32_t countdown) {
    CartridgeState& cart = cartOf(c64);
    uint32_t now = c64.eventcy - countdown;
    // An expired deadline is moved up to now first, so that the 100 cycles below count from the
    // present and not from some long past time.
    if (timerExpired(c64, now)) setTimer(c64, now, 0);
    // Further by 100 cycles, to no more than now + 1,500.
    uint32_t frame = cart.timeoutFrame, cycle = cart.timeoutCycle;
    // setTimer is used here only to work out the limit. It overwrites the deadline, which is why
    // the old one was copied first and is put back below.
    setTimer(c64, now, 1500);
    uint32_t capFrame = cart.timeoutFrame, capCycle = cart.timeoutCycle;
    cart.timeoutFrame = frame;
    cart.timeoutCycle = cycle + 100;
    // One subtraction is enough, because the old cycle was below cyclesFrame and only 100 was
    // added.
    if (cart.timeoutCycle >= c64.cyclesFrame) {
        cart.timeoutCycle -= c64.cyclesFrame;
        cart.timeoutFrame++;
    }
    // A deadline 1,450 cycles away would become 1,550 and is cut to 1,500; an expired one simply
    // ends up 100 cycles ahead.
    if (cart.timeoutFrame > capFrame || (cart.timeoutFrame == capFrame && cart.timeoutCycle > capCycle)) {
        cart.timeoutFrame = capFrame;
        cart.timeoutCycle = capCycle;
    }
    c64.setMemoryMode(Mode8K);
    return countdown;
}
void resetEpyx(C64& c64) { setTimer(c64, c64.cycle, 1500); }

// --- type 14: Magic Formel, its bank in place of the KERNAL ---
uint32_t readFormelRam(C64& c64, uint32_t a) {
    CartridgeState& cart = cartOf(c64);
    // Five bits of page number times 256 cover the 8 KB exactly. With page 0x1F, $DE10 is RAM byte
    // 0x1F10.
    return cart.ram[(cart.secondRegister & 0x1F) * 256u + (a & 0xFF)];
}
uint32_t writeFormelRam(C64& c64, uint32_t v, uint32_t countdown) {
    CartridgeState& cart = cartOf(c64);
    cart.ram[(cart.secondRegister & 0x1F) * 256u + (writtenAddress(c64) & 0xFF)] = uint8_t(v);
    return countdown;
}
uint32_t writeControl14(C64& c64, uint32_t, uint32_t countdown) {
    CartridgeState& cart = cartOf(c64);
    uint32_t a = writtenAddress(c64);
    // The address carries the command and the value is ignored. As the handler sits on I/O2, this
    // branch means $DF00-$DF07, one address for each of the eight banks.
    if (a <= 0xDF07) {
        selectBank(cart, int(a & 7));
    } else if (a == 0xDF11) {
        // The flag must be set before the maps are rebuilt: rebuildKernalArea checks it and would
        // otherwise lay the bank over the KERNAL again.
        switchIoOut(c64);
        rebuildKernalArea(c64);
    } else if (a >= 0xDF80 && a <= 0xDF9F) {
        cart.secondRegister = uint8_t(a & 0x1F);
    }
    return countdown;
}
// resetRegisters has cleared ioSwitchedOut by now, so the rebuild puts the bank back over the
// KERNAL even after a write to $DF11.
void resetFormel(C64& c64) { rebuildKernalArea(c64); }
int freezeFormel(C64& c64) {
    rebuildKernalArea(c64);
    return 1;
}

// --- type 18: Zaxxon; reading $8xxx or $9xxx picks the $A000 bank ---
uint32_t zaxxonRoml(const CartridgeState& cart, uint32_t a) {
    // For this type secondRegister holds the size of the $8000 chip in pages. A 4 KB chip (0x10)
    // repeats in the upper half, so $9234 reads its byte 0x0234.
    return cart.bank[0][a & (cart.secondRegister == 0x10 ? 0x0FFF : 0x1FFF)];
}
uint32_t readArea18(C64& c64, uint32_t a) {
    CartridgeState& cart = cartOf(c64);
    if (inRoml(a)) {
        // Address bit 12 tells $8xxx from $9xxx and leaves 0 or 1 here, which later picks bank 1
        // or 2 for $A000. Bank 0 is the ROML chip itself.
        cart.bankRegister = uint8_t((a >> 12) & 1);
        return zaxxonRoml(cart, a);
    }
    return a >= 0xA000 && a < 0xC000 ? cart.bank[1 + cart.bankRegister][a & 0x1FFF] : 0;
}
// Repeats readArea18 without storing bankRegister, so the monitor cannot flip the $A000 bank.
uint32_t peekArea18(C64& c64, uint32_t a) {
    const CartridgeState& cart = c64.cartridge;
    if (inRoml(a)) return zaxxonRoml(cart, a);
    return a >= 0xA000 && a < 0xC000 ? cart.bank[1 + cart.bankRegister][a & 0x1FFF] : 0;
}
int zaxxonChip(CartridgeState& cart, const ChipPacket& chip) {
    if (chip.loadAddress == 0x8000) {
        // This is settled while the file is loaded and must survive a reset, hence resetSecond =
        // keep in the type's row.
        cart.secondRegister = uint8_t(chip.size >> 8);
        return 0;
    }
    return chip.loadAddress == 0xA000 ? 1 + (chip.bankNumber & 1) : -1;
}

// --- type 20: Super Snapshot 5 ---
uint32_t writeControl20(C64& c64, uint32_t v, uint32_t countdown) {
    CartridgeState& cart = cartOf(c64);
    if (writtenAddress(c64) > 0xDE01) return countdown;
    // Bit 0 gives GAME and bit 1, inverted, gives EXROM. The low bits 0, 1, 2 and 3 therefore mean
    // Ultimax, off, 16K and 8K.
    c64.setMemoryMode((v & 1 ? 2 : 0) + (v & 2 ? 0 : 1));
    // The bank number is split over bits 2 and 4: 0x04 gives 1, 0x10 gives 2 and 0x14 gives 3.
    uint8_t b = uint8_t(((v >> 2) & 1) | (((v >> 4) & 1) << 1));
    selectBank(cart, v & 8 ? 0 : b);
    cart.ramSelect = !(v & 2);
    // The RAM page follows the bank bits only while the RAM is selected; otherwise the last page
    // number is kept.
    if (cart.ramSelect) cart.secondRegister = b;
    return countdown;
}
uint32_t readArea20(C64& c64, uint32_t a) {
    CartridgeState& cart = cartOf(c64);
    if (ultimax(c64) && !inRoml(a) && !inRomh(a)) return 0;
    // Four pages of 8 KB make up the 32 KB: with page 3, $8123 is RAM byte 0x6123.
    if (cart.ramSelect && inRoml(a)) return cart.ram[(cart.secondRegister & 3) * 0x2000u + (a & 0x1FFF)];
    return cart.currentBank[a & 0x3FFF];
}
uint32_t writeArea20(C64& c64, uint32_t v, uint32_t countdown) {
    CartridgeState& cart = cartOf(c64);
    uint32_t a = writtenAddress(c64);
    if (cart.ramSelect && inRoml(a)) cart.ram[(cart.secondRegister & 3) * 0x2000u + (a & 0x1FFF)] = uint8_t(v);
    // The byte also goes to the C64's RAM, even when the cartridge RAM has just taken it, unless
    // the mode is Ultimax.
    return writeRamUnlessUltimax(c64, v, countdown);
}

// --- type 21: Comal-80 ---
uint32_t writeBank21(C64& c64, uint32_t v, uint32_t countdown) {
    selectBank(cartOf(c64), int(v & 3));
    c64.setMemoryMode(Mode16K);
    return countdown;
}

// --- type 22: Structured BASIC, by address at $DE00-$DE03 ---
void structuredBasic(C64& c64, uint32_t a) {
    // Only the low address byte counts, and $DE04-$DEFF do nothing. The I/O handlers stay in place
    // after $DE03, so touching $DE00 or $DE02 switches the cartridge on again.
    switch (a & 0xFF) {
    case 0: case 1: selectBank(cartOf(c64), 0); c64.setMemoryMode(Mode8K); break;
    case 2: selectBank(cartOf(c64), 1); c64.setMemoryMode(Mode8K); break;
    case 3: c64.setMemoryMode(ModeOff); break;
    default: break;
    }
}
uint32_t readStructuredBasic(C64& c64, uint32_t a) {
    structuredBasic(c64, a);
    return readOpenBus(c64, a);
}
uint32_t writeStructuredBasic(C64& c64, uint32_t, uint32_t countdown) {
    structuredBasic(c64, writtenAddress(c64));
    return countdown;
}
// Bit 3 of the chip's number is the bank, so chips 0 and 8 become banks 0 and 1.
int structuredBasicChip(CartridgeState&, const ChipPacket& chip) { return (chip.bankNumber >> 3) & 1; }

// --- type 23: Ross ---
uint32_t readRossIo1(C64& c64, uint32_t a) {
    // bankCount reaches 2 only when rossChip has met an odd-numbered chip. Without one, bank 1
    // holds no data and the read leaves the bank alone.
    if (cartOf(c64).bankCount > 1) selectBank(cartOf(c64), 1);
    return readOpenBus(c64, a);
}
int rossChip(CartridgeState& cart, const ChipPacket& chip) {
    if (chip.bankNumber & 1) cart.bankCount = 2;
    return chip.bankNumber & 1;
}

// --- types 24-26: Dela EPROM boards ---
uint32_t writeBank24(C64& c64, uint32_t v, uint32_t countdown) {
    int b = int(((v & 3) << 2) | ((v >> 4) & 3));
    // Bits 0-1 are the high part and bits 4-5 the low part of b. The values 4-11 stand for banks
    // 1-8, the rest for bank 0: 0x01 gives b = 4 and bank 1, 0x32 gives b = 11 and bank 8.
    selectBank(cartOf(c64), b >= 4 && b <= 11 ? b - 3 : 0);
    c64.setMemoryMode(v & 0x80 ? ModeOff : Mode8K);
    return countdown;
}
uint32_t writeBank25(C64& c64, uint32_t v, uint32_t countdown) {
    v &= 0xFF;
    int bank = 0;
    // A bank is chosen by the one bit that is low: 0xFB has bit 2 clear and selects bank 2. Any
    // pattern that does not have exactly one of bits 1-7 low, with all others high, leaves bank 0.
    for (int n = 1; n < 8; n++)
        if (v == (0xFFu & ~(1u << n))) bank = n;
    selectBank(cartOf(c64), bank);
    c64.setMemoryMode(v == 0xFF ? ModeOff : Mode8K);
    return countdown;
}
uint32_t writeBank26(C64& c64, uint32_t v, uint32_t countdown) {
    v &= 0xFF;
    // Bit 3 must be set and bits 6 and 7 clear, else bank 0. Bits 0-2 count within a group of
    // eight, and bits 4-5, inverted, choose the group: 0x38 gives bank 1, 0x2A gives 1 + 2 + 8 =
    // 11 and 0x0F gives 32, the last one.
    int bank = (v & 8) && v < 0x40 ? 1 + int(v & 7) + int(((~v) >> 1) & 0x18) : 0;
    selectBank(cartOf(c64), bank);
    c64.setMemoryMode(v & 0x80 ? ModeOff : Mode8K);
    return countdown;
}
int delaChip24(CartridgeState&, const ChipPacket& chip) {
    if (chip.size == 0x2000 && chip.bankNumber <= 8) return chip.bankNumber;
    // A 32 KB chip of bank 1 or 2 fills four banks from 4b - 3 (the caller splits it).
    if (chip.size == 0x8000 && (chip.bankNumber == 1 || chip.bankNumber == 2)) return 4 * chip.bankNumber - 3;
    return -1;
}
template <int Last>
int delaChip(CartridgeState&, const ChipPacket& chip) {
    return chip.size == 0x2000 && chip.bankNumber <= Last ? chip.bankNumber : -1;
}
int chipLowByte(const ChipPacket& chip) { return chip.bankNumber & 0xFF; }
template <int Mask, int Limit>
int maskedChip(CartridgeState&, const ChipPacket& chip) {
    // Mask and limit act differently on a number that is too high: with <3, 4> chip 5 folds onto
    // bank 1, with <31, 4> it yields -1, which names no bank.
    int b = chipLowByte(chip) & Mask;
    return b < Limit ? b : -1;
}
int funPlayChip(CartridgeState&, const ChipPacket& chip) {
    int b = chipLowByte(chip);
    return ((b & 1) << 3) | ((b >> 3) & 7);
}
int oceanChip(CartridgeState& cart, const ChipPacket& chip) {
    int b = chipLowByte(chip) & 63;
    // writeBank5 needs this later to tell a bank meant for $A000 from one meant for $8000.
    cart.bankLoadHigh[b] = uint8_t(chip.loadAddress >> 8);
    return b;
}

constexpr CartridgeRead imageArea = pure(Cartridge::readBankByte);
constexpr CartridgeRead bank8 = pure(readBank8);
constexpr CartridgeRead bank16 = pure(readBank16);
constexpr CartridgeRead romlOnly = pure(readRomlOnly);
constexpr CartridgeRead openBus = pure(readOpenBus);
constexpr CartridgeRead zero = pure(readZeroByte);

// The position of a row is its CRT type number, so rows must not be reordered or left out. Fields
// a row does not name take the defaults of CartridgeTypeInfo, and those it names must follow the
// order of the declaration there.
const CartridgeTypeInfo typeTable[cartridgeTypeCount] = {
    {.name = "Normal cartridge", .keepsReu = true, .area = imageArea},
    {.name = "Action Replay", .layout = Kind::Banks8K, .banks = 4, .ramBytes = 0x2000, .exrom = 0, .game = 1,
     .io1Read = pure(readRegister), .io2Read = pure(readFreezerIo2), .area = pure(readArea1),
     .io1Write = writeControl1, .io2Write = writeFreezerIo2, .areaWrite = writeCartridgeRam,
     .bankOfChip = maskedChip<3, 4>, .freezeMode = ModeUltimax, .freezeBank = 0},
    {.name = "KCS Power Cartridge", .exrom = 1, .game = 0,
     .io1Read = {readKcsIo1, readImagePage<0x9E00>}, .io2Read = pure(readKcsRam), .area = imageArea,
     .io1Write = writeKcsIo1, .io2Write = writeKcsRam, .freezeMode = ModeUltimax, .onFreeze = freezeKcs},
    {.name = "Final Cartridge III", .layout = Kind::Banks16K, .banks = 4, .exrom = 0, .game = 0,
     .io1Read = {readBankPage<0x1E00>, peekFc3Io1}, .io2Read = pure(readBankPage<0x1F00>), .area = bank16,
     .io1Write = ignoreByte, .io2Write = writeControl3, .areaWrite = ignoreByte, .bankOfChip = maskedChip<3, 4>,
     .freezeMode = ModeUltimax, .freezeBank = 0},
    {.name = "Simons' BASIC", .keepsReu = true, .io1Read = modeSwitch<Mode8K, readZeroByte>, .area = imageArea,
     .io1Write = [](C64& c64, uint32_t, uint32_t cd) { c64.setMemoryMode(Mode16K); return cd; }},
    {.name = "Ocean type 1", .layout = Kind::Banks8K, .banks = 64, .keepsReu = true, .resetSecond = 0x10,
     .io1Read = openBus, .area = pure(readArea5), .io1Write = writeBank5, .areaWrite = writeRamUnlessUltimax,
     .bankOfChip = oceanChip},
    {.name = "Expert Cartridge", .keepsReu = true, .modeOn = modeUnchanged,
     .io1Read = modeSwitch<ModeOff, readZeroByte>, .area = pure(readArea6), .io1Write = ignoreByte,
     .areaWrite = writeArea6, .ramCellWrite = Cartridge::writeBankByte, .freezeMode = ModeUltimax,
     .onReset = resetExpert, .onFreeze = freezeExpert, .onNmi = nmiExpert},
    {.name = "Fun Play, Power Play", .layout = Kind::Banks8K, .banks = 16, .exrom = 0, .game = 1, .keepsReu = true,
     .io1Read = openBus, .area = romlOnly, .io1Write = writeBank7, .areaWrite = writeRamUnlessUltimax,
     .bankOfChip = funPlayChip},
    {.name = "Super Games", .layout = Kind::Banks16K, .banks = 4, .exrom = 0, .game = 0, .io1Read = openBus,
     .area = bank16, .io1Write = ignoreByte, .io2Write = writeControl8, .areaWrite = writeRamUnlessUltimax,
     .bankOfChip = maskedChip<31, 4>, .onReset = resetSuperGames},
    {.name = "Atomic Power", .layout = Kind::Banks8K, .banks = 4, .ramBytes = 0x2000, .exrom = 0, .game = 1,
     .io1Read = pure(readRegister), .io2Read = pure(readFreezerIo2), .area = pure(readArea9),
     .io1Write = writeControl9, .io2Write = writeFreezerIo2, .areaWrite = writeCartridgeRam,
     .bankOfChip = maskedChip<31, 4>, .freezeMode = ModeUltimax, .freezeBank = 0},
    {.name = "Epyx FastLoad", .exrom = 0, .game = 1, .io1Read = openBus, .io2Read = pure(readImagePage<0x9F00>),
     .area = {readArea10, peekArea10}, .io1Write = writeTimer10, .onReset = resetEpyx},
    {.name = "Westermann Learning", .exrom = 0, .game = 0, .io1Read = openBus,
     .io2Read = modeSwitch<Mode8K, readZeroByte>, .area = imageArea, .io1Write = ignoreByte},
    {.name = "Rex Utility", .exrom = 0, .game = 1, .io1Read = openBus, .io2Read = modeSwitch<ModeOff, readZeroByte>,
     .area = imageArea, .io1Write = ignoreByte},
    {.name = "Final Cartridge I", .layout = Kind::Banks16K, .banks = 1, .exrom = 0, .game = 0,
     .io1Read = modeSwitch<ModeOff, readBankPage<0x1E00>>, .io2Read = modeSwitch<Mode16K, readBankPage<0x1F00>>,
     .area = bank16, .io1Write = [](C64& c64, uint32_t, uint32_t cd) { c64.setMemoryMode(ModeOff); return cd; },
     .io2Write = [](C64& c64, uint32_t, uint32_t cd) { c64.setMemoryMode(Mode16K); return cd; },
     .areaWrite = writeRamUnlessUltimax, .bankOfChip = maskedChip<3, 1>, .freezeMode = ModeUltimax, .freezeBank = 0},
    {.name = "Magic Formel", .layout = Kind::Banks8K, .banks = 8, .ramBytes = 0x2000, .exrom = 0, .game = 1,
     .modeOn = ModeOff, .modeReset = ModeOff, .io1Read = pure(readFormelRam), .io2Read = zero, .area = bank8,
     .io1Write = writeFormelRam, .io2Write = writeControl14, .areaWrite = writeC64Ram, .bankOfChip = maskedChip<7, 8>,
     .freezeMode = ModeOff, .freezeBank = 1, .freezeRamPage = 0x1F, .onReset = resetFormel,
     .onFreeze = freezeFormel},
    {.name = "C64 Game System, System 3", .layout = Kind::Banks8K, .banks = 64, .exrom = 0, .game = 1,
     .modeOn = Mode8K, .modeReset = Mode8K, .io1Read = {bankByAddress<0x3F>, readRegister}, .io2Read = zero,
     .area = bank8, .io1Write = bankByWriteAddress<0x3F>, .areaWrite = writeRamUnlessUltimax,
     .freezeMode = Mode8K, .freezeBank = 0},
    {.name = "Warp Speed", .modeOn = Mode8K, .modeReset = Mode16K, .io1Read = pure(readImagePage<0x9E00>),
     .io2Read = pure(readImagePage<0x9F00>), .area = imageArea,
     .io1Write = [](C64& c64, uint32_t, uint32_t cd) { c64.setMemoryMode(Mode16K); return cd; },
     .io2Write = [](C64& c64, uint32_t, uint32_t cd) { c64.setMemoryMode(ModeOff); return cd; },
     .freezeMode = Mode16K},
    {.name = "Dinamic", .layout = Kind::Banks8K, .banks = 16, .exrom = 0, .game = 1, .modeOn = Mode8K,
     .modeReset = Mode8K, .io1Read = {bankByAddress<0x0F>, readRegister}, .area = bank8,
     .io1Write = bankByWriteAddress<0x0F>, .areaWrite = writeRamUnlessUltimax, .freezeMode = Mode8K,
     .freezeBank = 0},
    {.name = "Zaxxon, Super Zaxxon", .layout = Kind::Banks8K, .banks = 3, .keepsReu = true, .resetSecond = keep,
     .io1Read = openBus, .area = {readArea18, peekArea18}, .areaWrite = writeRamUnlessUltimax,
     .bankOfChip = zaxxonChip},
    {.name = "Magic Desk, Domark, HES Australia", .layout = Kind::Banks8K, .banks = 64, .keepsReu = true,
     .resetSecond = 0x10, .io1Read = openBus, .area = pure(readArea5), .io1Write = writeBank19,
     .areaWrite = writeRamUnlessUltimax, .bankOfChip = oceanChip},
    {.name = "Super Snapshot 5", .layout = Kind::Banks16K, .banks = 4, .ramBytes = 0x8000, .exrom = 0, .game = 0,
     .io1Read = pure(readBankPage<0x1E00>), .area = pure(readArea20), .io1Write = writeControl20,
     .areaWrite = writeArea20, .bankOfChip = maskedChip<3, 4>, .freezeMode = ModeUltimax},
    {.name = "Comal-80", .layout = Kind::Banks16K, .banks = 4, .exrom = 0, .game = 0,
     .io1Read = pure(readBankPage<0x1E00>), .area = bank16, .io1Write = writeBank21,
     .areaWrite = writeRamUnlessUltimax, .bankOfChip = maskedChip<3, 4>},
    {.name = "Structured BASIC", .layout = Kind::Banks8K, .banks = 2, .exrom = 0, .game = 1, .keepsReu = true,
     .io1Read = {readStructuredBasic, readOpenBus}, .area = romlOnly, .io1Write = writeStructuredBasic,
     .bankOfChip = structuredBasicChip},
    {.name = "Ross", .layout = Kind::Banks16K, .banks = 2, .exrom = 0, .game = 0, .keepsReu = true,
     .io1Read = {readRossIo1, readOpenBus}, .io2Read = modeSwitch<Mode16K, readZeroByte>, .area = bank16,
     .io1Write = ignoreByte, .bankOfChip = rossChip},
    {.name = "Dela EP64", .layout = Kind::Banks8K, .banks = 9, .exrom = 0, .game = 1, .keepsReu = true,
     .io1Read = openBus, .area = romlOnly, .io1Write = writeBank24, .areaWrite = writeRamUnlessUltimax,
     .bankOfChip = delaChip24, .chipFillsBanks = true},
    {.name = "Dela EP7x8", .layout = Kind::Banks8K, .banks = 8, .exrom = 0, .game = 1, .keepsReu = true,
     .io1Read = openBus, .area = romlOnly, .io1Write = writeBank25, .areaWrite = writeRamUnlessUltimax,
     .bankOfChip = delaChip<7>},
    {.name = "Dela EP256", .layout = Kind::Banks8K, .banks = 33, .exrom = 0, .game = 1, .keepsReu = true,
     .io1Read = openBus, .area = romlOnly, .io1Write = writeBank26, .areaWrite = writeRamUnlessUltimax,
     .bankOfChip = delaChip<32>},
};

}  // namespace

const CartridgeTypeInfo& cartridgeTypeInfo(CartridgeType type) {
    // An unknown type falls back to the row of the normal cartridge, so callers get a valid row
    // for any number.
    return typeTable[type >= 0 && type < cartridgeTypeCount ? type : 0];
}

void selectBank(CartridgeState& cart, int n) {
    int count = cartridgeTypeInfo(cart.hardwareType).banks;
    // The limit is the type's bank count from the table, not the number of banks that hold data. A
    // number outside it selects bank 0.
    if (n < 0 || n >= count) n = 0;
    // This overwrites whatever control byte was in the register. Callers that need the full byte
    // afterwards store it after this call.
    cart.bankRegister = uint8_t(n);
    cart.currentBank = cart.bank[n];
}

// Any non-zero level counts as 1, so the result stays within the four modes: EXROM 0 with GAME 1
// gives 2 (8K), EXROM 1 with GAME 0 gives 1 (Ultimax).
int modeOfLines(const CartridgeState& cart) { return (cart.exrom != 0) + 2 * (cart.game != 0); }
