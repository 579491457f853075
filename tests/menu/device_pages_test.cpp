// The Tape Status, Cartridge and Printer pages on the real deck, cartridge
// port, REU and image handler, driven by key events and read back from the
// text screen.
#include <cstdio>

#include "media/cartridge/cartridge.h"
#include "tests/media/cartridge/crt_builder.h"
#include "tests/menu/device_pages_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace menu_test;

// A TAP of `pulses` pulse bytes in the deck.
void insertTape(C64& machine, int pulses) {
    std::vector<uint8_t> bytes(size_t(pulses), 0x30);
    machine.c2n.insertTap(bytes.data(), pulses, 1);
}

// The wind step carries over between presses and is shared by both directions. Five quick F1
// presses move 1, 2, 3, 4 and 5 pulses to reach 15; after the pause F1 moves 1 to 16, and the F2
// right behind it moves 2 back to 14.
TEST(TapeStatusPage, ShowsTheDeckAndWindsFasterWhilePressesFollowWithin100Ms) {
    DeviceRig r;
    insertTape(*r.rig.machine, 100000);
    r.menu->lastDevFileName[1] = String("game.tap");
    r.menu->currentDevice = 1;
    std::vector<std::string> shown, wound;
    // Each key and its release take one pass (one tick): presses two passes
    // apart lie 2 ticks apart, well within the five.
    r.run(&MenuHandler::runTapeStatusPage,
          {r.keep(shown), key(K::Down), key(K::F1), key(K::F1), key(K::F1), key(K::F1), key(K::F1), r.keep(wound),
           wait(10), key(K::F1), key(K::F2), key(K::Esc)});
    EXPECT_EQ(shown[0], "              Tape Status");
    EXPECT_EQ(shown[3], "  Tape File            game.tap");
    EXPECT_EQ(shown[5], "  Tape Position        0");
    EXPECT_EQ(shown[6], "  Tape Motor           Off");
    // Nothing on the page has touched Play by now: inserting the tape left it on. The Play test
    // further down inserts no tape, and there a single F1 turns it on.
    EXPECT_EQ(shown[7], "  Play Button          On");
    EXPECT_EQ(wound[5], "  Tape Position        15") << "1 + 2 + 3 + 4 + 5";
    EXPECT_EQ(wound[23], "F1=Next             F2=Previous");
    // After the pause the step starts at 1 again; F2 follows within 100 ms.
    EXPECT_EQ(r.rig.machine->c2n.getCounter(), 15 + 1 - 2);
}

TEST(TapeStatusPage, AHeldWindStepStopsAtTheTapeLength) {
    DeviceRig r;
    insertTape(*r.rig.machine, 5000);
    std::vector<Step> keys = {key(K::Down)};
    for (int i = 0; i < 600; i++) keys.push_back(key(K::F1));  // far past where an int step would overflow
    keys.push_back(key(K::F2));
    keys.push_back(key(K::Esc));
    r.run(&MenuHandler::runTapeStatusPage, keys);
    // F2 comes right after the last F1, so it uses the step those 600 presses have grown. The
    // counter stands at 5000 and the step is held to 5000, which lands on 0; a step that had
    // started again at 1 would leave 4999.
    EXPECT_EQ(r.rig.machine->c2n.getCounter(), 0) << "the step back is the whole tape at most";
}

TEST(TapeStatusPage, PlayToggleAndStartSavingProposesTheFirstFreeName) {
    TempFolder folder;
    writeFileBytes(folder / "vrn0.tap", {1});
    writeFileBytes(folder / "vrn1.tap", {1});
    DeviceRig r;
    r.menu->programFolder = String((folder.path + "/").c_str());
    r.menu->currentDevice = 1;
    std::vector<std::string> editing;
    // Three Downs from the top item reach Play, which F1 toggles, and a fourth reaches Start
    // Saving, where F1 opens the name editor. The editor uses up the first Esc, so the page needs
    // its own.
    const int result = r.run(&MenuHandler::runTapeStatusPage,
                             {key(K::Down), key(K::Down), key(K::Down), key(K::F1), key(K::Down), key(K::F1),
                              r.keep(editing), key(K::Esc), key(K::Esc)});
    EXPECT_EQ(result, 0) << "Esc in the editor leaves the page open, the next Esc leaves it";
    EXPECT_EQ(editing[24], "vrn2.tap");
    EXPECT_FALSE(std::filesystem::exists(folder / "vrn2.tap"));
    EXPECT_EQ(r.rig.machine->c2n.isPlayPressed(), 1);
    EXPECT_EQ(r.menu->remembered.tapeStatus, 3) << "Start Saving is not remembered";
}

