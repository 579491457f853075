// Breakpoints and the side-effect-free peek: tags saved and restored with
// overlapping records, matches by kind and value, a read-sensitive register
// read once, the refused zero-page watch, resets, and the peek's answers.
#include <gtest/gtest.h>

#include <vector>

#include "machine/chip_info.h"
#include "tests/support/machine_clock.h"

namespace {

// Frame cycle at which the bus accesses below take place.
constexpr uint32_t B = 300;

// m is bound to clock.m, so clock has to stay declared before it. SetUp starts a frame first,
// which gives cycle numbers such as B a frame to refer to.
struct BreakpointTest : ::testing::Test {
    MachineClock clock;
    C64& m = *clock.m;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(20 * 64, 0xEE);
    void SetUp() override { clock.startFrame(); }
    // A span counts the addresses after start: 0xA000 with span 10 covers 0xA000 to 0xA00A. It
    // takes effect with BreakAddressRange in the flags, and the inclusive value bounds with
    // BreakValueRange. Records made here share one buffer.
    Breakpoint make(uint8_t flags, int start, int span = 0, uint8_t lo = 0, uint8_t hi = 0) {
        Breakpoint b;
        b.flags = flags;
        b.start = start;
        b.span = span;
        b.valueLow = lo;
        b.valueHigh = hi;
        b.savedTags = buffer.data();
        return b;
    }
    bool stopped() const { return (m.cpu.mode & ModeBreakpointHit) && (m.cpu.requests & RequestStop); }
    // Clears by hand what a hit leaves set, so that a second access in the same test is judged on
    // its own.
    void clearStop() {
        m.cpu.mode &= ~uint32_t(ModeBreakpointHit);
        m.cpu.requests &= ~uint32_t(RequestStop);
    }
};

// The ranges are 0xA000-0xA00A and 0xA004-0xA008, so both cover 0xA005. The second is added when
// that address already carries BreakpointTag; if it simply put back the tag it found, the address
// would stay marked after both are gone.
TEST_F(BreakpointTest, OverlappingBreakpointsRestoreTheOriginalTagsOnlyWhenBothAreGone) {
    uint8_t before[20];
    for (int n = 0; n < 20; n++) before[n] = m.tagMaps[n].tags[0xA005];
    ASSERT_EQ(m.addBreakpoint(make(BreakRead | BreakAddressRange, 0xA000, 10)), 1);
    ASSERT_EQ(m.addBreakpoint(make(BreakWrite | BreakAddressRange, 0xA004, 4)), 1);
    EXPECT_EQ(std::vector<uint8_t>(20 * 64, 0xEE), buffer) << "the caller's buffer is never written";
    m.removeBreakpoint(*m.breakpoints.at(0));
    for (int n = 0; n < 20; n++) EXPECT_EQ(m.tagMaps[n].tags[0xA005], BreakpointTag);
    EXPECT_EQ(m.tagMaps[6].tags[0xA000], TagRom) << "only the first covered $A000";
    // The remaining record has moved up to index 0, so the same call now removes the second
    // breakpoint.
    m.removeBreakpoint(*m.breakpoints.at(0));
    for (int n = 0; n < 20; n++) EXPECT_EQ(m.tagMaps[n].tags[0xA005], before[n]);
    EXPECT_EQ(m.breakpoints.count(), 0);
}

// The stranger has the same flags and address as the added breakpoint but is not the list's own
// record. Removal must return 0 and leave the tag in place, so callers pass the pointer target
// obtained from the list.
TEST_F(BreakpointTest, RemovingARecordNotInTheListChangesNothing) {
    m.addBreakpoint(make(BreakExecute, 0xC000));
    Breakpoint stranger = make(BreakExecute, 0xC000);
    EXPECT_EQ(m.removeBreakpoint(stranger), 0);
    EXPECT_EQ(m.tagMaps[6].tags[0xC000], BreakpointTag);
}

// The handlers are called directly through the BreakpointTag slot, without running the processor.
// The fetched byte comes back unchanged whether it matches or not; with both bounds at 0xA9, 0xA8
// falls just outside.
TEST_F(BreakpointTest, ExecuteWithAValueRangeStopsOnlyOnThatOpcode) {
    m.addBreakpoint(make(BreakExecute | BreakValueRange, 0xC000, 0, 0xA9, 0xA9));
    m.ramCells[0xC000] = 0xA8;
    EXPECT_EQ(m.memory.fetchHandlers[BreakpointTag](m, 0xC000), 0xA8u);
    EXPECT_FALSE(stopped());
    m.ramCells[0xC000] = 0xA9;
    EXPECT_EQ(m.memory.fetchHandlers[BreakpointTag](m, 0xC000), 0xA9u);
    EXPECT_TRUE(stopped());
    // Without this the stop from the matching fetch would still be set and hide the result of the
    // data read.
    clearStop();
    m.memory.readHandlers[BreakpointTag](m, 0xC000);
    EXPECT_FALSE(stopped()) << "a data read is not an execution";
}

TEST_F(BreakpointTest, WriteBreakpointOnRomStopsAndTheByteLandsInRamBeneath) {
    m.romCells[0xE000] = 0x11;
    m.addBreakpoint(make(BreakWrite, 0xE000));
    // The breakpoint replaces the tag that marked the address as ROM, so its write path still has
    // to send the byte to the RAM cell and leave the ROM cell at 0x11.
    clock.write(B, 0xE000, 0x5A);
    EXPECT_TRUE(stopped());
    EXPECT_EQ(m.ramCells[0xE000], 0x5Au);
    EXPECT_EQ(m.romCells[0xE000], 0x11u);
}

TEST_F(BreakpointTest, ReadSensitiveRegisterIsReadOnceUnderOverlappingBreakpoints) {
    m.cia1.regs[CiaFlags] = 0x01;                  // a pending timer flag
    m.addBreakpoint(make(BreakRead, 0xDC0D));
    // Span 15 from 0xDC00 reaches 0xDC0F and so includes 0xDC0D. A read of this register clears
    // it: if both breakpoints did their own read, the second would get 0 instead of 0x01.
    m.addBreakpoint(make(BreakRead | BreakAddressRange, 0xDC00, 15));
    EXPECT_EQ(clock.read(B, 0xDC0D), 0x01u);
    EXPECT_TRUE(stopped());
    EXPECT_EQ(m.cia1.regs[CiaFlags], 0u);
}

TEST_F(BreakpointTest, ReadAndWriteWatchesOnZeroPageAndStackAreRefused) {
    EXPECT_EQ(m.addBreakpoint(make(BreakRead, 0x00FB)), 0);
    EXPECT_EQ(m.addBreakpoint(make(BreakWrite, 0x01FF)), 0);
    // The range runs from 0x0100 to 0x0300. Most of it lies above the stack page, yet touching
    // that page is enough to refuse the whole record.
    EXPECT_EQ(m.addBreakpoint(make(BreakWrite | BreakAddressRange, 0x0100, 0x200)), 0);
    // Execution may be watched here, so this is the one record that the count below finds.
    EXPECT_EQ(m.addBreakpoint(make(BreakExecute, 0x0100)), 1);
    EXPECT_EQ(m.breakpoints.count(), 1);
}

TEST_F(BreakpointTest, SpanIsNormalisedAndKeptInsideMemory) {
    ASSERT_EQ(m.addBreakpoint(make(BreakRead, 0xC000, 50)), 1);
    EXPECT_EQ(m.breakpoints.at(0)->span, 0) << "no address-range flag";
    EXPECT_EQ(m.tagMaps[0].tags[0xC001], TagRam);
    // 0xFFF0 plus 100 would end at 0x10054. The span is cut to 0x0F, which ends at 0xFFFF, because
    // the tag entry at 0x10000 holds TagWrap and must not be overwritten.
    ASSERT_EQ(m.addBreakpoint(make(BreakRead | BreakAddressRange, 0xFFF0, 100)), 1);
    EXPECT_EQ(m.breakpoints.at(1)->span, 0x0F);
    EXPECT_EQ(m.tagMaps[0].tags[0x10000], TagWrap);
}

TEST_F(BreakpointTest, BreakpointsSurviveAHardReset) {
    m.addBreakpoint(make(BreakExecute, 0xE000));
    m.hardReset();
    EXPECT_EQ(m.breakpoints.count(), 1);
    EXPECT_EQ(m.tagMaps[6].tags[0xE000], BreakpointTag);
    // After the reset the saved tags must still be right, or removal would leave something other
    // than TagRom here.
    m.removeAllBreakpoints();
    EXPECT_EQ(m.tagMaps[6].tags[0xE000], TagRom);
}

TEST_F(BreakpointTest, PeekOfTheIcrShowsPendingFlagsAndLeavesThem) {
    m.cia1.regs[CiaFlags] = 0x81;
    uint8_t v = 0;
    peekMemory(m, 0xDC0D, 1, &v, 7);
    EXPECT_EQ(v, 0x81);
    // A real read clears the flags, so getting 0x81 here proves that the peek before it did not.
    EXPECT_EQ(clock.read(B, 0xDC0D), 0x81u);
}

TEST_F(BreakpointTest, PeekOfAMissingDriveLeavesTheBuffer) {
    uint8_t out[4] = {1, 2, 3, 4};
    peekMemory(m, 0x0000, 4, out, 9);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[3], 4);
}

