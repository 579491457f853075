// The Video, Palette, Screenshot and Sound pages driven by key events, read
// back from the text screen, the settings they write and the recorder that
// stands in for the display and the sound output; the SID they set is the
// machine's own.
#include "tests/menu/device_pages_fixture.h"
#include "tests/sound/sid/sid_fixture.h"

namespace {

using namespace menu_test;

// Gives the text of a row from the value column on. An inactive item's row ends after its label,
// as "   Skip Frames" does, so it is shorter than the column; the size check turns it into ""
// where substr would throw. The row number itself is not checked, so the vector must hold a whole
// kept screen.
std::string valueOf(const std::vector<std::string>& rows, int row, int column = 23) {
    return rows[size_t(row)].size() > size_t(column) ? rows[size_t(row)].substr(size_t(column)) : "";
}

// Nine F1 presses walk the whole cycle of Skip Frames once, from 0 through 1 to 5 and Repeat 3 to
// Repeat 1 back to 0. The second half switches Update Mode off frame mode and shows that the same
// key then has no effect. Keys are collected first and played in one run, so the looks must sit
// between them.
TEST(VideoPage, SkipFramesCyclesWithRepeatTextsOnlyInFrameMode) {
    DeviceRig r;
    r.devices.pacingValues[int(Pacing::UpdateMode)] = 1;
    std::vector<std::string> seen;
    std::vector<Step> keys;
    for (int i = 0; i < 6; i++) keys.push_back(key(K::Down));
    for (int i = 0; i < 9; i++) {
        keys.push_back(key(K::F1));
        // The look runs after the F1 before it, while the page is still open. It captures by
        // reference, so seen and r must outlive the run. The bare substr relies on the row having
        // a value, which it has in frame mode.
        keys.push_back(look([&] { seen.push_back(r.row(10).substr(23)); }));
    }
    keys.push_back(key(K::Up));
    keys.push_back(key(K::F1));  // Update Mode back to Automatic
    keys.push_back(key(K::Down));
    // Pressed on the now inactive Skip Frames. Had it counted, the setting checked below would be
    // 1 instead of the 0 the full cycle ended on.
    keys.push_back(key(K::F1));
    std::vector<std::string> automatic;
    keys.push_back(r.keep(automatic));
    keys.push_back(key(K::Esc));
    r.run(&MenuHandler::runVideoPage, keys);
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3", "4", "5", "Repeat 3", "Repeat 2", "Repeat 1", "0"}));
    EXPECT_EQ(r.setting(MenuSetting::SkipFrames), 0);
    EXPECT_EQ(r.setting(MenuSetting::UpdateMode), 0);
    EXPECT_EQ(automatic[9], "  Update Mode          Automatic");
    EXPECT_EQ(automatic[10], "   Skip Frames");
    EXPECT_EQ(automatic[23], "") << "no hints in Automatic";
    EXPECT_EQ(r.devices.pacingValues[int(Pacing::SkipFrames)], 0);
}

// Refresh is the fourth item, hence three Downs. F1 goes Default, 60, 75, 85, Custom and round to
// Default; F2 goes the other way, so two presses from Default pass Custom and stop at 85 Hz. The
// custom rate has its own row and wraps too, from 120 Hz to 50 Hz.
TEST(VideoPage, RefreshStepsThroughTheModesRatesAndCustom) {
    DeviceRig r;
    r.setting(MenuSetting::ScreenMode) = 1;
    r.setting(MenuSetting::RefreshCustom) = 120;
    std::vector<std::string> seen;
    // Joins the refresh row and the custom rate row as "rate|custom". Row 7 has no value unless
    // Custom is chosen, and substr past its end would throw, so its length is tested first.
    auto refresh = [&] { seen.push_back(r.row(6).substr(23) + "|" + (r.row(7).size() > 23 ? r.row(7).substr(23) : "")); };
    r.run(&MenuHandler::runVideoPage,
          {key(K::Down), key(K::Down), key(K::Down), look(refresh), key(K::F1), look(refresh), key(K::F1), key(K::F1),
           look(refresh), key(K::F1), look(refresh), key(K::Down), key(K::F1), look(refresh), key(K::Up), key(K::F1),
           look(refresh), key(K::F2), key(K::F2), look(refresh), key(K::Esc)});
    EXPECT_EQ(seen, (std::vector<std::string>{"Default|", "60 Hz|", "85 Hz|", "Custom|120 Hz", "Custom|50 Hz",
                                              "Default|", "85 Hz|"}));
    EXPECT_TRUE(r.devices.modeSwitches.empty()) << "Esc leaves the screen as it was";
    EXPECT_EQ(r.setting(MenuSetting::RefreshRate), 0) << "nothing applied";
}

// Rate 2 shows as 75 Hz until the mode changes, then falls back to Default. The following keys set
// the rotation with one F1 and step the filter back twice. F3 ends the page by itself with result
// 1, so the key list has no Esc.
TEST(VideoPage, ModeChangeResetsRefreshAndApplyWritesTheScreenGroup) {
    DeviceRig r;
    r.setting(MenuSetting::ScreenMode) = 1;
    r.setting(MenuSetting::RefreshRate) = 2;
    std::vector<std::string> first, changed;
    const int result = r.run(&MenuHandler::runVideoPage,
                             {r.keep(first), key(K::F1), r.keep(changed), key(K::Down), key(K::F1), key(K::Down),
                              key(K::F2), key(K::F2), key(K::F3)});
    EXPECT_EQ(valueOf(first, 3), "640x480x32");
    EXPECT_EQ(valueOf(first, 6), "75 Hz");
    EXPECT_EQ(valueOf(changed, 3), "800x600x32");
    EXPECT_EQ(valueOf(changed, 6), "Default");
    EXPECT_EQ(result, 1);
    // One switch to mode 2 is expected for the whole group: the edits before F3 must not touch the
    // display.
    EXPECT_EQ(r.devices.modeSwitches, std::vector<int>{2});
    EXPECT_EQ(r.setting(MenuSetting::ScreenMode), 2);
    EXPECT_EQ(r.setting(MenuSetting::ScreenRotate), 1);
    EXPECT_EQ(r.setting(MenuSetting::ScreenFilter), 2);
    EXPECT_EQ(first[23], "F1=Next             F2=Previous");
    EXPECT_EQ(first[24], "F3=Apply            F4=Test");
}

// F1 picks mode 1 on the page and F4 tries it, which records a switch to 1, one key wait and a
// switch back to 0. The second half stands on Custom Rate while the refresh is Default, where F1,
// F3 and F4 must add nothing to either list.
TEST(VideoPage, TestSwitchesForFiveSecondsAndBackAndCustomRateNeedsCustom) {
    DeviceRig r;
    r.setting(MenuSetting::ScreenMode) = 0;
    r.setting(MenuSetting::RefreshRate) = 1;  // a window mode has no rates
    r.run(&MenuHandler::runVideoPage,
          {key(K::F1), key(K::F4), key(K::Down), key(K::Down), key(K::Down), key(K::Down), key(K::F1), key(K::F3),
           key(K::F4), key(K::Esc)});
    EXPECT_EQ(r.devices.modeSwitches, (std::vector<int>{1, 0})) << "Custom Rate with Default does nothing";
    EXPECT_EQ(r.devices.keyWaits, std::vector<int>{250});
    // Mode 1 was chosen and tested but not applied, so leaving with Esc keeps the stored 0.
    EXPECT_EQ(r.setting(MenuSetting::ScreenMode), 0);
}

// Stored numbers outside the lists must still open the page on a real entry. Mode -4 becomes the
// first, Window, and 99 the last, 800x600x32. A refresh of 9 becomes the last rate, 85 Hz, while
// -5 lands on Custom, which lies below Default.
TEST(VideoPage, ScreenModeFromAHandEditedFileIsClamped) {
    const struct { int mode, refresh; std::string shown, rate; } cases[] = {
        {-4, 0, "Window", "Default"}, {99, 1, "800x600x32", "60 Hz"}, {1, 9, "640x480x32", "85 Hz"},
        {1, -5, "640x480x32", "Custom"},
    };
    for (const auto& c : cases) {
        DeviceRig r;
        r.setting(MenuSetting::ScreenMode) = c.mode;
        r.setting(MenuSetting::RefreshRate) = c.refresh;
        std::vector<std::string> shown;
        // The screen is kept before any key, so what is compared comes from loading the settings
        // and not from stepping them.
        r.run(&MenuHandler::runVideoPage, {r.keep(shown), key(K::Esc)});
        EXPECT_EQ(valueOf(shown, 3), c.shown) << c.mode;
        EXPECT_EQ(valueOf(shown, 6), c.rate) << c.mode;
    }
}

// Runs the toggle twice, first with a recorder that refuses to start and then with one that
// starts. The row must follow what the recorder really did, not the key press. Alt+V comes last:
// it may neither add a third toggle nor reach the global hotkeys.
TEST(VideoPage, RecordingGoesThroughTheToggleAndAltVIsThePages) {
    DeviceRig r;
    std::vector<std::string> failed, started;
    r.devices.recordingStarts = 0;
    r.run(&MenuHandler::runVideoPage,
          {key(K::End), key(K::F1), look([&] { failed = {r.row(17)}; }),
           look([&] { r.devices.recordingStarts = 1; }), key(K::F1), r.keep(started), alt(0x2F, 'V'), key(K::Esc)});
    // The label and "Off" fill 26 columns, and the hotkey text stands behind them, so the
    // comparison is cut there. The started row is compared whole to show that this text is gone.
    EXPECT_EQ(failed[0].substr(0, 26), "  Video Sampling       Off") << "a recording that did not start shows Off";
    EXPECT_EQ(r.links.status, "") << "the page sets no status itself";
    EXPECT_EQ(started[17], "  Video Sampling       vrn0.avi") << "the name covers the hotkey text";
    // Both entries are 1, the video recording; the Sound page's toggle is recorded as 0.
    EXPECT_EQ(r.devices.toggles, (std::vector<int>{1, 1}));
    EXPECT_TRUE(r.links.hotkeys.empty());
}

// Each case opens a fresh page in the given palette mode, walks down to one item and presses one
// key. Results are held inside the range instead of wrapping: brightness 1995 plus 10 gives 2000,
// -995 minus 10 gives -1000, and gamma 0 minus 1 stays 0.
TEST(PalettePage, RgbBytesWrapAndPalValuesStayInRange) {
    const struct {
        const char* what;
        int mode, row;  // the item
        int keyCode;
        MenuSetting key;
        // The setting before and after the key. The PAL values are stored in thousandths, so 2000
        // shows as "2.000"; the saturation is a plain percentage.
        int from, to;
        std::string shown;
    } cases[] = {
        {"brightness +10", 1, 5, K::F1, MenuSetting::PalBrightness, 1995, 2000, "2.000"},
        {"brightness -10", 2, 5, K::F2, MenuSetting::PalBrightness, -995, -1000, "-1.000"},
        {"contrast +1", 1, 6, K::F3, MenuSetting::PalContrast, 1000, 1001, "1.001"},
        {"gamma -1 at 0", 1, 8, K::F4, MenuSetting::PalGamma, 0, 0, "0.000"},
        {"saturation mode 0", 0, 7, K::F1, MenuSetting::ColorSaturation, 95, 100, "100 %"},
        {"saturation mode 0, F4", 0, 7, K::F4, MenuSetting::ColorSaturation, 0, 0, "0 %"},
        {"brightness is off in mode 0", 0, 5, K::F1, MenuSetting::PalBrightness, 500, 500, ""},
    };
    for (const auto& c : cases) {
        DeviceRig r;
        r.setting(MenuSetting::PaletteMode) = c.mode;
        r.setting(c.key) = c.from;
        std::vector<Step> keys;
        for (int i = 0; i < c.row; i++) keys.push_back(key(K::Down));
        keys.push_back(key(c.keyCode));
        std::vector<std::string> shown;
        keys.push_back(r.keep(shown));
        keys.push_back(key(K::Esc));
        r.run(&MenuHandler::runPalettePage, keys);
        EXPECT_EQ(r.setting(c.key), c.to) << c.what;
        // PAL items start at item 5 on screen row 10, so item 6 is on row 11 and item 8 on row 13.
        // The saturation is on row 12.
        EXPECT_EQ(valueOf(shown, c.key == MenuSetting::ColorSaturation ? 12 : 10 + c.row - 5), c.shown) << c.what;
        // A key on an active item rebuilds the palette once even when the value was already at its
        // limit, as with gamma at 0. Zero rebuilds are expected just for brightness in mode 0,
        // where the item is off.
        EXPECT_EQ(r.devices.paletteRebuilds, c.from == c.to && c.mode == 0 && c.row == 5 ? 0 : 1) << c.what;
    }
}

// Chooses colour 1 and edits its three bytes, each wrapping on its own without a carry into its
// neighbour. F1 takes red from FF to 00, F4 takes green from 05 down by 10 hex to F5, and F3 takes
// blue from 10 up to 20, which makes 00F520.
TEST(PalettePage, RgbOfTheIndexedColourAndItsSwatch) {
    DeviceRig r;
    r.devices.colours[1] = 0xFF0510;
    std::vector<std::string> shown;
    int indexSwatch = -1, lastSwatch = -1;
    r.run(&MenuHandler::runPalettePage,
          {key(K::Down), key(K::F1), key(K::Down), key(K::F1), key(K::Down), key(K::F4), key(K::Down), key(K::F3),
           r.keep(shown), look([&] {
               // The screen is a flat array of 40 columns a row, so this is row 5, column 28. It
               // has to be read during the run, while the page is still drawn.
               indexSwatch = r.screen().background[5 * 40 + 28];
               lastSwatch = r.screen().background[16 * 40 + 36];
           }),
           key(K::Esc)});
    EXPECT_EQ(r.devices.colours[1], 0x00F520u);
    EXPECT_EQ(valueOf(shown, 5, 25), "1");
    EXPECT_EQ(valueOf(shown, 6, 25), "00");
    EXPECT_EQ(valueOf(shown, 7, 25), "f5");
    EXPECT_EQ(valueOf(shown, 8, 25), "20");
    // One for each of the three byte edits; the F1 that moved the index does not count.
    EXPECT_EQ(r.devices.desaturations, 3);
    EXPECT_EQ(indexSwatch, 1) << "the index's swatch";
    EXPECT_EQ(lastSwatch, 15) << "the last of the sixteen";
    EXPECT_EQ(valueOf(shown, 12), "100 %") << "mode 0 shows the saturation percentage";
}

// With nothing set, each edge shows its default beside a stored 0. The look then writes both stop
// values while the page is open, and the page picks them up: F3 takes the first edge from 0 to 10,
// and F4 takes the second from 300 to 290.
TEST(ScreenshotPage, DefaultRowsAndSaveKeys) {
    DeviceRig r;
    std::vector<std::string> defaults, own;
    r.run(&MenuHandler::runScreenshotPage,
          {r.keep(defaults), look([&] {
               r.setting(MenuSetting::ScreenshotStopX) = 300;
               r.setting(MenuSetting::ScreenshotStopY) = 200;
           }),
           key(K::F3), key(K::Down), key(K::F4), r.keep(own), key(K::Esc)});
    EXPECT_EQ(valueOf(defaults, 3), "Default (32), 0");
    EXPECT_EQ(valueOf(defaults, 4), "Default (352), 0");
    EXPECT_EQ(valueOf(defaults, 5), "Default (16), 0");
    EXPECT_EQ(valueOf(defaults, 6), "Default (288), 0");
    EXPECT_EQ(valueOf(own, 3), "10");
    EXPECT_EQ(valueOf(own, 4), "290");
    // The kind of screenshot expected for each key. The lambda is called on the spot, because
    // shift has to be set on a finished Step before it can go into the table.
    const struct { Step key; int kind; } saves[] = {
        {alt(K::F1), 0}, {alt(K::F2), 1}, {[] { Step s = alt(K::F1); s.shift = 1; return s; }(), 2}};
    for (const auto& s : saves) {
        DeviceRig q;
        // There is no Esc in the list: saving closes the page by itself with result 1.
        EXPECT_EQ(q.run(&MenuHandler::runScreenshotPage, {s.key}), 1);
        EXPECT_EQ(q.devices.screenshots, std::vector<int>{s.kind});
    }
    DeviceRig q;
    Step shiftF2 = alt(K::F2);
    shiftF2.shift = 1;
    // This combination is not one of the page's save keys, so the page stays open and needs the
    // Esc to end.
    q.run(&MenuHandler::runScreenshotPage, {shiftF2, key(K::Esc)});
    EXPECT_TRUE(q.devices.screenshots.empty());
    EXPECT_EQ(q.links.hotkeys.size(), 1u) << "Alt+Shift+F2 goes to the global hotkeys";
}

// The rate wraps from 44100 to 11025 Hz, and F2 steps it back. Oversampling doubles from 1X to 16X
// and shows the product with the rate, as in 4 times 44100 is 176400. Both come back to where they
// began, which leaves the sample bits as the one change when F3 applies.
TEST(SoundPage, DeviceGroupStepsShowAndApply) {
    DeviceRig r;
    r.devices.sound[SoundSampleRate] = 44100;
    std::vector<std::string> first, rates, oversample;
    auto rate = [&] { rates.push_back(r.row(6).substr(23)); };
    auto over = [&] { oversample.push_back(r.row(8).substr(23)); };
    std::vector<Step> keys = {r.keep(first), key(K::Down), key(K::Down), key(K::F1), look(rate), key(K::F1),
                              look(rate), key(K::F1), look(rate), key(K::F2), look(rate), key(K::F1), look(rate),
                              key(K::Down), key(K::F1), key(K::Down)};
    // The comma joins the two pushes into one loop body, so a look follows each of the five
    // presses.
    for (int i = 0; i < 5; i++) keys.push_back(key(K::F1)), keys.push_back(look(over));
    keys.push_back(key(K::F3));
    EXPECT_EQ(r.run(&MenuHandler::runSoundPage, keys), 1);
    EXPECT_EQ(valueOf(first, 3), "On");
    EXPECT_EQ(valueOf(first, 4), "Dummy");
    EXPECT_EQ(valueOf(first, 8), "1X (44100 Hz)");
    EXPECT_EQ(rates, (std::vector<std::string>{"11025 Hz", "22050 Hz", "44100 Hz", "22050 Hz", "44100 Hz"}));
    EXPECT_EQ(oversample, (std::vector<std::string>{"2X (88200 Hz)", "4X (176400 Hz)", "8X (352800 Hz)",
                                                    "16X (705600 Hz)", "1X (44100 Hz)"}));
    EXPECT_EQ(r.devices.reopens, std::vector<int>{1}) << "bits changed: reopened";
    EXPECT_EQ(r.setting(MenuSetting::SampleBits), 8);
    EXPECT_EQ(r.setting(MenuSetting::SampleFreq), 44100);
    EXPECT_EQ(r.setting(MenuSetting::Oversample), 1);
}

// With output off, F1 on the sample rate and F3 are both pressed and must do nothing, neither
// reopening the device nor changing the rate. Switching the output on afterwards brings the rows
// back, which is how the untouched rate can be read.
TEST(SoundPage, WithOutputOffTheDeviceGroupIsInactive) {
    DeviceRig r;
    r.devices.sound[SoundOutputOn] = 0;
    std::vector<std::string> off, on;
    r.run(&MenuHandler::runSoundPage, {key(K::Down), key(K::Down), key(K::F1), key(K::F3), r.keep(off), key(K::Up),
                                       key(K::Up), key(K::F1), r.keep(on), key(K::Esc)});
    EXPECT_EQ(off[6], "   Sample Freq");
    EXPECT_EQ(off[23], "");
    EXPECT_TRUE(r.devices.reopens.empty());
    EXPECT_EQ(valueOf(on, 3), "On");
    EXPECT_EQ(valueOf(on, 6), "44100 Hz") << "F1 while off changed nothing";
}

// Goes down through the chip, the filter switch and two filter parameters with one key on each.
// Unlike the device group, these act at once: the page is left with Esc and the changes remain.
TEST(SoundPage, SidModelAndFilterActOnTheMachinesSid) {
    DeviceRig r;
    SID& sid = r.rig.machine->sid;
    r.setting(MenuSetting::SidParFGain) = 995;
    r.setting(MenuSetting::SidParFBase) = 5;
    std::vector<std::string> shown;
    r.run(&MenuHandler::runSoundPage,
          {key(K::Down), key(K::Down), key(K::Down), key(K::Down), key(K::Down), key(K::F1), r.keep(shown),
           key(K::Down), key(K::F1), key(K::Down), key(K::F3), key(K::Down), key(K::F4), key(K::Esc)});
    EXPECT_EQ(valueOf(shown, 10), "MOS 8580");
    EXPECT_EQ(r.setting(MenuSetting::SidVersion), 1);
    EXPECT_EQ(sid.model, 1);
    // Compares the setting with the chip instead of a fixed value, so the two must agree whichever
    // way the switch started.
    EXPECT_EQ(r.setting(MenuSetting::SidFilterEnable), sid.isFilterEnabled());
    EXPECT_EQ(r.setting(MenuSetting::SidParFGain), 1000);
    EXPECT_EQ(r.setting(MenuSetting::SidParFBase), 0);
    EXPECT_EQ(r.menu->remembered.sound, 6) << "the filter rows are not remembered";
}

// Three notes of pulse and triangle together through the resonant low-pass:
// the combined waveform and the filter are where the two chips differ.
std::vector<int16_t> playTune(SID& sid) {
    // Puts the chip back to a known state, so that two calls on the same model give equal samples.
    // The chosen model survives it, as the comparison of the two chips relies on.
    sid.reset();
    sid.writeRegister(4, 0x08);  // the test bit: the oscillator starts from 0
    sidtest::run(sid, 100);
    sid.writeRegister(22, 0x30);
    // High resonance with voice 1 sent through the filter; the next write selects the low-pass at
    // full volume. Without the routing bit the filter would not touch the tune.
    sid.writeRegister(23, 0xF1);
    sid.writeRegister(24, 0x1F);
    std::vector<int16_t> all;
    for (int freq : {0x1168, 0x1D45, 0x2710}) {
        // Control 51 hex is pulse, triangle and gate together. With no attack and full sustain the
        // note holds its level for its whole length.
        sidtest::setVoice(sid, 0, freq, 0x51, 0x00, 0xF0, 0x400);
        const std::vector<int16_t> note = sidtest::run(sid, 20000);
        all.insert(all.end(), note.begin(), note.end());
    }
    return all;
}

// Plays one tune on the 6581, changes the chip through the page, plays it again, then changes
// back. The page works on the same SID object that plays, so a difference in samples shows the
// model change reached the sound.
TEST(SoundPage, SidChipChangesTheSamplesOfTheSameTune) {
    DeviceRig r;
    SID& sid = r.rig.machine->sid;
    sid.setModel(0);
    const std::vector<int16_t> with6581 = playTune(sid);
    ASSERT_GT(with6581.size(), 1000u);
    // The control for the whole test: if two runs on one chip differed, the later differences
    // would prove nothing about the model.
    ASSERT_EQ(playTune(sid), with6581) << "the tune alone always sounds the same";
    r.run(&MenuHandler::runSoundPage, {key(K::Down), key(K::Down), key(K::Down), key(K::Down), key(K::Down),
                                       key(K::F1), key(K::Esc)});
    const std::vector<int16_t> with8580 = playTune(sid);
    // Has to stop the test on a mismatch, since the loop below indexes both vectors with one size.
    ASSERT_EQ(with8580.size(), with6581.size());
    int differing = 0;
    for (size_t i = 0; i < with6581.size(); i++) differing += with6581[i] != with8580[i];
    EXPECT_GT(differing, int(with6581.size() / 2)) << "the 8580 plays the tune with other samples";
    r.run(&MenuHandler::runSoundPage, {key(K::F1), key(K::Esc)});  // the page starts on SID Chip again
    EXPECT_EQ(r.setting(MenuSetting::SidVersion), 0);
    EXPECT_EQ(playTune(sid), with6581) << "back on the 6581";
}

// Without a card the device stays at -1, which is Off. With two cards F1 goes 0, 1 and back to -1,
// and F2 goes 1, then 0. The second part shows that the mix mode is locked while the device is Off
// and steps once a card is chosen.
TEST(SoundPage, HardSidStepsAndMixModeNeedsACard) {
    const struct { int cards; std::vector<int> keys; std::vector<int> devices; } cases[] = {
        {0, {K::F1, K::F1}, {-1, -1}},
        {2, {K::F1, K::F1, K::F1}, {0, 1, -1}},
        {2, {K::F2, K::F2}, {1, 0}},
    };
    for (const auto& c : cases) {
        DeviceRig r;
        r.setting(MenuSetting::HardSidDevice) = -1;
        for (int i = 0; i < c.cards; i++) r.devices.cards.push_back("Card " + std::to_string(i));
        std::vector<int> seen;
        std::vector<Step> keys;
        for (int i = 0; i < 11; i++) keys.push_back(key(K::Down));
        for (int k : c.keys) {
            keys.push_back(key(k));
            keys.push_back(look([&] { seen.push_back(r.setting(MenuSetting::HardSidDevice)); }));
        }
        keys.push_back(key(K::Esc));
        r.run(&MenuHandler::runSoundPage, keys);
        EXPECT_EQ(seen, c.devices) << c.cards;
        // Each press is passed on to the device once, even with no card, where the value does not
        // change.
        EXPECT_EQ(r.devices.hardSid.size(), c.keys.size()) << c.cards;
    }
    DeviceRig r;
    std::vector<std::string> off, on;
    r.setting(MenuSetting::HardSidDevice) = -1;
    r.devices.cards = {"HardSID 0"};
    std::vector<Step> keys;
    for (int i = 0; i < 12; i++) keys.push_back(key(K::Down));
    // The mix mode item with the device still Off: this press must not count, or the two later
    // ones would end on 3 or wrap instead of reaching 2.
    keys.push_back(key(K::F1));
    keys.push_back(r.keep(off));
    keys.push_back(key(K::Up));
    keys.push_back(key(K::F1));
    keys.push_back(key(K::Down));
    keys.push_back(key(K::F1));
    keys.push_back(key(K::F1));
    keys.push_back(r.keep(on));
    keys.push_back(key(K::Esc));
    r.run(&MenuHandler::runSoundPage, keys);
    EXPECT_EQ(valueOf(off, 17), "Off");
    EXPECT_EQ(r.setting(MenuSetting::HardSidMode), 2) << "0 -> 1 -> 2 once the card was chosen";
    // These two rows start their values further left than column 23, at 17 and 18, so valueOf's
    // default column would cut them.
    EXPECT_EQ(on[17].substr(17), "HardSID 0");
    EXPECT_EQ(on[18].substr(18), "Ch. 1-4 Buffered");
    EXPECT_EQ(r.devices.hardSid.back(), (std::pair<int, int>{0, 2}));
}

// The single 0 in the toggles is the F1 press. Alt+S while recording adds no second toggle and
// does not reach the global hotkeys either.
TEST(SoundPage, SamplingTogglesTheRecordingAndAltSIsThePages) {
    DeviceRig r;
    std::vector<std::string> shown;
    r.run(&MenuHandler::runSoundPage, {key(K::End), key(K::F1), r.keep(shown), alt(0x1F, 'S'), key(K::Esc)});
    EXPECT_EQ(shown[20], "  Sound Sampling       vrn0.wav") << "the name covers the hotkey text";
    EXPECT_EQ(r.devices.toggles, std::vector<int>{0});
    EXPECT_TRUE(r.links.hotkeys.empty());
}

}  // namespace