// Typed names and what the page does with them: a new file records at once,
// an existing one only after Y.
TEST(TapeStatusPage, RecordingToANameAsksBeforeOverwritingAFile) {
    // An answer of 0 means no key is sent, because a free name brings no question. Result 1 means
    // the page closed the menu by starting to record, and 0 means it was still open until the
    // final Esc.
    const struct { const char* what; bool exists; char answer; int result; bool recording; } cases[] = {
        {"new file", false, 0, 1, true},
        {"existing, N", true, 'N', 0, false},
        {"existing, Y", true, 'Y', 1, true},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        if (c.exists) writeFileBytes(folder / "vrn0.tap", {'k', 'e', 'e', 'p'});
        DeviceRig r;
        r.menu->programFolder = String((folder.path + "/").c_str());
        r.menu->currentDevice = 1;
        std::vector<Step> keys = {key(K::End), key(K::Up), key(K::F1)};
        // The proposal is vrn1.tap with vrn0.tap there: type over it.
        for (int i = 0; i < 8; i++) keys.push_back(key(K::Backspace));
        keys.push_back(key(K::End));
        for (char ch : std::string("vrn0.tap")) keys.push_back(typed(ch));
        keys.push_back(key(K::Enter));
        if (c.answer) keys.push_back(typed(c.answer));
        keys.push_back(key(K::Esc));
        const int result = r.run(&MenuHandler::runTapeStatusPage, keys);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(r.rig.machine->c2n.isRecording() != 0, c.recording) << c.what;
        EXPECT_EQ(std::string(r.menu->lastDevFileName[1].c_str()), c.recording ? "vrn0.tap" : "") << c.what;
        if (c.exists && !c.recording) {
            EXPECT_EQ(fileBytes(folder / "vrn0.tap").size(), 4u) << c.what;
        }
        r.rig.machine->c2n.stopRecording();
    }
}

// A type-6 cartridge with its three modes.
void attachModeCartridge(C64& machine) {
    crt::File f(6, 1, 1);
    f.chip(2, 0, 0x8000, crt::filled(0x2000, 0x40));
    f.chip(1, 0, 0xF000, crt::filled(0x0800, 0x41));
    // An ASSERT_ macro returns from the function it stands in, so a failed attach ends this helper
    // but not the test that called it. Such macros need a function returning void.
    ASSERT_TRUE(Cartridge::attachCrt(machine, f.bytes.data(), f.bytes.size()));
}

// The mode runs in a ring of Off, On and Program. Three F2 presses go once round to Off, two F1
// presses go back over Program to On, and Alt+C leaves the mode at On. F1 is Previous here, the
// reverse of the Tape Status page.
TEST(CartridgePage, ModeKeysFollowTheirHintsAndAltKeys) {
    DeviceRig r;
    attachModeCartridge(*r.rig.machine);
    std::vector<std::string> modes, hints;
    // Values start in column 23 of a row. The lambda runs in the middle of the key script, so it
    // records the screen as it stands between two presses.
    auto mode = [&] { modes.push_back(r.row(6).substr(23)); };
    r.run(&MenuHandler::runCartridgePage,
          {key(K::Down), key(K::Down), look(mode), r.keep(hints), key(K::F2), look(mode), key(K::F2), look(mode),
           key(K::F2), look(mode), key(K::F1), look(mode), key(K::F1), look(mode), alt(0x2E, 'C'), look(mode),
           key(K::Esc)});
    EXPECT_EQ(modes, (std::vector<std::string>{"Off", "On", "Program", "Off", "Program", "On", "On"}));
    EXPECT_EQ(hints[23], "F1=Previous         F2=Next");
    EXPECT_TRUE(r.links.hotkeys.empty()) << "Alt+C is the page's own key";
}

TEST(CartridgePage, AltFFreezesAndClosesTheMenu) {
    DeviceRig r;
    // The single scripted key must close the page by itself: when the keys run out the page is
    // asked to quit, which gives 0 instead of 1.
    EXPECT_EQ(r.run(&MenuHandler::runCartridgePage, {alt(0x21, 'F')}), 1);
    EXPECT_EQ(r.menu->remembered.cartridge, 3);
}

// Sizes count in units of 64 KB and run in a ring of the eight powers of two from 2 to 256. From
// 8, F1 gives 4, 2 and then wraps to 256 (16384 Kb); F2 wraps back to 2. Eight more F2 presses go
// once round, so 128 Kb shows again.
TEST(CartridgePage, ReuSizeHalvesAndDoublesAsAWorkingValueUntilApplied) {
    DeviceRig r;
    C64& machine = *r.rig.machine;
    machine.reuSetEnabled(1);
    machine.reuSetSize(8);  // 512 KB
    std::vector<std::string> sizes;
    auto size = [&] { sizes.push_back(r.row(11).substr(23)); };
    std::vector<Step> keys = {key(K::End), key(K::Up), key(K::F1), look(size), key(K::F1), look(size),
                              key(K::F1), look(size), key(K::F2), look(size)};
    for (int i = 0; i < 8; i++) keys.push_back(key(K::F2));
    keys.push_back(look(size));
    keys.push_back(look([&] { EXPECT_EQ(machine.reuGetSize(), 8) << "not applied yet"; }));
    keys.push_back(key(K::F3));
    EXPECT_EQ(r.run(&MenuHandler::runCartridgePage, keys), 1);
    EXPECT_EQ(sizes, (std::vector<std::string>{"256 Kb", "128 Kb", "16384 Kb", "128 Kb", "128 Kb"}));
    EXPECT_EQ(machine.reuGetSize(), 2);
    EXPECT_EQ(r.setting(MenuSetting::ReuSize), 2);
}

