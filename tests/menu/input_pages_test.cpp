// The Input page and its sub-pages (key sets, special buttons, the key map,
// joystick calibration) driven by key events, read back from the text
// screen and the recorder that stands in for the input handler.
#include "menu/key_names.h"
#include "tests/menu/device_pages_fixture.h"

namespace {

using namespace menu_test;

TEST(InputPage, PortDevicesAndModesStepAndShowTheirTexts) {
    // Joystick modes run from 0 to 6 and mouse modes from 0 to 5. A paddle mode holds two devices,
    // one per nibble from 0 to 7: the low one is shown on row 4, the high one on row 5. F1 counts
    // the low nibble up and carries, 0x07 to 0x10. A nibble above 7 counts as 7, so 0x9C is taken
    // as 0x77 and wraps to 0x00.
    const struct {
        const char* what;
        int device, mode;
        std::vector<Step> keys;  // from the Mode row of port 1
        int expectedMode;
        std::string row4, row5;
    } cases[] = {
        {"joystick mode 6 forward wraps", 1, 6, {key(K::F1)}, 0, "PC Gameport 1", ""},
        {"joystick mode 0 back wraps", 1, 0, {key(K::F2)}, 6, "Adapter Port 2", ""},
        {"mouse past its list shows nothing, F1 gives 0", 2, 6, {}, 6, "", ""},
        {"mouse mode 6 forward", 2, 6, {key(K::F1)}, 0, "PC Mouse", ""},
        {"mouse mode 9 back", 2, 9, {key(K::F2)}, 5, "Key-Set 3", ""},
        {"paddles 0x07 forward", 3, 0x07, {key(K::F1)}, 0x10, "PC Mouse +", "PC Gameport 1"},
        {"paddles 0x77 forward", 3, 0x77, {key(K::Right)}, 0x00, "PC Mouse +", "PC Mouse"},
        {"paddles 0x00 back", 3, 0x00, {key(K::Left)}, 0x77, "PC Analogue 2 +", "PC Analogue 2"},
        {"hand-edited nibble 0x0C counts on as 7", 3, 0x0C, {key(K::F1)}, 0x10, "PC Mouse +", "PC Gameport 1"},
        {"hand-edited high nibble 0x9C wraps", 3, 0x9C, {key(K::F1)}, 0x00, "PC Mouse +", "PC Mouse"},
        {"None takes no mode keys", 0, 3, {key(K::F1)}, 3, "", ""},
    };
    for (const auto& c : cases) {
        DeviceRig r;
        r.setting(MenuSetting::ControlPort1) = c.device;
        r.setting(MenuSetting::ControlPort1Mode) = c.mode;
        std::vector<std::string> shown;
        std::vector<Step> keys = {key(K::Down)};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        keys.push_back(r.keep(shown));
        keys.push_back(key(K::Esc));
        r.run(&MenuHandler::runInputPage, keys);
        EXPECT_EQ(r.setting(MenuSetting::ControlPort1Mode), c.expectedMode) << c.what;
        // Rows are read back without trailing blanks, and substr throws when it starts past the
        // end, so a row with no value is compared as an empty text.
        EXPECT_EQ(shown[4].size() > 23 ? shown[4].substr(23) : "", c.row4) << c.what;
        EXPECT_EQ(shown[5].size() > 23 ? shown[5].substr(23) : "", c.row5) << c.what;
        EXPECT_EQ(shown[23], c.device ? "F1=Next             F2=Previous" : "") << c.what;
    }
}

// F1 takes Paddles, the last device, to None and F2 takes it back. The mode 0x21 outlives the step
// over None and moves to port 2 with its device when F3 swaps the ports.
TEST(InputPage, DevicesWrapAndSwitchPortsExchangesDevicesAndModes) {
    DeviceRig r;
    r.setting(MenuSetting::ControlPort1) = 3;
    r.setting(MenuSetting::ControlPort1Mode) = 0x21;
    r.setting(MenuSetting::ControlPort2) = 1;
    r.setting(MenuSetting::ControlPort2Mode) = 4;
    std::vector<std::string> before;
    r.run(&MenuHandler::runInputPage, {r.keep(before), key(K::F1), key(K::F2), key(K::F3), key(K::Esc)});
    expectRows(before, {{3, "  Control Port 1       Paddles"},
                        {4, "   Mode                PC Gameport 1 +"},
                        {5, "                       PC Gameport 2"},
                        {6, "  Control Port 2       Joystick"},
                        {7, "   Mode                Key-Set 3"},
                        {23, "F1=Next             F2=Previous"},
                        {24, "F3=Switch Ports"}});
    // F1 wrapped Paddles to None, F2 back to Paddles, F3 switched.
    EXPECT_EQ(r.setting(MenuSetting::ControlPort1), 1);
    EXPECT_EQ(r.setting(MenuSetting::ControlPort1Mode), 4);
    EXPECT_EQ(r.setting(MenuSetting::ControlPort2), 3);
    EXPECT_EQ(r.setting(MenuSetting::ControlPort2Mode), 0x21);
}

TEST(InputPage, AltF10SwitchesFromAnyRowAndSelectsItsItem) {
    DeviceRig r;
    r.setting(MenuSetting::ControlPort1) = 2;
    r.run(&MenuHandler::runInputPage, {key(K::End), alt(0x44), alt(0x17, 'I'), key(K::Esc)});
    EXPECT_EQ(r.setting(MenuSetting::ControlPort2), 2);
    EXPECT_EQ(r.menu->remembered.input, 4);
    EXPECT_TRUE(r.links.hotkeys.empty()) << "Alt+I and Alt+F10 are the page's";
}

// Bindings show from row 4 on, so binding 8 is on row 12 and is item 9 of the page. F1 there
// clears the binding at once and waits. The release code 0x9D has bit 7 set and is passed over;
// 0xE01D is an extended key and is stored as 0x1D + 0x100 = 0x11D.
TEST(KeysetPage, SetNumbersWrapAndABindingTakesTheNextPress) {
    DeviceRig r;
    r.devices.keySets[0][8] = 0x39;
    std::vector<std::string> first, waiting, bound;
    r.menu->keysetNumber = 3;
    r.run(&MenuHandler::runKeysetPage,
          {key(K::F1), r.keep(first), key(K::F2), key(K::F1), key(K::End), key(K::Up), key(K::Up), key(K::F1),
           r.keep(waiting), key(0x9D),  // a release is no binding
           key(0xE01D), r.keep(bound), key(K::Esc)});
    // Set 3 wrapped to 1.
    expectRows(first, {{3, "  Joystick Keyset      1"},
                       {4, "   Up                  Undefined"},
                       {12, "   Fire button 1       Spacebar"}});
    expectRows(waiting, {{12, "   Fire button 1       Undefined"}, {23, "Press key"}});
    EXPECT_EQ(r.devices.keySets[0][8], 0x11D);
    expectRows(bound, {{12, "   Fire button 1       Right Control"}, {23, "F1=Change"}});
    EXPECT_EQ(r.menu->remembered.keyset, 9);
}

TEST(KeysetPage, KeyWaitsEndWithEscOrTheQuitRequestAndBindNavigationKeys) {
    // While the page waits, keys lose their usual meaning: Esc leaves the binding at -1 and does
    // not close the page, Down does not move the cursor, and Alt is bound like a plain key. In the
    // last case 0xE11D does not end the wait, so the key after it is the one bound.
    const struct { const char* what; std::vector<Step> keys; int binding; } cases[] = {
        {"Esc undefines", {key(K::Esc)}, -1},
        {"Down is a key like any", {key(K::Down)}, 0x50},
        {"Alt goes to no hotkey", {alt(0x38)}, 0x38},
        {"0xE1 codes are skipped", {key(0xE11D), key(K::PadUp)}, 0x148},
    };
    for (const auto& c : cases) {
        DeviceRig r;
        r.devices.keySets[0][0] = 0x10;
        std::vector<Step> keys = {key(K::Down), key(K::F1)};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        keys.push_back(key(K::Esc));
        r.run(&MenuHandler::runKeysetPage, keys);
        EXPECT_EQ(r.devices.keySets[0][0], c.binding) << c.what;
        EXPECT_TRUE(r.links.hotkeys.empty()) << c.what;
    }
    DeviceRig r;
    r.devices.keySets[0][0] = 0x10;
    // Nothing more comes: the window closes while the page waits.
    EXPECT_EQ(r.run(&MenuHandler::runKeysetPage, {key(K::Down), key(K::F1)}), 0);
    EXPECT_EQ(r.devices.keySets[0][0], -1);
    EXPECT_EQ(r.menu->waitingForKey, 0);
}

TEST(JoystickSpecialPage, KeyCodesStepThroughTheMatrixInOrder) {
    // The order is -1, the button's own effect, then the 64 codes whose two hex digits run from 0
    // to 7. The steps match counting a code as high nibble * 8 + low nibble: 0x07 is 7 and leads
    // to 8, which is 0x10; 0x0B counts as 11 and leads to 12, which is 0x14. F1 takes 0x300, past
    // the last code, to -1, and -9 steps as -1 does.
    const struct { int from; int keyCode; int to; const char* shown; } cases[] = {
        {-1, K::F1, 0x00, "C64 INST/DEL"}, {0x07, K::F1, 0x10, "C64 3"}, {0x77, K::F1, -1, "Bit 0"},
        {-1, K::F2, 0x77, "C64 RUN/STOP"}, {0x10, K::Left, 0x07, "C64 CRSR DOWN"}, {0x45, K::F3, -1, "Bit 0"},
        {0x0B, K::F1, 0x14, "C64 Z"},  // a hand-edited code with bit 3 steps onto the order
        {0x300, K::F1, -1, "Bit 0"}, {-9, K::F2, 0x77, "C64 RUN/STOP"},
    };
    for (const auto& c : cases) {
        DeviceRig r;
        r.devices.special[0][0] = c.from;
        std::vector<std::string> shown;
        r.run(&MenuHandler::runJoystickSpecialPage, {key(K::Down), key(c.keyCode), r.keep(shown), key(K::Esc)});
        EXPECT_EQ(r.devices.special[0][0], c.to) << c.from;
        EXPECT_EQ(shown[4].substr(23), c.shown) << c.from;
        EXPECT_EQ(shown[23], "F1=Next             F2=Previous") << c.from;
        EXPECT_EQ(shown[24], "F3=Reset") << c.from;
    }
}

// F1 on the first row changes to the second stick, so the later keys must change special[1] and
// leave special[0] alone. Entry 7 is the autofire value, a ring of 0 to 10 with 0 shown as Off.
TEST(JoystickSpecialPage, OwnEffectsAutofireAndTheSecondStick) {
    DeviceRig r;
    r.devices.special[1][7] = 10;
    r.devices.special[1][6] = 0x74;
    std::vector<std::string> first, second;
    r.run(&MenuHandler::runJoystickSpecialPage,
          {r.keep(first), key(K::F1), r.keep(second), key(K::End), key(K::F1), key(K::F2), key(K::F2), key(K::Esc)});
    const char* own[] = {"Bit 0", "Bit 1", "Bit 2", "Bit 3", "Bit 4", "Paddle X (00/FF)", "Paddle Y (00/FF)"};
    for (int i = 0; i < 7; i++) EXPECT_EQ(first[4 + i].substr(23), own[i]);
    EXPECT_EQ(first[12].substr(23), "Off");
    EXPECT_EQ(second[3].substr(23), "2");
    EXPECT_EQ(second[10].substr(23), "C64 SPACE");
    EXPECT_EQ(second[12].substr(23), "10");
    // 10 + 1 wraps to Off, Off - 1 to 10, then 9.
    EXPECT_EQ(r.devices.special[1][7], 9);
    EXPECT_EQ(r.devices.special[0][7], 0);
}

// A map entry is a key code from 0x00 to 0x77 with bit 3 added for SHIFT: 0x0D is 0x05, F3, with
// SHIFT. F1 on the top row goes from 0x148 straight to 0x150, over the unmapped keys between them;
// F2 on the second row steps the entry from 0x07 to 0x06.
TEST(KeyboardPage, StartsOnTheLowestMappedKeyAndShowsNamesAndShift) {
    DeviceRig r;
    r.devices.keyMap[0x148] = 0x0D;
    r.devices.keyMap[0x150] = 0x07;
    std::vector<std::string> first, next, stepped;
    r.run(&MenuHandler::runKeyboardPage,
          {r.keep(first), key(K::F1), r.keep(next), key(K::Down), key(K::F2), r.keep(stepped), key(K::Esc)});
    expectRows(first, {{3, "  PC Key               Crsr Up (0148)"},
                       {4, "   C64 Key              F3"},
                       {5, "                        + SHIFT"},
                       {23, "F1=Next             F2=Previous"},
                       {24, "F3=Add              F4=Delete"}});
    expectRows(next, {{3, "  PC Key               Crsr Down (0150)"}, {4, "   C64 Key              CRSR DOWN"}});
    EXPECT_EQ(stepped[4], "   C64 Key              F5");
    EXPECT_EQ(r.devices.keyMap[0x150], 0x06);
    EXPECT_EQ(r.devices.keyMapSets, 1);
}

// From entry 0x00, F2 wraps to 0x7F, which is RUN/STOP (0x77) with SHIFT. F4 then sets the entry
// to 0xFF, the mark of an unmapped key. With 0x30 as the one key left, F1 finds it and F2 comes
// round to it again.
TEST(KeyboardPage, EntryWrapsDeleteUnmapsAndAnEmptyMapDoesNotHang) {
    DeviceRig r;
    r.devices.keyMap[0x1E] = 0x00;
    r.devices.keyMap[0x30] = 0x3C;
    std::vector<std::string> wrapped;
    r.run(&MenuHandler::runKeyboardPage,
          {key(K::Down), key(K::F2), r.keep(wrapped), key(K::Up), key(K::F4), key(K::F1), key(K::F2), key(K::Esc)});
    EXPECT_EQ(wrapped[4], "   C64 Key              RUN/STOP");
    EXPECT_EQ(wrapped[5], "                        + SHIFT");
    EXPECT_EQ(r.devices.keyMap[0x1E], 0xFF) << "deleted";
    EXPECT_EQ(r.menu->currentPcKey, 0x30) << "stepping no longer reaches the deleted key";

    DeviceRig empty;
    std::vector<std::string> shown;
    empty.run(&MenuHandler::runKeyboardPage, {key(K::F1), key(K::F2), empty.keep(shown), key(K::Esc)});
    // 513 steps from 0 end on 1 (Esc), each way: the search gives up.
    EXPECT_EQ(shown[3], "  PC Key               Esc (0001)");
    EXPECT_EQ(shown[4], "   C64 Key") << "no entry shown";
}

TEST(KeyboardPage, AddTakesEscAsAKeyAndTheQuitRequestChangesNothing) {
    DeviceRig r;
    r.devices.keyMap[0x10] = 0x76;
    std::vector<std::string> waiting, added;
    // After F3 the next key is the new PC key, so this Esc does not leave the page. The added key
    // starts at entry 0x00, INST/DEL, with the cursor on the C64 Key row, and F1 steps it to 0x01.
    r.run(&MenuHandler::runKeyboardPage,
          {key(K::F3), r.keep(waiting), key(K::Esc), r.keep(added), key(K::F1), key(K::Esc)});
    EXPECT_EQ(waiting[23], "Press key");
    EXPECT_EQ(added[3], "  PC Key               Esc (0001)");
    EXPECT_EQ(added[4], "   C64 Key              INST/DEL");
    EXPECT_EQ(r.devices.keyMap[0x01], 0x01) << "F1 on row 1 mapped it";

    DeviceRig q;
    q.devices.keyMap[0x10] = 0x76;
    // No key follows F3, so the wait ends with the quit request: no entry is set and the current
    // key stays as it was.
    EXPECT_EQ(q.run(&MenuHandler::runKeyboardPage, {key(K::F3)}), 0);
    EXPECT_EQ(q.devices.keyMapSets, 0);
    EXPECT_EQ(q.menu->currentPcKey, 0x10);
}

TEST(KeyboardPage, ResetAndPickerCloseTheMenuAltKStaysOpen) {
    DeviceRig r;
    r.devices.keyMap[0x10] = 0x76;
    EXPECT_EQ(r.run(&MenuHandler::runKeyboardPage, {key(K::Down), key(K::Down), key(K::Enter)}), 1);
    EXPECT_EQ(r.devices.keyMapResets, 1);
    EXPECT_EQ(r.run(&MenuHandler::runKeyboardPage, {key(K::End), key(K::F1)}), 1);
    EXPECT_EQ(r.devices.picks, 1);
    // Alt+K is not a key of this page, so it is passed on to the hotkeys and the page stays open
    // until Esc, with result 0.
    EXPECT_EQ(r.run(&MenuHandler::runKeyboardPage, {alt(0x25, 'K'), key(K::Esc)}), 0);
    ASSERT_EQ(r.links.hotkeys.size(), 1u);
    EXPECT_EQ(r.links.hotkeys[0].second, 'K');
}

// The calibration box read back: the dead zone's cells have MENUCOLOR0 as
// background, the rest of the box MENUCOLOR2.
TEST(CalibrationPage, DeadZoneCoversTheTriggersTenths) {
    DeviceRig r;
    int* c = r.devices.calibrationValues[0];
    // Values 4 and 5 bound the dead zone across, 6 and 7 down, in percent. The inside of the box
    // is 10 by 10 cells from column 5 and row 11, so 30 and 70 give columns 5 + 3 = 8 to 5 + 7 - 1
    // = 11, and 20 and 80 give rows 13 to 18.
    c[4] = 30, c[5] = 70, c[6] = 20, c[7] = 80;
    TextScreen& s = r.screen();
    r.run(&MenuHandler::runJoystickCalibrationPage, {look([&] {
              for (int row = 11; row <= 20; row++) {
                  for (int column = 5; column <= 14; column++) {
                      const bool zone = column >= 8 && column <= 11 && row >= 13 && row <= 18;
                      EXPECT_EQ(s.background[row * 40 + column], zone ? 6 : 12) << column << "," << row;
                  }
              }
              EXPECT_EQ(s.code[10 * 40 + 4], 0x6C);
              EXPECT_EQ(s.code[21 * 40 + 15], 0x7E);
              EXPECT_EQ(s.code[15 * 40 + 4], 0xE1);
          }),
          key(K::Esc)});
}

TEST(CalibrationPage, MarkerFollowsTheStickAndStaysInTheBox) {
    // The marker stands at the tenth of the learned range: 500 of 0 to 1000 gives column 5 + 5 =
    // 10, and 600 gives row 11 + 6 = 17. The top of the range falls on column 15 and row 21, the
    // frame. After a reset the next sample makes both ends equal, and such a range without width
    // puts the marker at the start, column 5 and row 11.
    const struct { const char* what; int x, y, minX, maxX, minY, maxY; int column, row; } cases[] = {
        {"middle", 500, 600, 0, 1000, 0, 1000, 10, 17},
        {"reset range", 500, 600, -1, -1, -1, -1, 5, 11},
        {"below the learned range", 10, 10, 100, 1000, 100, 1000, 5, 11},
        {"far above it", 90000, 90000, 0, 1000, 0, 1000, 15, 21},
    };
    for (const auto& c : cases) {
        DeviceRig r;
        int* v = r.devices.calibrationValues[0];
        r.devices.stick.x = c.x, r.devices.stick.y = c.y;
        // The fake learns like the handler: give it the range afterwards.
        TextScreen& s = r.screen();
        int found = -1;
        r.run(&MenuHandler::runJoystickCalibrationPage,
              {look([&] { v[0] = c.minX, v[1] = c.maxX, v[2] = c.minY, v[3] = c.maxY; }), wait(2), look([&] {
                   for (int cell = 0; cell < 1000; cell++)
                       if (s.code[cell] == 0x5B) found = cell;
               }),
               key(K::Esc)});
        const int expected = c.row * 40 + c.column;
        // On the frame the frame's code wins: the marker is not seen.
        if (c.column == 15 || c.row == 21) EXPECT_EQ(found, -1) << c.what;
        else EXPECT_EQ(found, expected) << c.what;
    }
}

TEST(CalibrationPage, TriggersStayInTheirRangesAndDeviceAndResetAct) {
    DeviceRig r;
    int* c = r.devices.calibrationValues[0];
    // These values start at their limits: 6 cannot go above 50, 7 cannot go below 50 and 4 cannot
    // go below 0, so the three steps change nothing.
    c[6] = 50, c[7] = 50, c[4] = 0;
    r.devices.stick.x = 100, r.devices.stick.y = 200;
    // c[0] is set to 5 just before Reset, a minimum that a stick at 100 could not replace by
    // learning. Finding 100 afterwards shows that the range was really cleared.
    r.run(&MenuHandler::runJoystickCalibrationPage,
          {key(K::Down), key(K::F1), key(K::Down), key(K::F2), key(K::Down), key(K::Left), key(K::Down), key(K::Down),
           look([&] { c[0] = 5; }), key(K::F1), key(K::Esc)});
    EXPECT_EQ(c[6], 50);
    EXPECT_EQ(c[7], 50);
    EXPECT_EQ(c[4], 0);
    // Reset set the range to -1; the next samples learned the stick's place.
    EXPECT_EQ(c[0], 100);
    EXPECT_EQ(c[1], 100);
    r.run(&MenuHandler::runJoyAdapterCalibrationPage, {key(K::F1), key(K::Esc)});
    std::vector<std::string> shown;
    r.run(&MenuHandler::runJoystickCalibrationPage, {r.keep(shown), key(K::Esc)});
    EXPECT_EQ(shown[3].substr(23), "2") << "shared by both pages";
}

TEST(CalibrationPage, AdapterPortTwoReadsTheSecondStickOfJoystickOne) {
    DeviceRig r;
    r.menu->calibrationJoystick = 1;
    // The four axes have different values, which shows the two that were used: r goes into the x
    // range and z into the y range, while the stick's own x and y are left out.
    r.devices.stick.x = 1, r.devices.stick.y = 2, r.devices.stick.r = 300, r.devices.stick.z = 400;
    r.devices.stick.button[2] = 1;
    std::vector<std::string> shown;
    r.run(&MenuHandler::runJoyAdapterCalibrationPage, {r.keep(shown), key(K::Esc)});
    ASSERT_FALSE(r.devices.reads.empty());
    EXPECT_EQ(r.devices.reads[0], (std::pair<int, int>{1, 1}));
    EXPECT_EQ(r.devices.calibrationValues[1][0], 300);
    EXPECT_EQ(r.devices.calibrationValues[1][2], 400);
    EXPECT_EQ(shown[17].substr(23), "Button 1");
    EXPECT_EQ(shown[19].size(), 16u) << "the adapter shows two buttons: row 19 holds only the box";
    // The adapter's second port has its own pair of buttons, so button[2], the third, lights the
    // line Button 1. Starting at -1 makes the checks fail if the look step does not run.
    int lit = -1, unlit = -1;
    r.run(&MenuHandler::runJoyAdapterCalibrationPage, {look([&] {
              lit = r.screen().foreground[17 * 40 + 23];
              unlit = r.screen().foreground[18 * 40 + 23];
          }),
          key(K::Esc)});
    EXPECT_EQ(lit, 14) << "Button 1 lit by button 3";
    EXPECT_EQ(unlit, 12);
}

}  // namespace
