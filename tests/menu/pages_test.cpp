// The settings pages driven by key events and read back from the text
// screen: the main page's rows and hints, key repeat on lists, closing with
// Shift+Esc and reopening with F9, the Options and Special values, and the
// line editor.
#include "tests/menu/menu_fixture.h"

namespace {

using namespace menu_test;

// A row's text with its hotkey text ending at column 37.
std::string withHotkey(std::string text, const std::string& hotkey) {
    // The label is padded to what the hotkey leaves of 38 characters: for "Alt+8" it becomes 33
    // wide, so the hotkey fills columns 33 to 37. A label longer than that would be cut, and a
    // hotkey over 38 characters would wrap the unsigned subtraction.
    text.resize(38 - hotkey.size(), ' ');
    return text + hotkey;
}

TEST(MainPage, ShowsTitleLabelsHotkeysAndTheHintsOfEachItem) {
    MenuRig r;
    // Two drives cover devices 8 and 9 only, which makes device 10 the first absent one. Its hint
    // row must then be blank.
    r.rig.machine->setDriveCount(2);
    std::vector<std::string> first, drive10, reset;
    // One run yields three snapshots, because each probe copies the rows at its point in the
    // script before later keys redraw them. Two Downs reach device 10. End lands on Continue, and
    // three Ups pass Quit and Options to stop on Reset.
    r.run(&MenuHandler::runMainMenu,
          {r.keep(first), key(K::Down), key(K::Down), r.keep(drive10), key(K::End), key(K::Up), key(K::Up),
           key(K::Up), r.keep(reset), key(K::Esc)});
    // The ten characters of the title are centred in 40 columns, hence 15 leading spaces. Trailing
    // blanks never appear in these expectations because rowText strips them.
    EXPECT_EQ(first[0], "               Varno V3.2");
    const struct { int row; std::string text; } rows[] = {
        {4, withHotkey("  1541 Device 8...", "Alt+8")}, {5, withHotkey("  1541 Device 9...", "Alt+9")},
        {6, withHotkey("  1541 Device 10...", "Alt+0")}, {7, withHotkey("  1541 Device 11...", "Alt++")},
        {9, withHotkey("  Tape Device 1...", "Alt+1")}, {10, "  Printer Dev. 4-7..."},
        {11, withHotkey("  Cartridge...", "Alt+C")}, {13, withHotkey("  Special...", "Alt+E")},
        {14, withHotkey("  State...", "Alt+T")}, {15, withHotkey("  Machine code monitor", "Alt+M")},
        {17, withHotkey("  Reset C64", "Alt+R")}, {19, withHotkey("  Options...", "Alt+O")},
        {20, withHotkey("  Quit Varno", "Alt+F4")}, {21, "  Continue"},
        {24, "F1=Control          F2=Status"}};
    for (const auto& row : rows) EXPECT_EQ(first[row.row], row.text) << "row " << row.row;
    EXPECT_EQ(first[2], std::string(40, '-'));
    EXPECT_EQ(first[23], std::string(40, '-'));
    EXPECT_EQ(drive10[24], "") << "device 10 needs three drives";
    EXPECT_EQ(reset[24], "F1=Reset (Hard)     F2=Reset (Soft)");
    EXPECT_EQ(r.links.soundPauses, 1);
}

TEST(MainPage, SelectionIsReversedAndColoursComeFromTheMenuColours) {
    MenuRig r;
    r.run(&MenuHandler::runMainMenu, {key(K::Down), key(K::Esc)});
    // The text screen belongs to the menu handler and keeps its last contents after the page
    // closes, so it can be read cell by cell here.
    TextScreen& s = r.screen();
    EXPECT_FALSE(reversed(s, 2, 4));
    EXPECT_TRUE(reversed(s, 2, 5));
    // "1541 Device 9..." is 16 characters from column 2, so column 17 is its last cell and 18 the
    // first one outside the bar.
    EXPECT_TRUE(reversed(s, 17, 5)) << "the whole label";
    EXPECT_FALSE(reversed(s, 18, 5));
    // Cells are indexed as row * 40 + column. The expected numbers are entries of the fixture's
    // colour table: 12 is entry 2, 11 entry 5, 14 entry 1 and 6 entry 0. Column 35 lies inside
    // "Alt+8", which covers 33 to 37.
    EXPECT_EQ(s.foreground[2 * 40], 12) << "frame line in MENUCOLOR2";
    EXPECT_EQ(s.foreground[4 * 40 + 35], 11) << "hotkey in MENUCOLOR5";
    EXPECT_EQ(s.foreground[4 * 40 + 2], 14) << "label in MENUCOLOR1";
    EXPECT_EQ(s.background[0], 6);
}

// A result of 1 asks the caller to quit the program, 0 only closes the menu. Esc and Continue must
// therefore differ from Shift+Esc, Alt+X and the Quit item.
TEST(MainPage, ResultsOfQuitContinueAndEsc) {
    const struct { const char* what; std::vector<Step> keys; int result; } cases[] = {
        {"Esc closes", {key(K::Esc)}, 0},
        {"Shift+Esc quits", {shiftEsc()}, 1},
        {"Quit Varno", {key(K::End), key(K::Up), key(K::Enter)}, 1},
        {"Alt+X quits", {alt(0x2D, 'X')}, 1},
        {"Continue", {key(K::End), key(K::F1)}, 0},
    };
    for (const auto& c : cases) {
        // A new rig for each case keeps the remembered main item of one run from shifting where
        // the next one starts.
        MenuRig r;
        EXPECT_EQ(r.run(&MenuHandler::runMainMenu, c.keys), c.result) << c.what;
    }
}

TEST(MainPage, ResetItemResetsHardOrSoftAndDrivesOfAbsentDevicesDoNothing) {
    MenuRig r;
    // A soft reset keeps the RAM, a hard one fills it with its power-on pattern.
    const uint8_t marker = 0x5A;
    auto ramMarker = [&] {
        uint8_t byte = 0;
        r.rig.machine->readRam(0xC000, 1, &byte);
        return byte;
    };
    // The marker is written once and checked after both resets. The soft reset has to come first:
    // it leaves the byte in place, so its loss in the second run can only come from the hard
    // reset.
    r.rig.machine->writeRam(0xC000, 1, &marker);
    EXPECT_EQ(r.run(&MenuHandler::runMainMenu, {alt(0x13, 'R')}), 0) << "Alt+R: soft reset, menu closed";
    EXPECT_EQ(ramMarker(), marker);
    EXPECT_EQ(r.run(&MenuHandler::runMainMenu, {key(K::End), key(K::Up), key(K::Up), key(K::Up), key(K::F1)}), 0)
        << "F1 on Reset C64: hard reset";
    EXPECT_NE(ramMarker(), marker);
    // F1 on "1541 Device 9..." with one drive: nothing opens, the page stays.
    std::vector<std::string> after;
    // Home comes first because the runs before left another item selected. One Down from the top
    // is then device 9, whatever was remembered.
    r.run(&MenuHandler::runMainMenu, {key(K::Home), key(K::Down), key(K::F1), r.keep(after), key(K::Esc)});
    EXPECT_EQ(after[0], "               Varno V3.2");
    // Refusing the absent drive must also leave the current device alone, or later disk actions
    // would address a drive that is not there.
    EXPECT_EQ(r.menu->currentDevice, 8);
}

TEST(MainPage, OtherAltKeysGoToTheHotkeys) {
    MenuRig r;
    // The recorded hotkey returns 0, which leaves the page open, so the script needs its own Esc
    // to end the run.
    r.run(&MenuHandler::runMainMenu, {alt(0x1F, 'S'), key(K::Esc)});
    ASSERT_EQ(r.links.hotkeys.size(), 1u);
    EXPECT_EQ(r.links.hotkeys[0].second, 'S');
    // Emptied between the runs, so that the second check sees only what Alt+9 caused.
    r.links.hotkeys.clear();
    r.run(&MenuHandler::runMainMenu, {alt(K::Key9), key(K::Esc)});
    EXPECT_TRUE(r.links.hotkeys.empty()) << "Alt+9 is the page's own";
}

TEST(MainPage, MonitorEntryCallsTheMonitorAndComesBack) {
    MenuRig r;
    std::vector<std::string> after;
    // The fake monitor only counts its calls and returns at once. The probe then shows that the
    // main page is on the screen again.
    r.run(&MenuHandler::runMainMenu, {alt(0x32, 'M'), r.keep(after), key(K::Esc)});
    EXPECT_EQ(r.links.monitorEntries, 1);
    EXPECT_EQ(after[0], "               Varno V3.2");
}

TEST(MainPage, AWindowRepaintIsPresentedWithoutAKey) {
    MenuRig r;
    int before = 0;
    // The count is taken inside the script, after the page has presented itself for the first
    // time. The two passes without a key give the page time to notice the request, with no key
    // that could explain the extra present.
    r.run(&MenuHandler::runMainMenu, {look([&] {
                                          before = r.links.presents;
                                          r.links.repaint = 1;
                                      }),
                                      wait(2), key(K::Esc)});
    EXPECT_EQ(r.links.presents, before + 1);
    EXPECT_EQ(r.links.repaint, 0) << "the request is taken";
}

// Calls navigateList directly instead of running a page. A key code starts a move, and -1 stands
// for a pass without a key, in which a held key may repeat.
TEST(ListKeys, HeldDownRepeatsAtPressThen16Then3322ThenEveryTick) {
    MenuRig r;
    MenuHandler& m = *r.menu;
    m.rowCount = 30;
    m.visibleRows = 16;
    m.selectedRow = m.firstRow = 0;
    std::vector<unsigned> movedAt;
    // A reference to the fake clock the menu reads through its links, so raising it here moves the
    // menu's time on.
    unsigned& now = r.links.ticks;
    if (m.navigateList(K::Down)) movedAt.push_back(now);
    for (int i = 0; i < 60; i++) {
        now++;
        if (m.navigateList(-1)) movedAt.push_back(now);
    }
    // Counted from the press, the moves fall on ticks 0, 16, 19, 22, 24, 26, 27 and 28, then on
    // each tick. Row 29 is reached at tick 49, so the rest of the 60 ticks press against the end
    // of the list.
    ASSERT_GE(movedAt.size(), 8u);
    const unsigned gaps[] = {16, 3, 3, 2, 2, 1, 1};
    for (size_t i = 0; i < 7; i++) EXPECT_EQ(movedAt[i + 1] - movedAt[i], gaps[i]) << "step " << i;
    EXPECT_EQ(m.selectedRow, 29) << "stops at the last row";
    // With 16 visible rows the last page starts at 29 - 16 + 1 = 14.
    EXPECT_EQ(m.firstRow, 14) << "the selection stays visible";
    m.navigateList(K::Down + K::Release);
    const int before = m.selectedRow;
    m.navigateList(K::Up + K::Release);
    // Fifty ticks are far beyond the first delay of 16, so a key still taken as held would move
    // the selection here.
    now += 50;
    EXPECT_EQ(m.navigateList(-1), 0) << "released: no repeat";
    EXPECT_EQ(m.selectedRow, before);
}

TEST(ListKeys, PagesHomeEndAndEmptyLists) {
    MenuRig r;
    MenuHandler& m = *r.menu;
    // The result tells the kind of move: 2 for a page, 1 for a single step, Home or End. Both ends
    // clamp: with 10 rows in 16 lines, End selects 9 but the first row stays 0 instead of going
    // negative. An empty list keeps selection 0, never -1, and still reports the key as handled.
    const struct { int rows, visible, selected, first, code, wantSelected, wantFirst, result; } cases[] = {
        {30, 16, 20, 10, K::PageDown, 29, 14, 2},
        {30, 16, 5, 0, K::PageUp, 0, 0, 2},
        {10, 16, 3, 0, K::End, 9, 0, 1},
        {30, 16, 3, 0, K::End, 29, 14, 1},
        {30, 16, 20, 14, K::Home, 0, 0, 1},
        {0, 16, 0, 0, K::End, 0, 0, 1},
        {0, 16, 0, 0, K::Down, 0, 0, 1},
        {0, 16, 0, 0, K::PageDown, 0, 0, 2},
    };
    for (const auto& c : cases) {
        // No case sends a release, so without this the key of the case before would still count as
        // held.
        m.resetKeyRepeat();
        m.rowCount = c.rows, m.visibleRows = c.visible, m.selectedRow = c.selected, m.firstRow = c.first;
        EXPECT_EQ(m.navigateList(c.code), c.result);
        EXPECT_EQ(m.selectedRow, c.wantSelected) << "rows " << c.rows << " key " << c.code;
        EXPECT_EQ(m.firstRow, c.wantFirst) << "rows " << c.rows << " key " << c.code;
    }
}

TEST(Reopen, ShiftEscClosesEverythingAndF9ReopensTheChain) {
    MenuRig r;
    std::vector<std::string> special, state;
    // Main > Special, closed with Shift+Esc from inside.
    EXPECT_EQ(r.run(&MenuHandler::runMainMenu, {alt(0x12, 'E'), r.keep(special), shiftEsc()}), 0);
    EXPECT_EQ(special[0], "                Special");
    // Items count from 0 over the selectable rows: four drives, tape, printer and cartridge are 0
    // to 6, which makes Special 7.
    EXPECT_EQ(r.menu->mainReopenItem, 7);
    std::vector<std::string> reopened;
    // The flag stands in for F9: with it set, the main menu goes straight on to the remembered
    // item without a key.
    r.menu->reopenFlag = 1;
    r.run(&MenuHandler::runMainMenu, {r.keep(reopened), key(K::Esc), r.keep(state), key(K::Esc)});
    r.menu->reopenFlag = 0;
    EXPECT_EQ(reopened[0], "                Special") << "F9 opens main and then Special";
    EXPECT_EQ(state[0], "               Varno V3.2") << "Esc goes back one page";
    // After Continue the slot is empty: F9 shows only the main page.
    r.run(&MenuHandler::runMainMenu, {key(K::End), key(K::Enter)});
    r.menu->reopenFlag = 1;
    r.run(&MenuHandler::runMainMenu, {r.keep(reopened), key(K::Esc)});
    EXPECT_EQ(reopened[0], "               Varno V3.2");
    // Continue empties the reopen slot but does not replace the remembered selection. The two are
    // separate: one decides what F9 opens, the other where the bar starts.
    EXPECT_EQ(r.menu->lastMainItem, 7) << "the item chosen last stays selected";
}

TEST(Reopen, F9FromTheStatePageOpensIt) {
    MenuRig r;
    r.run(&MenuHandler::runMainMenu, {alt(0x14, 'T'), shiftEsc()});
    std::vector<std::string> reopened;
    r.menu->reopenFlag = 1;
    // No key opens State in this run. The flag alone leads there, since the first run was closed
    // from inside that page.
    r.run(&MenuHandler::runMainMenu, {r.keep(reopened), shiftEsc()});
    EXPECT_EQ(reopened[0], "                 State");
    EXPECT_EQ(reopened[3], withHotkey("  Load State...", "Alt+F11"));
    EXPECT_EQ(reopened[23], "F1=Action");
}

TEST(OptionsPage, ValuesAsTheyStand) {
    MenuRig r;
    // Set before the page opens, because the page takes the speed it shows from the session on
    // entry.
    r.links.speed = 250;
    r.rig.machine->setDriveEmulation(1);
    std::vector<std::string> rows;
    r.run(&MenuHandler::runOptionsPage, {r.keep(rows), key(K::Esc)});
    const struct { int row; std::string text; } expected[] = {
        {0, "                Options"}, {3, withHotkey("  Video...", "Alt+V")},
        {9, "  1541 Emulation       On"}, {10, "   Drives              1"}, {11, "   Parallel cable      On"},
        {12, "   Saving              Ask at diskchange"}, {14, withHotkey("  Speed                250 %", "Alt+F3")},
        {16, "  System               PAL (63x312)"}, {18, "  Rom Set              Unknown"},
        {20, "  Reset Memory Pattern Normal"}, {23, "F1=Control"}};
    for (const auto& e : expected) EXPECT_EQ(rows[e.row], e.text) << "row " << e.row;
}

// The value on a row after the keys, on a fresh Options page.
std::string optionsValue(MenuRig& r, int item, std::vector<Step> keys, int row) {
    std::vector<Step> steps;
    // One Down for each item, counted from the top of the page: item 4 is Drives and item 7 Speed,
    // for example.
    for (int i = 0; i < item; i++) steps.push_back(key(K::Down));
    for (Step& s : keys) steps.push_back(s);
    std::vector<std::string> rows;
    steps.push_back(r.keep(rows));
    steps.push_back(key(K::Esc));
    // The page opens on the item it remembers. Without this the Downs would count from where the
    // previous call stopped.
    r.menu->remembered.options = 0;
    r.run(&MenuHandler::runOptionsPage, steps);
    // Values start at column 23 and trailing blanks are stripped, so a row without a value is
    // shorter than that, and substr would throw on it.
    if (rows[row].size() <= 23) return "";
    const std::string value = rows[row].substr(23);
    // Two spaces end the value, which drops the hotkey text: "250 %" remains of the Speed row.
    // Single spaces inside a value such as "PAL (63x312)" survive, and with no double space the
    // whole rest is returned.
    return value.substr(0, value.find("  "));
}

TEST(OptionsPage, SavingDrivesSystemAndPatternStepBothWays) {
    MenuRig r;
    r.rig.machine->setDriveEmulation(1);
    // The cases share one rig and their order matters. Saving, drives and pattern act at once, so
    // each case goes on from the one before: drives go 1 to 2, by two to 4, wrap to 1, and back to
    // 4. System and Rom Set are only working choices that Esc drops, so those cases start afresh
    // from PAL and Unknown.
    const struct { int item, row; std::vector<Step> keys; const char* value; } cases[] = {
        {6, 12, {key(K::F1)}, "Continously"},
        {6, 12, {key(K::F1)}, "Disabled"},
        {6, 12, {key(K::F2)}, "Continously"},
        {4, 10, {key(K::F1)}, "2"},
        {4, 10, {key(K::F1), key(K::F1)}, "4"},
        {4, 10, {key(K::F1)}, "1"},
        {4, 10, {key(K::F2)}, "4"},
        {8, 16, {key(K::F1)}, "NTSC (65x263)"},
        {8, 16, {key(K::F1), key(K::F1)}, "NTSC (64x262)"},
        {8, 16, {key(K::F1), key(K::F1), key(K::F1)}, "PAL (63x312)"},
        {8, 16, {key(K::Left)}, "NTSC (64x262)"},
        {10, 20, {key(K::F1)}, "00 FF..."},
        {10, 20, {key(K::F1)}, "00 FF...FF 00"},
        {10, 20, {key(K::F1)}, "Zeroes"},
        {10, 20, {key(K::F1)}, "Normal"},
        {9, 18, {key(K::F1)}, "Original"},
        {9, 18, {key(K::F1), key(K::F1)}, "Second"},
        {9, 18, {key(K::F2)}, "Second"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(optionsValue(r, c.item, c.keys, c.row), c.value) << "item " << c.item;
    }
    EXPECT_EQ(r.links.settings[int(MenuSetting::DriveCount)], 4);
    EXPECT_EQ(r.rig.machine->getDriveCount(), 4);
    // The four additions are 1 to 2, 2 to 3, 3 to 4 and, by F2, 1 to 4. Going from 4 to 1 loads
    // nothing.
    EXPECT_EQ(r.links.romLoads, 4) << "each time drives were added";
}

TEST(OptionsPage, SpeedStepsAccelerateWhileKeysFollowFastAndToggleWithF4) {
    MenuRig r;
    // 45 presses one tick apart: 1, 2, ... 20, then 22, 24, ... 40, then 43.
    std::vector<Step> keys;
    for (int i = 0; i < 31; i++) keys.push_back(key(K::F1));
    int expected = 100;
    int step = 0;
    for (int i = 0; i < 31; i++) {
        // Integer division makes the growth start late: up to 20 the step gains 1 each time, 20 /
        // 20 adds one more to give 22, and 40 / 20 gives 43 after 40. The 31 steps add up to 563,
        // so the page must show 663 %.
        step = i == 0 ? 1 : step + step / 20 + 1;
        expected += step;
    }
    EXPECT_EQ(step, 43);
    // Leaving with Esc does not apply the speed, so the session stays at 100 and the next call
    // starts from there again.
    EXPECT_EQ(optionsValue(r, 7, keys, 14), std::to_string(expected) + " %");
    // A pause of more than five ticks starts again at 1.
    EXPECT_EQ(optionsValue(r, 7, {key(K::F1), wait(6), key(K::F1)}, 14), "102 %");
    // F4 goes to 500 from exactly 100, and back to 100 from the other speed tried.
    const struct { int start; const char* value; } toggles[] = {{100, "500 %"}, {250, "100 %"}};
    for (const auto& t : toggles) {
        r.links.speed = t.start;
        EXPECT_EQ(optionsValue(r, 7, {key(K::F4)}, 14), t.value);
    }
    // The lower bound: 1 minus a step of 1 would be 0, and the value stays at 1.
    r.links.speed = 1;
    EXPECT_EQ(optionsValue(r, 7, {key(K::F2)}, 14), "1 %");
    // Steps of 1, 2 and 3 from 9999 would pass the upper bound, so the value must stop at 10000.
    r.links.speed = 9999;
    EXPECT_EQ(optionsValue(r, 7, {key(K::F1), key(K::F1), key(K::F1)}, 14), "10000 %");
    // Held for a long time the step stays bounded and the value in range.
    std::vector<Step> many(2000, key(K::F1));
    // Growing by about a twentieth per press, an unbounded step would overflow an int long before
    // 2000 presses.
    r.links.speed = 100;
    EXPECT_EQ(optionsValue(r, 7, many, 14), "10000 %");
}

TEST(OptionsPage, ApplyingSpeedSystemAndRomSetClosesTheMenu) {
    MenuRig r;
    // Presetting the remembered item opens the page directly on Speed, with no Downs needed. The
    // later blocks do the same for System (8) and Rom Set (9).
    r.menu->remembered.options = 7;
    EXPECT_EQ(r.run(&MenuHandler::runOptionsPage, {key(K::F2), key(K::F3)}), 1);
    EXPECT_EQ(r.links.speed, 99);
    r.menu->remembered.options = 8;
    EXPECT_EQ(r.run(&MenuHandler::runOptionsPage, {key(K::F1), key(K::Enter)}), 1);
    // The new mode must reach both the machine and the stored setting; the frame rate follows,
    // near 60 for NTSC against about 50 for PAL.
    EXPECT_EQ(r.rig.machine->getSystemMode(), 1);
    EXPECT_EQ(r.links.settings[int(MenuSetting::SystemMode)], 1);
    EXPECT_GT(r.links.frameRate, 59.0);
    r.menu->remembered.options = 9;
    r.links.settings[int(MenuSetting::RomSetIndex)] = -1;
    EXPECT_EQ(r.run(&MenuHandler::runOptionsPage, {key(K::F3)}), 1) << "Unknown: closes, changes nothing";
    EXPECT_EQ(r.links.romLoads, 0);
    // Still on Rom Set, because the page remembers the item from the run before. Two steps from -1
    // give index 1, whose folder becomes the ROM path before the single load.
    EXPECT_EQ(r.run(&MenuHandler::runOptionsPage, {key(K::F1), key(K::F1), key(K::F3)}), 1);
    EXPECT_EQ(r.links.settings[int(MenuSetting::RomSetIndex)], 1);
    EXPECT_EQ(std::string(r.links.texts[int(MenuText::RomPath)].c_str()), "/second/");
    EXPECT_EQ(r.links.romLoads, 1);
}

TEST(OptionsPage, AltShortcutsOfThePage) {
    MenuRig r;
    std::vector<std::string> rows;
    r.run(&MenuHandler::runOptionsPage, {alt(K::F3), r.keep(rows), alt(0x18, 'O'), key(K::Esc)});
    // The selection is still on the first item here, so the shortcut works without Speed being
    // selected.
    EXPECT_EQ(rows[14].substr(23, 5), "500 %") << "Alt+F3 toggles the working speed";
    EXPECT_EQ(r.links.speed, 100) << "without applying it";
    EXPECT_TRUE(r.links.hotkeys.empty()) << "Alt+O is swallowed";
}

TEST(OptionsPage, DrivesOffHideTheirValuesAndIgnoreKeys) {
    MenuRig r;
    r.rig.machine->setDriveEmulation(1);  // F1 below turns it off
    std::vector<std::string> rows;
    r.menu->remembered.options = 3;
    // The first F1 switches the emulation off, and the second one falls on Drives. The empty
    // values and the unchanged count of 1 show that this press did nothing.
    r.run(&MenuHandler::runOptionsPage, {key(K::F1), key(K::Down), key(K::F1), r.keep(rows), key(K::Esc)});
    EXPECT_EQ(rows[9], "  1541 Emulation       Off");
    EXPECT_EQ(rows[10], "   Drives");
    EXPECT_EQ(rows[12], "   Saving");
    EXPECT_EQ(r.rig.machine->getDriveCount(), 1);
}

TEST(SpecialPage, TogglesActAtOnceAndLeftChangesNothing) {
    MenuRig r;
    std::vector<std::string> rows;
    // Each item gets a different key: F1, Enter, Right, F3 and F5 all toggle, while Left on 1541
    // Status leaves it off.
    r.run(&MenuHandler::runSpecialPage,
          {key(K::F1), key(K::Down), key(K::Left), key(K::Down), key(K::Enter), key(K::Down), key(K::Right),
           key(K::Down), key(K::F3), key(K::Down), key(K::F5), r.keep(rows), key(K::Esc)});
    const struct { int row; const char* text; } expected[] = {
        {0, "                Special"}, {3, "  Speedometer          On"}, {4, "  1541 Status          Off"},
        {5, "  C2N Status           On"}, {7, "  Maximum 1541 speed   On"}, {9, "  1541 Scroll Lock Led On"},
        {11, "  C2N Noise            On"}, {23, "F1=Toggle"}};
    for (const auto& e : expected) EXPECT_EQ(rows[e.row], e.text) << "row " << e.row;
    EXPECT_EQ(r.links.rows[0], 1);
    // This switch has to arrive in two places, the running session and the stored setting.
    EXPECT_EQ(r.links.maxSpeed, 1);
    EXPECT_EQ(r.links.settings[int(MenuSetting::Max1541Speed)], 1);
    // Five Downs from the top end on item 5, which the page keeps for the next time it opens.
    EXPECT_EQ(r.menu->remembered.special, 5);
}

TEST(SpecialPage, AltVTogglesTheSpeedometerAndAltEIsSwallowed) {
    MenuRig r;
    r.run(&MenuHandler::runSpecialPage, {alt(0x2F, 'V'), alt(0x12, 'E'), key(K::Esc)});
    EXPECT_EQ(r.links.rows[0], 1);
    EXPECT_TRUE(r.links.hotkeys.empty());
}

// The editor on row 24 from column 0 with an initial text: result and text.
std::pair<int, std::string> edit(MenuRig& r, const char* initial, std::vector<Step> keys, int column = 0) {
    // editLine is called without MenuRig::run, so the quit flag and idle count of an earlier
    // script are cleared here. A quit left set would end the edit before its first key.
    r.links.quit = 0;
    r.links.idleAfterScript = 0;
    r.links.script(std::move(keys));
    String out;
    CellPos at;
    at.set(column, 24);
    const int result = r.menu->editLine(out, String(initial), at);
    // The text comes back even when the result is 0; the result alone says whether the edit was
    // confirmed.
    return {result, out.c_str()};
}

TEST(LineEditor, OverwriteInsertDeleteBackspaceAndTheEnds) {
    MenuRig r;
    // All cases share one handler, yet the edit after the Insert case overwrites again, so insert
    // mode does not carry over. The keypad Enter does not confirm: typing goes on after it.
    // Backspace at the start, Delete at the end and Left at the start leave the text as it is.
    const struct { const char* initial; std::vector<Step> keys; int result; const char* text; } cases[] = {
        {"freeze3.c64", {typed('a'), typed('b'), key(K::Enter)}, 1, "abeeze3.c64"},
        {"freeze3.c64", {key(K::Insert), typed('a'), typed('b'), key(K::Enter)}, 1, "abfreeze3.c64"},
        {"freeze3.c64", {typed('x'), key(K::Esc)}, 0, "xreeze3.c64"},
        {"freeze3.c64", {key(K::PadEnter), typed('z'), key(K::Enter)}, 1, "zreeze3.c64"},
        {"abc", {key(K::Backspace), key(K::Enter)}, 1, "abc"},
        {"abc", {key(K::Right), key(K::Right), key(K::Right), key(K::Right), key(K::Delete), key(K::Enter)}, 1, "abc"},
        {"abc", {key(K::Right), key(K::Backspace), key(K::Enter)}, 1, "bc"},
        {"abc", {key(K::Delete), key(K::Enter)}, 1, "bc"},
        {"abc", {key(K::Right), key(K::Right), key(K::Right), typed('d'), key(K::Enter)}, 1, "abcd"},
        {"abc", {key(K::Left), typed('x'), key(K::Enter)}, 1, "xbc"},
    };
    for (const auto& c : cases) {
        auto [result, text] = edit(r, c.initial, c.keys);
        EXPECT_EQ(result, c.result) << c.initial;
        EXPECT_EQ(text, c.text) << c.initial;
    }
}

TEST(LineEditor, TextStaysOnItsRowAndWithin199Characters) {
    MenuRig r;
    // A 300-character name (from a snapshot, say): cut to the row's room.
    const std::string longName(300, 'n');
    auto [result, text] = edit(r, longName.c_str(), {key(K::Enter)}, 1);
    EXPECT_EQ(result, 1);
    // From column 1 there are 39 cells to the right edge. One is kept for the cursor behind the
    // text, which leaves 38.
    EXPECT_EQ(text.size(), 38u);
    // Typing at the end of a full row is refused; the cursor stays on screen.
    std::vector<Step> keys;
    // More Rights than the 39 characters, so the cursor is pushed against the end of the row
    // before typing starts.
    for (int i = 0; i < 45; i++) keys.push_back(key(K::Right));
    for (int i = 0; i < 5; i++) keys.push_back(typed('q'));
    keys.push_back(key(K::Enter));
    auto [r2, t2] = edit(r, std::string(39, 'a').c_str(), keys);
    EXPECT_EQ(t2, std::string(39, 'a'));
    EXPECT_LE(r.screen().cursor.column, 39);
    EXPECT_EQ(r.row(24), std::string(39, 'a'));
    // The quit request ends the edit like Esc.
    r.links.quit = 1;
    String out;
    CellPos at;
    at.set(0, 24);
    // editLine is called directly because the edit helper would clear the quit flag just set. The
    // script is empty, so only that flag can end the edit.
    r.links.script({});
    EXPECT_EQ(r.menu->editLine(out, String("keep"), at), 0);
    EXPECT_EQ(std::string(out.c_str()), "keep");
}

TEST(LineEditor, HeldRightRepeatsAtPressThen16Then4433ThenEvery2) {
    MenuRig r;
    // Count the cursor moves over time while Right is held from the start.
    std::vector<int> columns;
    // A held key sends no release, so the editor goes on seeing Right as down until Enter ends the
    // edit.
    std::vector<Step> keys{hold(K::Right)};
    for (int i = 0; i < 40; i++) {
        // A probe takes no pass of its own and wait(1) takes exactly one, so the index into the
        // samples counts passes.
        keys.push_back(look([&] { columns.push_back(r.screen().cursor.column); }));
        keys.push_back(wait(1));
    }
    keys.push_back(key(K::Enter));
    edit(r, std::string(30, 'a').c_str(), keys);
    std::vector<int> movesAt;
    for (size_t i = 1; i < columns.size(); i++)
        if (columns[i] != columns[i - 1]) movesAt.push_back(int(i));
    ASSERT_GE(movesAt.size(), 6u);
    const int gaps[] = {4, 4, 3, 3, 2};
    for (int i = 0; i < 5; i++) EXPECT_EQ(movesAt[i + 1] - movesAt[i], gaps[i]) << "gap " << i;
    EXPECT_EQ(columns[0], 1) << "the press itself moves";
}

TEST(MenuNames, CompareNamesAndSplitPath) {
    // The sign is the reverse of strcmp: 1 means the first name sorts earlier. Case is ignored by
    // folding to capitals, as "_" sorts after "Z" but would come before "z". A shorter name
    // precedes its extension, and byte 0x80 sorts before letters, as a negative char does.
    const struct { const char *a, *b; int result; } names[] = {
        {"abc", "ABD", 1}, {"Game", "game", 0}, {"game", "gam", -1}, {"_x", "Zx", -1},
        {"\x80", "A", 1}, {"", "a", 1}, {"", "", 0}};
    for (const auto& n : names)
        EXPECT_EQ(MenuHandler::compareNames(String(n.a), String(n.b)), n.result) << n.a << " / " << n.b;
    // The folder keeps its closing slash, so folder and file joined give the path again. Without a
    // slash the whole path is the file name.
    const struct { const char *path, *folder, *file; } paths[] = {
        {"/games/disk.d64", "/games/", "disk.d64"}, {"disk.d64", "", "disk.d64"}, {"", "", ""}};
    for (const auto& p : paths) {
        String folder, file;
        MenuHandler::splitPath(String(p.path), folder, file);
        EXPECT_EQ(std::string(folder.c_str()), p.folder);
        EXPECT_EQ(std::string(file.c_str()), p.file);
    }
}

}  // namespace