// The results are those of rounding down to a power of two within 2 to 256 before stepping: 5
// becomes 4 and halves to 2, 300 becomes 256 and wraps to 2, and 0 or -7 count as 2. Plain halving
// would take 3 to 1 and then to 0, where it would stay.
TEST(CartridgePage, AReuSizeThatIsNoPowerOfTwoSnapsInsteadOfReachingZero) {
    const struct { int size, keyCode, expected; } cases[] = {
        {3, K::F1, 256}, {3, K::F2, 4}, {5, K::F1, 2}, {300, K::F2, 2}, {0, K::F1, 256}, {-7, K::F2, 4},
    };
    for (const auto& c : cases) {
        DeviceRig r;
        r.rig.machine->reuSetEnabled(1);
        // The page starts from the machine's size; the working value is set
        // here as a snapshot's "MENU" section would.
        r.run(&MenuHandler::runCartridgePage,
              {key(K::End), key(K::Up), look([&] { r.menu->reuSize = c.size; }), key(c.keyCode), key(K::Esc)});
        EXPECT_EQ(r.menu->reuSize, c.expected) << c.size;
    }
}

TEST(CartridgePage, TogglesWriteWhatReallyHappened) {
    DeviceRig r;
    r.setting(MenuSetting::CartEnable) = 1;
    r.run(&MenuHandler::runCartridgePage,
          {key(K::Down), key(K::F1), key(K::Down), key(K::Down), key(K::Down), key(K::F1), key(K::Down), key(K::Down),
           key(K::F1), key(K::Esc)});
    EXPECT_EQ(r.setting(MenuSetting::CartEnable), 0) << "no cartridge: emulation stays off";
    EXPECT_EQ(r.setting(MenuSetting::ReuEnable), 1);
    EXPECT_EQ(r.rig.machine->reuGetEnabled(), 1);
    EXPECT_EQ(r.setting(MenuSetting::ReuFileEnable), 1);
}

TEST(PrinterPage, ShowsEachPrinterAndTogglesAndRenames) {
    DeviceRig r;
    ImageHandler& images = r.rig.images;
    for (int d = 4; d <= 7; d++) {
        images.emulMode[d] = 1;
        images.lastD64Name[d] = String((std::string("Printer") + char('0' + d) + ".txt").c_str());
    }
    images.emulMode[6] = 2;  // from a state file
    std::vector<std::string> first, toggled;
    // A printer has two items, emulation and file name, and the name can be selected even while
    // the printer is off: two Downs lead from device 5's emulation over its empty name to device
    // 6. Three Ups then go from item 4 to item 1, the name of device 4, where Enter opens the
    // editor.
    std::vector<Step> keys = {r.keep(first), key(K::Down), key(K::Down), key(K::F1), key(K::Down), key(K::Down),
                              key(K::F1), r.keep(toggled), key(K::Up), key(K::Up), key(K::Up), key(K::Enter)};
    for (char ch : std::string("x")) keys.push_back(typed(ch));
    keys.push_back(key(K::Enter));
    keys.push_back(key(K::Esc));
    r.run(&MenuHandler::runPrinterPage, keys);
    EXPECT_EQ(first[3], "  Dev. 4 Emulation     File");
    EXPECT_EQ(first[4], "   Filename            Printer4.txt");
    EXPECT_EQ(first[7], "   Filename            Printer5.txt");
    EXPECT_EQ(first[9], "  Dev. 6 Emulation     Normal");
    EXPECT_EQ(first[10], "   Filename") << "no name while off";
    EXPECT_EQ(first[13], "   Filename            Printer7.txt");
    EXPECT_EQ(first[23], "F1=Toggle");
    EXPECT_EQ(toggled[6], "  Dev. 5 Emulation     Normal");
    EXPECT_EQ(toggled[7], "   Filename");
    EXPECT_EQ(toggled[9], "  Dev. 6 Emulation     Normal") << "2 toggles to 0";
    EXPECT_EQ(images.emulMode[6], 0);
    EXPECT_EQ(std::string(images.lastD64Name[4].c_str()), "xrinter4.txt") << "typed over the first character";
}

TEST(PrinterPage, ANameOfAnyLengthIsCutToTheEditorsRoom) {
    DeviceRig r;
    ImageHandler& images = r.rig.images;
    images.emulMode[4] = 1;
    images.lastD64Name[4] = String(std::string(5000, 'n').c_str());
    std::vector<std::string> editing;
    r.run(&MenuHandler::runPrinterPage, {key(K::Down), key(K::F1), r.keep(editing), key(K::Enter), key(K::Esc)});
    // The editor shows one character less than the 40 columns of the row. Enter without typing
    // stores the name again, and that is where the 5000 characters are cut down.
    EXPECT_EQ(editing[24], std::string(39, 'n'));
    EXPECT_LE(images.lastD64Name[4].length(), 199);
}

}  // namespace
