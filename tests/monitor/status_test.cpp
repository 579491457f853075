// The status pages and the help page: values from the side-effect-free
// records (reading them changes no chip), the port formula, help scrolling,
// and the monitor's screen unchanged after a page.
#include <cstdio>
#include <cstring>

#include "machine/chip_info.h"
#include "tests/monitor/monitor_fixture.h"

namespace {

using namespace montest;

// A function key opens a page, and a hook on the frame wait copies the rows of that page while it
// is up. When the script runs out, the quit request ends enter, so pageRows keeps the page as the
// last key left it. The expected rows are built from the same info records and register peeks that
// can be read without disturbing a chip. Chip registers are compared after the page has been
// shown, and the help tests check which line stands first.
constexpr int F1 = 0x3B, F2 = 0x3C, F3 = 0x3D, F4 = 0x3E, Home = 0xE047, End = 0xE04F;

TEST_F(MonitorTest, VicPageShowsTheBeamAndRegistersAndClearsNoCollision) {
    uint8_t regs[47];
    // Register i holds $11 + i, so a value shown in the wrong place is noticed.
    for (int i = 0; i < 47; i++) regs[i] = uint8_t(0x11 + i);
    machine->writeVicRegisters(0xD000, 47, regs);
    // The collision registers are set in the array itself, after the bulk write. On the VIC a
    // normal read clears them, so a page that read through the bus would lose these bits.
    machine->vic.regs[0x1E] = 0x81;
    machine->vic.regs[0x1F] = 0x42;
    capturePages();
    links.key(F2);
    monitor->enter(0);
    ASSERT_EQ(pageRows.size(), 25u);
    EXPECT_EQ(pageRows[0], std::string(15, ' ') + "VIC Status");
    VicInfo info;
    machine->getVicInfo(&info);
    char beam[48];
    std::snprintf(beam, sizeof beam, "BEAM-X:%.2X BEAM-Y:%.3X COMPARE-Y:%.3X", unsigned(info.values[0]),
                  unsigned(info.values[1]), unsigned(info.values[2]));
    EXPECT_EQ(pageRows[3], beam);
    EXPECT_EQ(pageRows[4], "REGS 00-07:11 12 13 14 15 16 17 18");
    // The interrupt registers read with their unused bits set.
    uint8_t r[8];
    char expected[48];
    // Registers $18 to $1D are peeked because some bits read back differently from what was
    // written; the last two are the values set above.
    machine->peekMemory(0xD018, 8, r, 7);
    std::snprintf(expected, sizeof expected, "REGS 18-1F:%.2X %.2X %.2X %.2X %.2X %.2X 81 42", r[0], r[1], r[2], r[3],
                  r[4], r[5]);
    EXPECT_EQ(pageRows[7], expected);
    // There are 47 registers: five rows of eight leave seven for the sixth row.
    machine->peekMemory(0xD028, 7, r, 7);
    std::snprintf(expected, sizeof expected, "REGS 28-2E:%.2X %.2X %.2X %.2X %.2X %.2X %.2X", r[0], r[1], r[2], r[3],
                  r[4], r[5], r[6]);
    EXPECT_EQ(pageRows[9], expected) << "seven values";
    EXPECT_EQ(machine->vic.regs[0x1E], 0x81u) << "the page clears no collision";
    EXPECT_EQ(machine->vic.regs[0x1F], 0x42u);
}

struct CiaCase {
    int ddr, out, in, reg;
};

TEST_F(MonitorTest, CiaPagesCombineInputOutputAndDirection) {
    machine->cia1.regs[CiaFlags] = 0x83;  // a pending interrupt the page must not clear
    capturePages();
    links.key(F3);
    monitor->enter(0);
    CiaInfo info;
    machine->getCia1Info(&info);
    const int* v = info.values;
    char expected[48];
    // An input bit shows the pin, an output bit needs both pin and latch high. With IN $FF, OUT
    // $05 and DDR $0F, the term OUT | ~DDR gives $F5, and so does REG. The final mask drops the
    // high bits that ~ sets in an int.
    std::snprintf(expected, sizeof expected, "PORT A IN:%.2X OUT:%.2X DDR:%.2X REG:%.2X", unsigned(v[0]),
                  unsigned(v[1]), unsigned(v[2]), unsigned(v[0] & (v[1] | ~v[2]) & 0xFF));
    EXPECT_EQ(pageRows[0], std::string(15, ' ') + "CIA1 Status");
    EXPECT_EQ(pageRows[3], expected);
    // Counter and latch are stored as low byte, then high byte: $34 and $12 show as 1234.
    std::snprintf(expected, sizeof expected, "TIMER A COUNTER:%.4X LATCH:%.4X", unsigned(v[7] << 8 | v[6]),
                  unsigned(v[9] << 8 | v[8]));
    EXPECT_EQ(pageRows[5], expected);
    EXPECT_EQ(machine->cia1.regs[CiaFlags], 0x83u) << "the page clears no interrupt";
    capturePages();
    // The first enter ended on an idle frame; without this reset the second would meet the quit
    // request before F4 opened its page.
    links.idleFrames = 0;
    links.key(F4);
    monitor->enter(0);
    EXPECT_EQ(pageRows[0], std::string(15, ' ') + "CIA2 Status");
}

TEST_F(MonitorTest, ClosingAPageLeavesTheScreenAsItWas) {
    links.line("?1");
    links.key(F2);
    links.key(None);
    // This press is used up by the closing, so Q alone reaches the editor and lands below the
    // answer on row 5.
    links.key(0x10);  // any press closes it
    links.type("Q");
    monitor->enter(0);
    EXPECT_EQ(row(4), "#1 $1");
    EXPECT_EQ(row(5), "Q") << "the cursor where it was";
}

TEST_F(MonitorTest, HelpScrolls) {
    // Each row opens the page afresh (at its first line) and presses the keys.
    struct Step {
        std::vector<int> keys;
        int top;  // the first help line shown, from 0
    };
    // The page shows 22 of 66 lines, in rows 3 to 24, so the last possible top is 66 - 22 = 44.
    // PageDown moves 15 lines: four would give 60 and stop at 44, and PageUp from the end gives
    // 29.
    const Step steps[] = {
        {{}, 0},
        {{Up}, 0},
        {{PageDown}, 15},
        {{End}, 44},
        {{End, Down}, 44},
        {{End, PageUp}, 29},
        {{End, Home}, 0},
        {{0x50, 0x50}, 2},   // keypad 2 scrolls too
        {{PageDown, PageDown, PageDown, PageDown}, 44},
    };
    for (const Step& step : steps) {
        capturePages();
        links.idleFrames = 0;
        links.key(F1);
        for (int k : step.keys) links.key(k);
        monitor->enter(0);
        ASSERT_EQ(pageRows.size(), 25u);
        EXPECT_EQ(pageRows[0], std::string(15, ' ') + "Help Page");
        const std::string first = McMonitor::helpLines[step.top];
        EXPECT_EQ(pageRows[3], first) << "top " << step.top;
        if (step.top == 44) {
            EXPECT_EQ(pageRows[24], "x+  - one or more repetitions") << "line 66 last";
            EXPECT_EQ(pageRows[3], "Q <xxxx>") << "line 45 first";
        }
    }
}

TEST_F(MonitorTest, KeypadNineClosesTheHelpPage) {
    capturePages();
    links.key(F1);
    // This is the PageUp code without its $E0 prefix. Unlike keypad 2 it does not scroll, and the
    // press is not passed on to the editor.
    links.key(0x49);
    links.line("?2");
    monitor->enter(0);
    EXPECT_EQ(row(4), "#2 $2") << "the page closed and the line ran";
}

}  // namespace
