// The cartridge port on test CRTs built here: each type starts from its own
// code with the real KERNAL, the registers of the banked types, freeze, the
// VIC-II's Ultimax view, the REU beside a cartridge, side-effect-free peeks
// and the KERNAL area of type 14 with traps and breakpoints in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "machine/c64.h"
#include "machine/reu/reu.h"
#include "media/cartridge/cartridge.h"
#include "tests/media/cartridge/crt_builder.h"
#include "tests/support/headless_machine.h"
#include "tests/support/test_roms.h"

namespace {

// Does not boot anything: it seeds the random state, switches the drives off and loads the ROMs.
// The reset comes later, from plugIn(). Returns null when the ROMs cannot be loaded, so callers
// assert the pointer before using it.
std::unique_ptr<C64> bootedMachine(uint32_t seed) {
    auto m = std::make_unique<C64>();
    m->seedRandom(seed);
    m->setDriveEmulation(0);
    if (!headless::loadRoms(*m, vrntest::romFolder())) return nullptr;
    return m;
}

// Attached, switched in and powered on, as the program does it.
bool plugIn(C64& m, const crt::File& file) {
    // A file that attachCrt() refuses ends here, before the machine is switched over or reset.
    if (!Cartridge::attachCrt(m, file.bytes.data(), file.bytes.size())) return false;
    Cartridge::setEnabled(m, 1);
    // The reset comes last, so that the power-on already sees the cartridge in the memory map.
    m.hardReset();
    return true;
}

// With 7 as the last argument the access reaches the cartridge registers at $DE00 and $DF00, which
// most tests below depend on. peek() passes the same 7, but must leave banks and timers alone; the
// CartridgePeek tests hold it to that.
void poke(C64& m, uint32_t address, uint8_t value) { m.pokeMemory(address, 1, &value, 7); }
uint8_t peek(C64& m, uint32_t address) {
    uint8_t v = 0;
    m.peekMemory(address, 1, &v, 7);
    return v;
}
// A processor read through the map in force, with its side effects.
uint32_t cpuRead(C64& m, uint32_t address) {
    // The tag of the address in the current map decides the source: RAM, a ROM cell for tags below
    // $80, or else a read handler, which may switch banks as a real access would.
    uint32_t tag = m.memory.currentMap->tags[address];
    if (tag == TagRam) return m.ramCells[address];
    if (tag < 0x80) return m.romCells[address];
    // The handler is called from outside the processor's loop here, so the distance from the
    // current cycle to eventcy is stored by hand first.
    m.cpu.parkedCountdown = m.eventcy - m.cycle;
    return m.memory.readHandlers[tag](m, address) & 0xFF;
}

// A banked file whose bank b holds 0x40 + b everywhere and b at offset $123.
crt::File bankedFile(int type, int count, size_t size, int exrom = 0, int game = 1) {
    // Every bank also carries $80 + b at offset $1E05, so bank 2 reads $42 in general, $02 at
    // $0123 and $82 at $1E05. The size must be above $1E05, because the marks are written without
    // a check.
    crt::File f(type, exrom, game);
    for (int b = 0; b < count; b++) {
        std::vector<uint8_t> bank(size, uint8_t(0x40 + b));
        bank[0x123] = uint8_t(b);
        bank[0x1E05] = uint8_t(0x80 + b);
        f.chip(0, b, 0x8000, bank);
    }
    return f;
}

// --- starting from the cartridge's own code -------------------------------

enum class Layout { Roml8K, Rom16K, Romh8K, KcsAt_A000 };

// The type, exrom and game values go into the CRT file. The layout picks which test program is
// assembled and at which address its chip is placed.
struct StartCase {
    const char* name;
    int type, exrom, game;
    Layout layout;
};

// A 16 KB image for $8000-$BFFF. The KERNAL's reset finds the mark at $8004 and jumps through the
// vector at $8000. The code then jumps on to $A000, so it reaches its exit only if the upper 8 KB
// are mapped too. The 0 in A is the value the test expects at $D7FF.
const char* const autostartCode = R"(
        * = $8000
        .word start, start
        .byte $c3, $c2, $cd, $38, $30      ; the KERNAL's autostart mark
start   sei
        lda #COLOUR
        sta $d020
        jmp high
        .fill $a000-*, $ea
high    ldx #0
        ldy #0
        lda #0
        sta $d7ff                         ; the test's exit address
-       jmp -
        .fill $c000-*, $ea
)";

// An 8 KB image that replaces the KERNAL: the processor takes its reset vector from $FFFC, the
// last four bytes of the image, and no KERNAL code runs first.
const char* const resetVectorCode = R"(
        * = $e000