TEST_F(BreakpointTest, PeekOfAWatchedAddressUsesTheCurrentConfiguration) {
    m.romCells[0xA000] = 0x11;
    m.ramCells[0xA000] = 0x22;
    // The breakpoint's tag hides what is mapped at the address, so the peek has to work that out
    // another way: it returns the ROM's 0x11, not the RAM's 0x22, and does not count as a watched
    // read.
    m.addBreakpoint(make(BreakRead, 0xA000));
    uint8_t v = 0;
    peekMemory(m, 0xA000, 1, &v, 0);                 // configuration 0 would be RAM
    EXPECT_EQ(v, 0x11) << "the processor port still selects BASIC ROM";
    EXPECT_FALSE(stopped());
}

// On the bus, reading 0xD01E clears the collisions and reading the hours at 0xDC0B latches the
// clock. A peek must do neither.
TEST_F(BreakpointTest, PeekLeavesCollisionsAndTodLatchAlone) {
    m.vic.regs[0x1E] = 0x03;
    uint8_t v = 0;
    peekMemory(m, 0xD01E, 1, &v, 7);
    EXPECT_EQ(v, 0x03);
    EXPECT_EQ(m.vic.regs[0x1E], 0x03u);
    m.cia1.tod[3] = 0x05;
    peekMemory(m, 0xDC0B, 1, &v, 7);
    EXPECT_EQ(v, 0x05);
    EXPECT_EQ(m.cia1.todLatchOn, 0u);
}

TEST_F(BreakpointTest, CiaInfoShowsPortsTimersAndLatches) {
    // The timer is stopped, so writing its high byte also loads the counter from the latch. That
    // is why both pairs of values, 6 and 7 as well as 8 and 9, show 0x34 and 0x12.
    clock.write(B, 0xDC04, 0x34);
    clock.write(B + 1, 0xDC05, 0x12);
    clock.write(B + 2, 0xDC02, 0xFF);
    clock.write(B + 3, 0xDC00, 0x7F);
    CiaInfo info;
    getCia1Info(m, &info);
    EXPECT_EQ(info.values[1], 0x7F);
    EXPECT_EQ(info.values[2], 0xFF);
    EXPECT_EQ(info.values[6], 0x34);
    EXPECT_EQ(info.values[7], 0x12);
    EXPECT_EQ(info.values[8], 0x34);
    EXPECT_EQ(info.values[9], 0x12);
    VicInfo vic;
    m.vic.regs[0x20] = 0x0E;
    getVicInfo(m, &vic);
    // The registers start at index 3; the mask keeps the four bits that hold the border colour.
    EXPECT_EQ(vic.values[3 + 0x20] & 0x0F, 0x0E);
    EXPECT_EQ(vic.values[1], int(m.vic.vicRaster));
}

}  // namespace

namespace {

// Supplies the address list that installRomTraps needs; the test looks at tags and runs no code at
// the trapped address.
struct NoTrap : TrapCallBack {
    int onTrap(CpuRegisters*) override { return 0; }
};

// Traps and breakpoints compete for the same tag. While a breakpoint covers the address,
// installing or removing a trap must change the saved tag beneath it: otherwise removal would lose
// a new trap or, in the second half, bring back one already removed.
TEST_F(BreakpointTest, RomTrapsUnderABreakpointGoIntoItsSavedTags) {
    m.addBreakpoint(make(BreakExecute, 0xFFD2));
    NoTrap traps;
    traps.trapCount = 1;
    traps.trapAddresses[0] = 0xFFD2;
    m.installRomTraps(&traps);
    EXPECT_EQ(m.tagMaps[6].tags[0xFFD2], BreakpointTag);
    m.removeAllBreakpoints();
    EXPECT_EQ(m.tagMaps[6].tags[0xFFD2], TagTrap) << "the trap installed meanwhile is kept";
    EXPECT_EQ(m.tagMaps[0].tags[0xFFD2], TagRam) << "RAM maps are not trapped";
    m.addBreakpoint(make(BreakExecute, 0xFFD2));
    m.removeRomTraps();
    m.removeAllBreakpoints();
    EXPECT_EQ(m.tagMaps[6].tags[0xFFD2], TagRom);
}

// Both addresses carry a write breakpoint, one over RAM and one over a chip register. The poke
// must reach the destination behind the tag without raising a stop.
TEST_F(BreakpointTest, PokeThroughAWatchedAddressNeverStops) {
    m.addBreakpoint(make(BreakWrite, 0xC000));
    m.addBreakpoint(make(BreakWrite, 0xD020));
    const uint8_t value = 0x37;
    m.pokeMemory(0xC000, 1, &value, 7);
    m.pokeMemory(0xD020, 1, &value, 7);
    EXPECT_FALSE(stopped());
    EXPECT_EQ(m.ramCells[0xC000], 0x37u);
    EXPECT_EQ(m.vic.regs[0x20] & 0x0F, 0x07u) << "through the VIC-II's own write handler";
}

}  // namespace