start   sei
        lda #COLOUR
        sta $d020
        ldx #0
        ldy #0
        lda #0
        sta $d7ff
-       jmp -
        .fill $fffc-*, $ea
        .word start, start
)";

// Puts the assembler constant in front of the source, for example "COLOUR = 2" for type 1, so one
// source serves every type.
std::string withColour(const char* source, int colour) {
    return "COLOUR = " + std::to_string(colour) + "\n" + source;
}

class CartridgeStart : public ::testing::TestWithParam<StartCase> {};

// Builds a CRT whose bank 0 holds the test program, powers on with it and waits for the write to
// $D7FF. The border colour shows that this type's own program ran.
TEST_P(CartridgeStart, RunsItsOwnCodeAtPowerOn) {
    VRN_REQUIRE_ROMS();
    if (!crt::have64tass()) GTEST_SKIP() << "64tass is not installed";
    const StartCase& c = GetParam();
    // Gives 1 to 14, never 0, which fits the four bits of the border register: type 14 gets 1 and
    // type 26 gets 13.
    const int colour = 1 + c.type % 14;
    crt::File file(c.type, c.exrom, c.game);
    // Both of these layouts use the image assembled for $E000; for type 2 only the chip's load
    // address in the file changes to $A000.
    if (c.layout == Layout::Romh8K || c.layout == Layout::KcsAt_A000) {
        std::vector<uint8_t> code = crt::assemble(withColour(resetVectorCode, colour));
        ASSERT_EQ(code.size(), 0x2000u);
        file.chip(0, 0, c.layout == Layout::Romh8K ? 0xE000 : 0xA000, code);
    } else {
        std::vector<uint8_t> code = crt::assemble(withColour(autostartCode, colour));
        ASSERT_EQ(code.size(), 0x4000u);
        if (c.layout == Layout::Roml8K) {
            // The 8 KB cartridges run all of it from ROML.
            std::string source = withColour(autostartCode, colour);
            // The search texts and the lengths 8 and 23 must match autostartCode exactly, so
            // change them together. If a text is not found, replace() throws.
            source.replace(source.find("jmp high"), 8, "jmp low2");
            // Dropping the fill up to $A000 puts the second half of the program right behind the
            // first, where an 8 KB cartridge still has ROM.
            source.replace(source.find(".fill $a000-*, $ea\nhigh"), 23, "low2");
            code = crt::assemble(source);
            // The last fill still pads the image up to $C000, so it is cut back to the 8 KB that
            // the chip holds.
            code.resize(0x2000, 0xEA);
        }
        file.chip(0, 0, 0x8000, code);
    }
    // Every other bank of a banked type differs from bank 0.
    static const int imageTypes[] = {0, 2, 4, 6, 10, 11, 12, 16};
    // The other banks are full of $02, an opcode that halts the 6510, and have no autostart mark.
    // A type that powers on in the wrong bank therefore never writes to $D7FF. Types 7 and 22 get
    // bank 8 for this, type 23 bank 1 and the rest banks 1 to 3.
    if (std::find(std::begin(imageTypes), std::end(imageTypes), c.type) == std::end(imageTypes))
        for (int b : c.type == 7 || c.type == 22 ? std::vector<int>{8} : c.type == 23 ? std::vector<int>{1}
                                                                                     : std::vector<int>{1, 2, 3})
            file.chip(0, b, c.type == 18 ? 0xA000 : 0x8000, crt::filled(0x2000, 0x02));
    // A fresh machine for each seed shows that the start does not depend on one random power-on
    // state.
    for (uint32_t seed : {1u, 77u}) {
        auto m = bootedMachine(seed);
        ASSERT_TRUE(m);
        ASSERT_TRUE(plugIn(*m, file));
        headless::WriteWatch watch(*m, 0xD7FF);
        uint64_t cycles = 0;
        // The limit is two seconds of PAL cycles. The expected 0 is the byte the program stores,
        // not a status.
        EXPECT_EQ(headless::runUntilWrite(*m, watch, 985248 * 2, cycles), 0) << c.name << " seed " << seed;
        EXPECT_EQ(m->vic.regs[0x20] & 15, uint32_t(colour)) << c.name;
    }
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryBankScheme, CartridgeStart,
    ::testing::Values(StartCase{"generic8K", 0, 0, 1, Layout::Roml8K}, StartCase{"generic16K", 0, 0, 1, Layout::Rom16K},
                      StartCase{"kcs", 2, 1, 0, Layout::KcsAt_A000}, StartCase{"simons", 4, 0, 1, Layout::Roml8K},
                      StartCase{"epyx", 10, 0, 1, Layout::Roml8K}, StartCase{"westermann", 11, 0, 0, Layout::Rom16K},
                      StartCase{"rex", 12, 0, 1, Layout::Roml8K}, StartCase{"warpSpeed", 16, 0, 0, Layout::Rom16K},
                      StartCase{"actionReplay", 1, 0, 1, Layout::Roml8K}, StartCase{"ocean", 5, 0, 1, Layout::Roml8K},
                      StartCase{"funPlay", 7, 0, 1, Layout::Roml8K}, StartCase{"atomicPower", 9, 0, 1, Layout::Roml8K},
                      StartCase{"magicFormel", 14, 0, 1, Layout::Romh8K}, StartCase{"system3", 15, 0, 1, Layout::Roml8K},
                      StartCase{"dinamic", 17, 0, 1, Layout::Roml8K}, StartCase{"zaxxon", 18, 0, 1, Layout::Roml8K},
                      StartCase{"magicDesk", 19, 0, 1, Layout::Roml8K}, StartCase{"structuredBasic", 22, 0, 1, Layout::Roml8K},
                      StartCase{"delaEp64", 24, 0, 1, Layout::Roml8K}, StartCase{"delaEp7x8", 25, 0, 1, Layout::Roml8K},
                      StartCase{"delaEp256", 26, 0, 1, Layout::Roml8K}, StartCase{"finalCartridge3", 3, 0, 0, Layout::Rom16K},
                      StartCase{"superGames", 8, 0, 0, Layout::Rom16K}, StartCase{"finalCartridge1", 13, 0, 0, Layout::Rom16K},
                      StartCase{"superSnapshot5", 20, 0, 0, Layout::Rom16K}, StartCase{"comal80", 21, 0, 0, Layout::Rom16K},
                      StartCase{"ross", 23, 0, 0, Layout::Rom16K}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// --- registers of the banked types ----------------------------------------

class CartridgeRegisters : public ::testing::Test {
protected:
    // No ROMs are loaded, because these tests only access registers and memory and never run
    // processor code.
    void SetUp() override {
        m = std::make_unique<C64>();
        m->seedRandom(5);
    }
    void plug(const crt::File& f) { ASSERT_TRUE(plugIn(*m, f)); }
    CartridgeState& cart() { return m->cartridge; }
    std::unique_ptr<C64> m;
};

// The mmuBank numbers used throughout are 0 for 16K, 1 for Ultimax, 2 for 8K and 3 for the map
// without cartridge ROM. Here $22 gives 3, $23 gives 1, and bit 3 moves on to bank 1.
TEST_F(CartridgeRegisters, ActionReplayControlRegister) {
    plug(bankedFile(1, 4, 0x2000));
    poke(*m, 0xDE00, 0x22);
    EXPECT_EQ(cart().currentBank, cart().bank[0]);
    EXPECT_EQ(m->mmuBank, 3);
    poke(*m, 0xDF10, 0x5A);                         // bit 5: RAM at I/O2
    // I/O2 is a window on the last page of the 8 KB RAM, so $DF10 lands at offset $1F10.
    EXPECT_EQ(cart().ram[0x1F10], 0x5A);
    EXPECT_EQ(peek(*m, 0xDF10), 0x5A);
    poke(*m, 0xDE00, 0x23);
    EXPECT_EQ(m->mmuBank, 1);                       // Ultimax
    poke(*m, 0xDE00, 0x08);                         // bank 1, 8K
    EXPECT_EQ(cart().currentBank, cart().bank[1]);
    poke(*m, 0xDE00, 0x04);                         // I/O off until reset
    EXPECT_EQ(m->memory.readHandlers[TagIo1], readOpenBus);
    // The value that gave Ultimax above must now be ignored. The same write after the soft reset
    // works again, which proves that the reset reopened the register.
    poke(*m, 0xDE00, 0x23);
    EXPECT_NE(m->mmuBank, 1);
    m->softReset();
    EXPECT_EQ(peek(*m, 0xDE00), 0);
    EXPECT_EQ(cart().currentBank, cart().bank[0]);
    poke(*m, 0xDE00, 0x23);
    EXPECT_EQ(m->mmuBank, 1);
}

TEST_F(CartridgeRegisters, FinalCartridge3ControlAtDfffOnly) {
    plug(bankedFile(3, 4, 0x4000, 0, 0));
    poke(*m, 0xDFFF, 0x01);
    ASSERT_EQ(cart().currentBank, cart().bank[1]);
    // The step of $3F tries $DF00, $DF3F, $DF7E, $DFBD and $DFFC. If one of them were decoded, $12
    // would select bank 2 and Ultimax, and both checks below would fail.
    for (uint32_t a = 0xDF00; a < 0xDFFF; a += 0x3F) poke(*m, a, 0x12);
    EXPECT_EQ(cart().currentBank, cart().bank[1]);
    EXPECT_EQ(m->mmuBank, 0);
    poke(*m, 0xDFFF, 0x10);
    EXPECT_EQ(cart().currentBank, cart().bank[0]);
    EXPECT_EQ(m->mmuBank, 1);
    EXPECT_EQ(peek(*m, 0xDE05), 0x80);              // bank 0's byte $1E05
}

// The bank is chosen by the bit that is clear: $FB has bit 2 clear and gives bank 2, $FE has bit 0
// clear and gives bank 0. With no bit clear, $FF takes the cartridge out of the map until the next
// selection.
TEST_F(CartridgeRegisters, DelaEp7x8Banks) {
    plug(bankedFile(25, 8, 0x2000));
    poke(*m, 0xDE00, 0xFB);
    EXPECT_EQ(cart().currentBank, cart().bank[2]);
    EXPECT_EQ(m->mmuBank, 2);
    poke(*m, 0xDE00, 0xFF);
    EXPECT_EQ(m->mmuBank, 3);
    poke(*m, 0xDE00, 0xFE);
    EXPECT_EQ(cart().currentBank, cart().bank[0]);
    EXPECT_EQ(m->mmuBank, 2);
}

// Banks 0 to 15 load at $8000 and 16 to 31 at $A000, and each half keeps its own selection. $94
// without bit 7 is $14, bank 20, seen at $A000; $85 is bank 5, which changes $8000 and leaves bank
// 20 in place.
TEST_F(CartridgeRegisters, OceanRomhBankByLoadAddress) {
    crt::File f(5, 0, 0);
    for (int b = 0; b < 32; b++) f.chip(0, b, b >= 16 ? 0xA000 : 0x8000, crt::filled(0x2000, uint8_t(b)));
    plug(f);
    poke(*m, 0xDE00, 0x94);
    EXPECT_EQ(cart().secondRegister, 20);
    EXPECT_EQ(peek(*m, 0xA000), 20);
    poke(*m, 0xDE00, 0x85);
    EXPECT_EQ(peek(*m, 0x8000), 5);
    EXPECT_EQ(peek(*m, 0xA000), 20);
}

// A read at $8000-$8FFF picks ROMH bank 0 and one at $9000-$9FFF picks bank 1. The test needs
// cpuRead() for this, since a peek picks nothing.
TEST_F(CartridgeRegisters, ZaxxonPicksRomhBankByRomlRead) {
    crt::File f(18, 0, 0);
    f.chip(0, 0, 0x8000, crt::filled(0x1000, 0x77));
    f.chip(0, 0, 0xA000, crt::filled(0x2000, 0x11));
    f.chip(0, 1, 0xA000, crt::filled(0x2000, 0x22));
    plug(f);
    EXPECT_EQ(cart().secondRegister, 0x10);         // a 4 KB ROML, mirrored
    EXPECT_EQ(cpuRead(*m, 0x9123), 0x77);
    EXPECT_EQ(cpuRead(*m, 0xA000), 0x22);
    EXPECT_EQ(cpuRead(*m, 0x8123), 0x77);
    EXPECT_EQ(cpuRead(*m, 0xA000), 0x11);
    // The mark for the 4 KB ROML describes the file, so a reset must not lose it.
    m->softReset();
    EXPECT_EQ(cart().secondRegister, 0x10);
}

// --- type 10's timer, with real code ----------------------------------------

TEST(EpyxFastLoad, SwitchesItselfOffAfter1500CyclesAndBackOnAtIo1) {
    VRN_REQUIRE_ROMS();
    if (!crt::have64tass()) GTEST_SKIP() << "64tass is not installed";
    // The BASIC line calls 2061, which is $080D, the first byte after the line; a longer header
    // would need another number. The loop takes 9 cycles for each of 256 passes, about 2,300, and
    // the VIC-II's stolen cycles come on top, so it clearly outlasts the 1,500.
    const char* source = R"(
        * = $0801
        .word (+), 10
        .null $9e, "2061"
+       .word 0
        sei
        sta $de00          ; off since the boot: back for 100 cycles
        lda $8000
        sta $c100          ; the cartridge, for 1,500 cycles more
        ldx #0             ; about 2,500 cycles without a cartridge read
-       nop
        nop
        dex
        bne -
        lda $8000
        sta $c101          ; RAM now
        sta $de00          ; back for 100 cycles
        lda $8000
        sta $c102
        ldx #0
        ldy #0
        lda #0
        sta $d7ff
-       jmp -
)";
    std::vector<uint8_t> prg = crt::assemble(source, true);
    ASSERT_FALSE(prg.empty());
    crt::File f(10, 0, 1);
    // The ROM is full of $CC and the RAM below it gets $33 at $8000, so each stored byte tells
    // which of the two the processor read.
    f.chip(0, 0, 0x8000, crt::filled(0x2000, 0xCC));
    for (uint32_t seed : {3u, 4u}) {
        auto m = bootedMachine(seed);
        ASSERT_TRUE(m);
        ASSERT_TRUE(plugIn(*m, f));
        // Without an autostart mark in the ROM the KERNAL goes on to BASIC, which must be ready
        // before the program is injected.
        ASSERT_GT(headless::bootToReady(*m), 0);
        const uint8_t ramByte = 0x33;
        m->writeRam(0x8000, 1, &ramByte);
        ASSERT_TRUE(headless::injectAndRun(*m, prg));
        headless::WriteWatch watch(*m, 0xD7FF);
        uint64_t cycles = 0;
        ASSERT_EQ(headless::runUntilWrite(*m, watch, 985248, cycles), 0);
        EXPECT_EQ(m->ramCells[0xC100], 0xCCu);
        EXPECT_EQ(m->ramCells[0xC101], 0x33u);
        EXPECT_EQ(m->ramCells[0xC102], 0xCCu);
    }
}

// --- freeze ------------------------------------------------------------------

struct FreezeCase {
    int type;
    // Whether the button is expected to raise the NMI.
    bool freezes;
    int modeAfter;      // -1: as before
};

class FreezeButton : public ::testing::TestWithParam<FreezeCase> {};

// Two banks, 16 KB each for the listed types and 8 KB for the others. Bank b is filled with b + 1,
// so bank 0 reads 1 and bank 1 reads 2.
crt::File anyFile(int type) {
    static const int banks16[] = {3, 8, 13, 20, 21, 23};
    bool big = std::find(std::begin(banks16), std::end(banks16), type) != std::end(banks16);
    crt::File f(type, 0, 1);
    for (int b = 0; b < 2; b++) f.chip(0, b, 0x8000, crt::filled(big ? 0x4000 : 0x2000, uint8_t(b + 1)));
    return f;
}

TEST_P(FreezeButton, FollowsItsType) {
    const FreezeCase& c = GetParam();
    C64 m;
    ASSERT_TRUE(plugIn(m, anyFile(c.type)));
    // Type 6 ignores the button until its mode is 1, as ExpertFreezesOnlyInModeOn shows, so it is
    // set up first.
    if (c.type == 6) {
        Cartridge::setMode(m, 1);
        m.softReset();
    }
    int before = m.mmuBank;
    // Starts with the NMI clear and armed, so that a 1 afterwards can only come from the freeze
    // signal.
    m.cpu.nmi = 0;
    m.cpu.nmiArmed = 1;
    Cartridge::handleSignal(m, CartridgeFreeze);
    EXPECT_EQ(m.cpu.nmi, c.freezes ? 1u : 0u) << "type " << c.type;
    EXPECT_EQ(m.mmuBank, c.modeAfter < 0 ? before : c.modeAfter) << "type " << c.type;
}

// One row for each type from 0 to 26. The types that freeze do not all go to Ultimax: 14 ends in
// mode 3, 15 and 17 in mode 2, and 16 in mode 0.
INSTANTIATE_TEST_SUITE_P(
    EveryType, FreezeButton,
    ::testing::Values(FreezeCase{0, false, -1}, FreezeCase{1, true, 1}, FreezeCase{2, true, 1}, FreezeCase{3, true, 1},
                      FreezeCase{4, false, -1}, FreezeCase{5, false, -1}, FreezeCase{6, true, 1},
                      FreezeCase{7, false, -1}, FreezeCase{8, false, -1}, FreezeCase{9, true, 1},
                      FreezeCase{10, false, -1}, FreezeCase{11, false, -1}, FreezeCase{12, false, -1},
                      FreezeCase{13, true, 1}, FreezeCase{14, true, 3}, FreezeCase{15, true, 2},
                      FreezeCase{16, true, 0}, FreezeCase{17, true, 2}, FreezeCase{18, false, -1},
                      FreezeCase{19, false, -1}, FreezeCase{20, true, 1}, FreezeCase{21, false, -1},
                      FreezeCase{22, false, -1}, FreezeCase{23, false, -1}, FreezeCase{24, false, -1},
                      FreezeCase{25, false, -1}, FreezeCase{26, false, -1}),
    [](const ::testing::TestParamInfo<FreezeCase>& info) { return "type" + std::to_string(info.param.type); });

// Freshly plugged in, type 6 is out of the map and the button does nothing. Mode 2 changes the map
// at once, while mode 1 only takes effect with the next NMI.
TEST(CartridgeFreezeDetail, ExpertFreezesOnlyInModeOn) {
    C64 m;
    ASSERT_TRUE(plugIn(m, anyFile(6)));
    m.cpu.nmi = 0;
    Cartridge::handleSignal(m, CartridgeFreeze);
    EXPECT_EQ(m.cpu.nmi, 0u);
    EXPECT_EQ(m.mmuBank, 3);
    Cartridge::setMode(m, 2);
    EXPECT_EQ(m.mmuBank, 2);                        // "Program" at once
    Cartridge::setMode(m, 1);
    EXPECT_EQ(m.mmuBank, 2);                        // "On" waits
    Cartridge::handleSignal(m, CartridgeNmi);
    EXPECT_EQ(m.mmuBank, 1);
}

// --- power-on clears the cartridge RAM ----------------------------------------

TEST(CartridgePowerOn, ClearsTheRamOfTheTypesThatHaveIt) {
    for (int type : {1, 2, 9, 14}) {
        C64 m;
        ASSERT_TRUE(plugIn(m, anyFile(type)));
        // Type 2 has its RAM in ramMap, the other three in ram.
        uint8_t* ram = type == 2 ? m.cartridge.ramMap : m.cartridge.ram;
        ram[0x10] = 0x99;
        // The soft reset has to be tried first, because the hard reset wipes the byte that it must
        // preserve.
        m.softReset();
        EXPECT_EQ(ram[0x10], 0x99) << "type " << type << ": the reset button keeps it";
        m.hardReset();
        EXPECT_EQ(ram[0x10], 0) << "type " << type;
    }
}

// --- the VIC-II's Ultimax view --------------------------------------------------

TEST(CartridgeVicView, RomhBlockFollowsTheBank) {
    // In Ultimax the VIC-II sees the upper 4 KB of the ROMH bank at $3000-$3FFF of each 16 KB
    // block. Both $3000 and $F000 therefore show offset $1000 of the bank, while $0400 still shows
    // RAM.
    C64 m;
    ASSERT_TRUE(plugIn(m, bankedFile(1, 4, 0x2000)));
    m.cartridge.bank[0][0x1000] = 0xA0;
    m.cartridge.bank[1][0x1000] = 0xA1;
    m.ramCells[0x0400] = 0x5E;
    poke(m, 0xDE00, 0x23);                          // Ultimax, bank 0
    ASSERT_EQ(m.mmuBank, 1);
    EXPECT_EQ(*m.vicViewPointer(0x3000, 1), 0xA0u);
    EXPECT_EQ(*m.vicViewPointer(0xF000, 1), 0xA0u);
    EXPECT_EQ(*m.vicViewPointer(0x0400, 1), 0x5Eu);
    poke(m, 0xDE00, 0x2B);                          // bank 1
    EXPECT_EQ(*m.vicViewPointer(0x3000, 1), 0xA1u);
    uint32_t cells[2];
    // The two cells straddle the edge at $3000, so the copy has to change from RAM to cartridge
    // ROM in the middle.
    m.copyVicView(cells, 0x2FFF, 2);
    EXPECT_EQ(cells[0], m.ramCells[0x2FFF]);
    EXPECT_EQ(cells[1], 0xA1u);
}

TEST(CartridgeVicView, FinalCartridge3ShowsTheTopOfItsBank) {
    C64 m;
    ASSERT_TRUE(plugIn(m, bankedFile(3, 4, 0x4000, 0, 0)));
    m.cartridge.bank[2][0x3005] = 0xC2;
    poke(m, 0xDFFF, 0x12);                          // bank 2, Ultimax
    ASSERT_EQ(m.mmuBank, 1);
    // The banks have 16 KB here, so the visible block is the last 4 KB of the bank: $7005 is $3005
    // in the second 16 KB block and shows offset $3005.
    EXPECT_EQ(*m.vicViewPointer(0x7005, 1), 0xC2u);
}

TEST(CartridgeVicView, ExpertShowsTheCharacterRom) {
    C64 m;
    const uint8_t glyph = 0x3C;
    // One character ROM byte loaded by hand is enough, so the test needs no ROM files.
    m.loadRom(0xD008, 1, &glyph);
    crt::File f(6, 1, 1);
    f.chip(2, 0, 0x8000, crt::filled(0x2000, 0));
    ASSERT_TRUE(plugIn(m, f));
    Cartridge::setMode(m, 1);
    // Mode 1 waits for an NMI, so without this signal the map would not become Ultimax.
    Cartridge::handleSignal(m, CartridgeNmi);
    ASSERT_EQ(m.mmuBank, 1);
    m.ramCells[0x3008] = 0x11;
    EXPECT_EQ(*m.vicViewPointer(0x1008, 1), 0x3Cu);
    EXPECT_EQ(*m.vicViewPointer(0x3008, 1), 0x11u);
}

// --- the REU beside a cartridge ----------------------------------------------------

TEST(CartridgeAndReu, TheReuIsResetFirstAndStaysVisibleWhereTheTypeHasNothing) {
    // plugIn() is not used here, because the REU register has to be written between switching the
    // cartridge in and the reset.
    for (int type : {0, 5, 7, 18, 19, 22, 23, 24, 25, 26}) {
        C64 m;
        m.reuSetEnabled(1);
        crt::File f = anyFile(type);
        ASSERT_TRUE(Cartridge::attachCrt(m, f.bytes.data(), f.bytes.size()));
        Cartridge::setEnabled(m, 1);
        ASSERT_EQ(m.reuGetEnabled(), 1) << "type " << type << " keeps the REU";
        poke(m, 0xDF02, 0x34);                      // C64 address low
        m.hardReset();
        EXPECT_EQ(m.reu.addrC64, 0u) << "type " << type;
        EXPECT_EQ(m.memory.writeHandlers[TagIo2], reuWrite) << "type " << type;
        // Type 23 takes only the reads of I/O2; writes still go to the REU. Switching the
        // cartridge out must give the reads back as well.
        if (type == 23) {
            EXPECT_NE(m.memory.readHandlers[TagIo2], reuRead);   // its switch to 16K
        } else {
            EXPECT_EQ(m.memory.readHandlers[TagIo2], reuRead) << "type " << type;
        }
        Cartridge::setEnabled(m, 0);
        EXPECT_EQ(m.memory.readHandlers[TagIo2], reuRead) << "switched out, type " << type;
    }
}

TEST(CartridgeAndReu, TypesThatTakeI02SwitchTheReuOff) {
    C64 m;
    m.reuSetEnabled(1);
    crt::File f = anyFile(1);
    ASSERT_TRUE(Cartridge::attachCrt(m, f.bytes.data(), f.bytes.size()));
    Cartridge::setEnabled(m, 1);
    EXPECT_EQ(m.reuGetEnabled(), 0);
    // Switching the REU on again is refused as long as the cartridge holds I/O2.
    m.reuSetEnabled(1);
    EXPECT_EQ(m.reuGetEnabled(), 0);
}

// --- monitor peeks -------------------------------------------------------------------

TEST(CartridgePeek, SwitchesNothing) {
    // Pairs of a type and an address where a processor access could have an effect. For example, a
    // read of $8000 keeps type 10 switched on, and one of $9123 picks a ROMH bank on type 18.
    struct Case {
        int type;
        uint32_t address;
    } cases[] = {{15, 0xDE05}, {17, 0xDE03}, {22, 0xDE02}, {23, 0xDE00}, {4, 0xDE00}, {6, 0xDE00},
                 {11, 0xDF00}, {12, 0xDF00}, {13, 0xDE00}, {13, 0xDF00}, {23, 0xDF00}, {2, 0xDE02},
                 {10, 0x8000}, {18, 0x9123}};
    for (const Case& c : cases) {
        C64 m;
        crt::File f = anyFile(c.type);
        if (c.type == 23) f.chip(0, 1, 0x8000, crt::filled(0x4000, 9));
        ASSERT_TRUE(plugIn(m, f));
        CartridgeState before = CartridgeState{};
        before.bankRegister = m.cartridge.bankRegister;
        const uint8_t* bank = m.cartridge.currentBank;
        int mode = m.mmuBank;
        uint32_t timeout = m.cartridge.timeoutCycle;
        // The value does not matter here, only that mode, bank, register and timer are the same
        // afterwards.
        peek(m, c.address);
        EXPECT_EQ(m.mmuBank, mode) << "type " << c.type << " at " << std::hex << c.address;
        EXPECT_EQ(m.cartridge.currentBank, bank) << "type " << c.type;
        EXPECT_EQ(m.cartridge.bankRegister, before.bankRegister) << "type " << c.type;
        EXPECT_EQ(m.cartridge.timeoutCycle, timeout) << "type " << c.type;
    }
}

TEST(CartridgePeek, ReadsInsideTheCurrentBank) {
    C64 m;
    crt::File f(18, 0, 0);
    std::vector<uint8_t> roml(0x2000, 0x70);
    roml[0x0123] = 0x71;
    f.chip(0, 0, 0x8000, roml);
    f.chip(0, 0, 0xA000, crt::filled(0x2000, 0x11));
    f.chip(0, 1, 0xA000, crt::filled(0x2000, 0x22));
    ASSERT_TRUE(plugIn(m, f));
    EXPECT_EQ(peek(m, 0x8123), 0x71);
    // This processor read picks ROMH bank 1. A processor read of $8123 would pick bank 0 again, so
    // the second $22 at $A000 proves that the peek did not.
    cpuRead(m, 0x9000);
    EXPECT_EQ(peek(m, 0xA000), 0x22);
    EXPECT_EQ(peek(m, 0x8123), 0x71);
    EXPECT_EQ(peek(m, 0xA000), 0x22);               // the peek of $8123 picked nothing

    C64 n;
    ASSERT_TRUE(plugIn(n, bankedFile(15, 4, 0x2000)));
    // For type 15 the address read selects the bank: $DE02 gives bank 2, whose byte at offset
    // $0123 is 2.
    cpuRead(n, 0xDE02);
    EXPECT_EQ(peek(n, 0x8123), 2);
    EXPECT_EQ(peek(n, 0xDE00), 2);                  // the bank register, not bank 0
}

// --- type 14's KERNAL area with traps and breakpoints -----------------------------------

struct CountingTraps : TrapCallBack {
    // Counts nothing, and no processor code runs in this test to call it. Only the list of trap
    // addresses matters, since installRomTraps() marks them in the maps.
    int onTrap(CpuRegisters*) override { return 0; }
};

// Type 14 lays its bank over the KERNAL area, where traps and breakpoints also place their tags.
// The test checks that the bank hides the trap while it is in, and that the trap, the breakpoint
// and the ROM below are all back once it goes.
TEST(MagicFormel, KernalAreaComesBackWithTrapsAndBreakpoints) {
    C64 m;
    CountingTraps traps;
    traps.trapCount = 1;
    traps.trapAddresses[0] = 0xF4A5;
    crt::File f = bankedFile(14, 8, 0x2000);
    ASSERT_TRUE(plugIn(m, f));
    m.installRomTraps(&traps);
    // The breakpoint only points at this storage, which the test owns, so it has to live until the
    // breakpoint is removed.
    std::vector<uint8_t> saved(20);
    Breakpoint b;
    b.flags = BreakExecute;
    b.start = 0xE123;
    b.savedTags = saved.data();
    ASSERT_TRUE(m.addBreakpoint(b));
    // The map for mode 3 with the same 7 that peek() uses. It is a reference, so the checks below
    // see each later change.
    const TagMap& kernalMap = m.tagMaps[m.MapIndexTable[3][7]];
    EXPECT_EQ(kernalMap.tags[0xF4A5], TagCartridgeRom);  // the bank, not the KERNAL
    EXPECT_EQ(peek(m, 0xE123), 0);                       // bank 0's byte $0123
    // The two ways to uncover the KERNAL: the first pass writes the register at $DF11, the second
    // switches the cartridge out.
    for (int step = 0; step < 2; step++) {
        if (step == 0)
            poke(m, 0xDF11, 0);
        else
            Cartridge::setEnabled(m, 0);
        EXPECT_EQ(kernalMap.tags[0xF4A5], TagTrap) << "step " << step;
        EXPECT_EQ(kernalMap.tags[0xE123], TagBreakpoint) << "step " << step;
        // The tag kept under the breakpoint must be the KERNAL's again. If it were still the
        // cartridge's, removing the breakpoint would put a cartridge tag into the plain map.
        EXPECT_EQ(m.breakpoints.savedTag(0xE123, m.MapIndexTable[3][7]), TagRom) << "step " << step;
        EXPECT_EQ(kernalMap.tags[0xFFFF], TagIdleRom) << "step " << step;
        if (step == 0) {
            // The reset brings the bank back for the second pass. Installing the traps while it is
            // in must not put a trap tag over the cartridge.
            m.softReset();
            m.installRomTraps(&traps);
            EXPECT_EQ(kernalMap.tags[0xF4A5], TagCartridgeRom);
        }
    }
    // The machine is declared first and so destroyed last. The breakpoint and traps are taken out
    // here, while the storage and the trap object they refer to still exist.
    m.removeAllBreakpoints();
    m.installRomTraps(nullptr);
}

}  // namespace
