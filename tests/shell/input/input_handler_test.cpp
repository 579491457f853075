// The per-frame input step: key map, hotkeys, pause, RESTORE, messages,
// injected keys.
#include <gtest/gtest.h>

#include "tests/shell/input/input_fakes.h"

using inputtest::Rig;

// Drives the handler one input step at a time: a test queues host key codes, runs frames, and
// compares what reached FakeLinks and what the handler's fields hold. Bit 7 has opposite meanings
// on the two sides: a host code has it set for a release (0x19, then 0x99), a C64 key argument has
// it set for a press (0xD1, then 0x51). Rig::frame moves the clock on by a full frame, so tests of
// exact waiting times call processFrameInput and change eventTime themselves.
TEST(InputHandler, KeysReachTheMachineThroughTheKeyMap) {
    Rig r;
    // The first frame sends 0xD1, the second 0x51 and 0x8F, the third 0x0F. Alt has no entry in
    // the key map and adds nothing.
    r.type({0x19, 0x99, 0xE048, 0xE0C8, 0x38, 0xB8});  // P, Crsr Up, Left Alt
    r.frame();
    r.frame();  // each release a frame after its press
    r.frame();
    EXPECT_EQ(r.links.keys, (std::vector<int>{0xD1, 0x51, 0x8F, 0x0F}));
}

// A key changes again only a frame's worth of machine cycles after its last
// change, so every press and every gap is seen by a keyboard scan.
TEST(InputHandler, AKeyChangeWaitsUntilAScanCanHaveSeenTheLastOne) {
    struct Case {
        const char* what;
        std::initializer_list<PcKeyCode> codes;
        std::vector<int> first, after;  // sent in the first frame, then a frame's length later
    };
    // The wait belongs to the C64 key, not the host key: Crsr Down is 0x87 and Crsr Up 0x8F, the
    // same key with and without the SHIFT bit 0x08, so Up is held back after the release of Down.
    // In the second row the release at cycle 19656 starts a new wait, which leaves the second tap
    // in the queue.
    const Case cases[] = {
        {"press and release in one frame", {0x19, 0x99, 0x18}, {0xD1}, {0x51, 0xC6}},
        {"the same letter twice", {0x26, 0xA6, 0x26, 0xA6}, {0xD2}, {0x52}},
        {"Crsr Down, then Crsr Up on the same C64 key", {0xE050, 0xE0D0, 0xE048}, {0x87}, {0x07}},
        {"other keys do not wait", {0x19, 0x18, 0x99, 0x98}, {0xD1, 0xC6}, {0x51, 0x46}},
    };
    for (const Case& c : cases) {
        Rig r;
        r.type(c.codes);
        r.handler.processFrameInput();
        EXPECT_EQ(r.links.keys, c.first) << c.what;
        r.links.keys.clear();
        // 19655 cycles after the change the event must still wait, and at exactly 19656 it must
        // go, so the limit itself counts as long enough.
        r.links.eventTime += r.links.cyclesPerFrame() - 1;  // one cycle short
        r.handler.processFrameInput();
        EXPECT_TRUE(r.links.keys.empty()) << c.what;
        r.links.eventTime += 1;
        r.handler.processFrameInput();
        EXPECT_EQ(r.links.keys, c.after) << c.what;
    }
    // The waiting event keeps the ones behind it, hotkeys too, in order.
    Rig h;
    h.type({0x19, 0x99, 0x38, 0x19});  // P tapped, then Alt+P
    h.frame();
    // Had Alt+P overtaken the waiting release of P, the handler would already be paused here.
    EXPECT_EQ(h.handler.paused, 0);
    h.frame();
    h.frame();
    EXPECT_EQ(h.handler.paused, 1);
    EXPECT_EQ(h.links.keys, (std::vector<int>{0xD1, 0x51}));
    // While paused the machine's clock stands: nothing waits, so the second
    // Alt+P is taken.
    Rig p;
    p.type({0x38, 0x19, 0x99, 0xB8});
    p.handler.processFrameInput();
    p.type({0x38, 0x19, 0x99, 0xB8});
    // eventTime is still 0, as in the first call. A wait for a frame's worth of cycles could never
    // end here, and the pause could not be lifted by its own key.
    p.handler.processFrameInput();
    EXPECT_EQ(p.handler.paused, 0);
    // A reset starts the machine's frames again: nothing waits for a change
    // made before it.
    Rig z;
    z.links.eventTime = 500000;
    z.type({0x19});
    z.frame();
    // The clock going backwards is what shows the reset. The plain difference would be 100 -
    // 500000, far less than a frame, and the release would be held until the clock had caught up
    // again.
    z.links.eventTime = 100;
    z.type({0x99});
    z.handler.processFrameInput();
    EXPECT_EQ(z.links.keys, (std::vector<int>{0xD1, 0x51}));
}

TEST(InputHandler, TenEventsAFrame) {
    Rig r;
    // The first ten codes, 0x10 to 0x19, are different keys, so no wait ends the frame before the
    // tenth. The eleventh is 0x10 again without a release between, and it still goes out: repeated
    // presses are not filtered.
    for (int i = 0; i < 11; i++)
        r.type({PcKeyCode(0x10 + (i % 10))});
    r.frame();
    EXPECT_EQ(r.links.keys.size(), 10u);
    r.frame();
    EXPECT_EQ(r.links.keys.size(), 11u);
}

TEST(InputHandler, AltPPausesAndResumes) {
    Rig r;
    r.type({0x38, 0x19, 0x99, 0xB8});
    r.frame();
    EXPECT_EQ(r.handler.paused, 1);
    EXPECT_TRUE(r.links.logged("box:Pause on"));
    EXPECT_TRUE(r.links.logged("grabFrame"));
    EXPECT_TRUE(r.links.logged("matrix"));  // every C64 key released after a hotkey
    // The release 0x99 may still go out as 0x51, which does no harm; a value with bit 7 set would
    // leave a key held down on the C64.
    for (int k : r.links.keys)
        EXPECT_EQ(k & 0x80, 0) << "a hotkey's letter must not press a C64 key";
    r.type({0x38, 0x19, 0x99, 0xB8});
    r.frame();
    EXPECT_EQ(r.handler.paused, 0);
    EXPECT_TRUE(r.links.logged("box:Pause off"));
}

TEST(InputHandler, WhilePausedNStepsOneFrameAndIBlends) {
    Rig r;
    // Set directly and not through Alt+P, which would log a grabFrame of its own and hide whether
    // N made one.
    r.handler.paused = 1;
    r.type({0x31, 0xB1});  // N
    r.frame();
    EXPECT_EQ(r.links.frames, 1);
    EXPECT_TRUE(r.links.logged("grabFrame"));
    EXPECT_EQ(r.links.keys, std::vector<int>{0x47});  // only the release reaches the C64
    r.type({0x17});  // I
    r.frame();
    EXPECT_EQ(r.handler.blendView, 1);
    EXPECT_TRUE(r.links.logged("grabBlended"));
    // With blendView set the same key takes the other path: it still runs one machine frame, but
    // renews the picture with grabNextBlendedFrame.
    r.type({0x31});
    r.frame();
    EXPECT_TRUE(r.links.logged("grabNextBlended"));
    EXPECT_EQ(r.links.frames, 2);
    r.type({0x1E});  // other keys still reach the keyboard
    r.frame();
    // The list has not been cleared since the start, so the last entry is the one to look at.
    EXPECT_EQ(r.links.keys.back(), 0x92);
}

TEST(InputHandler, QuickSaveReportsWhatHappened) {
    Rig r;
    r.type({0x58});
    r.frame();
    EXPECT_TRUE(r.links.logged("save:freeze.c64"));
    EXPECT_TRUE(r.links.logged("box:Freeze saved"));
    Rig f;
    // The handler has to look at the result of saveSnapshot before it reports. The success text
    // must be absent too, since a box shown too early would leave both in the log.
    f.links.saveResult = 0;
    f.type({0x58});
    f.frame();
    EXPECT_TRUE(f.links.logged("box:Freeze save FAILED"));
    EXPECT_FALSE(f.links.logged("box:Freeze saved"));
    Rig l;
    l.links.loadResult = 0;
    l.type({0x57});
    l.frame();
    EXPECT_TRUE(l.links.logged("box:Freeze load FAILED"));
}

TEST(InputHandler, NamedSaveReportsFailureAndSkipsWhenLeft) {
    Rig r;
    // With Alt held, 0x58 asks for a name, and the path filled in by askSnapshotName must be the
    // one that is saved, not the fixed freeze.c64 of the plain key.
    r.links.askedName = "/states/freeze2.c64";
    r.links.saveResult = 0;
    r.type({0x38, 0x58});
    r.frame();
    EXPECT_TRUE(r.links.logged("save:/states/freeze2.c64"));
    EXPECT_TRUE(r.links.logged("box:Freeze save FAILED"));
    Rig left;
    // When askSnapshotName returns 0 the command has to end there, before any progress message.
    // The table in EachHotkeyDoesItsActionAndReportsIt expects an empty log for the same key.
    left.type({0x38, 0x58});
    left.frame();
    EXPECT_FALSE(left.links.logged("box:Freeze saving"));
}

TEST(InputHandler, PageUpTapIsRestoreAndHoldIsNot) {
    Rig r;
    // RESTORE can only be decided at the release, when it is known how long the key was down.
    // links.tick stands still in this test, so the length cannot be taken from frameTick.
    r.type({0xE049});
    r.frame();
    r.frame();
    r.type({0xE0C9});
    r.frame();
    EXPECT_EQ(r.links.restores, 1);
    r.type({0xE049});
    r.frame();
    // The tap was down for two frames and this hold lasts fifty-one; the limit lies somewhere
    // between and is not fixed by this test.
    for (int i = 0; i < 50; i++) r.frame();
    r.type({0xE0C9});
    r.frame();
    EXPECT_EQ(r.links.restores, 1);
}

TEST(InputHandler, QuitCodesAndMenus) {
    Rig r;
    r.type({0xE1});
    r.frame();
    EXPECT_EQ(r.handler.quitRequest, 1);
    Rig m;
    // A page that returns 1 asks for the program to end, and the handler passes that on as
    // quitRequest, although the key itself only opened the page.
    m.links.pageResult = 1;
    m.type({0x44});
    m.frame();
    EXPECT_TRUE(m.links.logged("page0:0"));
    EXPECT_EQ(m.handler.quitRequest, 1);
    Rig q;
    q.type({0x38, 0x10});  // Alt+Q
    q.frame();
    EXPECT_EQ(q.handler.quitRequest, 1);
}

TEST(InputHandler, SpeedToggle) {
    Rig r;
    // Alt is not released anywhere in this test, so each later 0x3D is still Alt+F3.
    r.type({0x38, 0x3D, 0xBD});
    r.frame();
    EXPECT_EQ(r.links.percent, 500);
    // The cycle budget grows with the speed: 500% of 19656 cycles is 98280.
    EXPECT_EQ(r.links.budget, 19656 * 5);
    EXPECT_TRUE(r.links.logged("box:Speed toggle: 500%"));
    r.type({0x3D});
    r.frame();
    EXPECT_EQ(r.links.percent, 100);
    r.type({0x2A, 0x3D, 0xAA});  // Alt+Shift+F3: maximum
    r.frame();
    EXPECT_EQ(r.links.maxSpeed, 1);
    EXPECT_TRUE(r.links.logged("box:Speed toggle: Maximum"));
    // From maximum speed the unshifted toggle goes back to 100%, not on to 500%.
    r.type({0x3D});
    r.frame();
    EXPECT_EQ(r.links.maxSpeed, 0);
    EXPECT_EQ(r.links.percent, 100);
}

TEST(InputHandler, TimedMessagesLastFiftyTicks) {
    Rig r;
    // The ports differ in both kind and mode, so a swap that moved only the kinds would show.
    r.config.CONTROLPORT1 = 1, r.config.CONTROLPORT1MODE = 0;
    r.config.CONTROLPORT2 = 3, r.config.CONTROLPORT2MODE = 0x76;
    r.type({0x38, 0x44});  // Alt+F10
    r.frame();
    EXPECT_EQ(r.config.CONTROLPORT1, 3);
    EXPECT_EQ(r.config.CONTROLPORT1MODE, 0x76);
    EXPECT_EQ(r.config.CONTROLPORT2, 1);
    r.handler.drawTimedMessage();
    EXPECT_TRUE(r.links.logged("overlay:Joystick ports switched"));
    r.links.log.clear();
    // The message was set at tick 1000. At 1049 it is still drawn; at 1050 the call draws nothing
    // and puts messageExpiry back to 0, which stands for no message.
    r.links.tick += 49;
    r.handler.drawTimedMessage();
    EXPECT_EQ(r.links.log.size(), 1u);
    r.links.tick += 1;
    r.handler.drawTimedMessage();
    EXPECT_EQ(r.links.log.size(), 1u);
    EXPECT_EQ(r.handler.messageExpiry, 0u);
}

TEST(InputHandler, PortAdvanceHotkeys) {
    struct Case { int kind, mode, nextKind, nextMode; const char* text; };
    // A paddle mode holds two digits from 0 to 7, one for each paddle, and the low one counts
    // first: 0x07 is followed by 0x10, not 0x08, and 0x77 ends the paddles. The text names the low
    // digit first. Going from None to Joystick keeps the old mode, here 4, and a kind outside the
    // known ones, here 9, advances as None does.
    const Case cases[] = {
        {1, 6, 2, 0, "Port 1: Mouse C1351\nMode: PC Mouse"},
        {1, 1, 1, 2, "Port 1: Joystick\nMode: Key-Set 1"},
        {2, 5, 3, 0, "Port 1: Paddles\nMode: PC Mouse + PC Mouse"},
        {3, 0x07, 3, 0x10, "Port 1: Paddles\nMode: PC Mouse + PC Gameport 1"},
        {3, 0x76, 3, 0x77, "Port 1: Paddles\nMode: PC Analogue 2 + PC Analogue 2"},
        {3, 0x77, 0, 0, "Port 1: None"},
        {0, 4, 1, 4, "Port 1: Joystick\nMode: Key-Set 3"},
        {9, 4, 1, 4, "Port 1: Joystick\nMode: Key-Set 3"},
    };
    for (const Case& c : cases) {
        Rig r;
        r.config.CONTROLPORT1 = c.kind, r.config.CONTROLPORT1MODE = c.mode;
        r.type({0x38, 0x41});  // Alt+F7
        r.frame();
        EXPECT_EQ(r.config.CONTROLPORT1, c.nextKind) << c.text;
        EXPECT_EQ(r.config.CONTROLPORT1MODE, c.nextMode) << c.text;
        // Read from the handler because the overlay gets the text only when drawTimedMessage is
        // called.
        EXPECT_STREQ(r.handler.message.c_str(), c.text);
    }
}

TEST(InputHandler, HotkeyTable) {
    struct Case { std::initializer_list<PcKeyCode> keys; int drives; const char* logged; };
    // These rows go the whole way from host codes through the translator, so they also check that
    // Alt and Shift are noticed; the next test calls executeHotkey directly.
    const Case cases[] = {
        {{0x38, 0x09}, 1, "page4:8"},           // Alt+8: drive browser
        {{0x38, 0x2A, 0x09}, 1, "page5:8"},     // Alt+Shift+8: drive status
        {{0x38, 0x0A}, 2, "page4:9"},
        {{0x38, 0x0B}, 3, "page4:10"},
        {{0x38, 0x0C}, 4, "page4:11"},
        {{0x38, 0x02}, 1, "page2:1"},           // tape browser
        {{0x38, 0x2E}, 1, "page7:0"},           // Alt+C
        {{0x38, 0x32}, 1, "page15:0"},          // Alt+M: monitor
        {{0x38, 0x13}, 1, "softReset"},
        {{0x38, 0x2A, 0x13}, 1, "hardReset"},
        {{0x38, 0x21}, 1, "box:Cartridge Freeze"},
        {{0x38, 0x3B}, 1, "box:Save 16 color bitmap: vrn0.bmp"},
        {{0x38, 0x3F}, 1, "box:Next disk inserted in device 8"},
        {{0x38, 0x2A, 0x1F}, 1, "box:Sound Sampling: vrn0.wav"},
        {{0x38, 0x57}, 1, "page14:0"},
        {{0xE037}, 1, "shot0"},
        {{0x46}, 1, "screenMode"},
    };
    for (const Case& c : cases) {
        Rig r;
        // Has to be set before the frame runs, because the drive keys compare their device with
        // driveCount.
        r.links.drives = c.drives;
        r.type(c.keys);
        r.frame();
        EXPECT_TRUE(r.links.logged(c.logged)) << c.logged;
    }
    // A screenshot that could not be written says so.
    Rig shot;
    shot.links.shotResult = -1;
    shot.type({0x38, 0x3C});
    shot.frame();
    EXPECT_TRUE(shot.links.logged("box:Screenshot FAILED"));
    EXPECT_FALSE(shot.links.logged("box:Save 256 color bitmap"));
    // Drives that are not there: nothing opens, the key is still taken.
    Rig r;
    r.links.drives = 1;
    r.type({0x38, 0x0A});
    r.frame();
    EXPECT_FALSE(r.links.logged("page4:9"));
    EXPECT_TRUE(r.links.keys.empty());
}

TEST(InputHandler, EachHotkeyDoesItsActionAndReportsIt) {
    using R = HotkeyResult;
    using Log = std::vector<std::string>;
    struct Case {
        int code, character, shift, drives;
        // RanScreen is also the answer for a drive key whose drive is absent, so the key counts as
        // used. With NoHotkey nothing may have happened: log, quit request and message stay empty.
        R result;
        Log log;
        int quits;
        const char* message;  // the timed message it leaves, or null
    };
    // A drive key acts only if its device is below 8 plus the number of drives. Code 0x0B means
    // device 10, so it opens a page with three drives (10 < 11) and does nothing with two (10 is
    // not below 10).
    const Case cases[] = {
        {0x0B, '0', 0, 3, R::RanScreen, {"page4:10"}, 0, nullptr},
        {0x0B, '0', 1, 3, R::RanScreen, {"page5:10"}, 0, nullptr},
        {0x0B, '0', 0, 2, R::RanScreen, {}, 0, nullptr},  // no third drive: taken all the same
        {0x02, '1', 0, 1, R::RanScreen, {"page2:1"}, 0, nullptr},
        {0x02, '1', 1, 1, R::RanScreen, {"page3:1"}, 0, nullptr},
        {0x09, '8', 0, 1, R::RanScreen, {"page4:8"}, 0, nullptr},
        {0x09, '8', 0, 0, R::RanScreen, {}, 0, nullptr},
        {0x0A, '9', 1, 2, R::RanScreen, {"page5:9"}, 0, nullptr},
        {0x0A, '9', 0, 1, R::RanScreen, {}, 0, nullptr},
        {0x0C, 0, 0, 4, R::RanScreen, {"page4:11"}, 0, nullptr},
        {0x0C, 0, 0, 3, R::RanScreen, {}, 0, nullptr},
        {0x2E, 'C', 0, 1, R::RanScreen, {"page7:0"}, 0, nullptr},
        {0x2E, 'C', 1, 1, R::RanScreen, {"page6:0"}, 0, nullptr},
        {0x12, 'E', 0, 1, R::RanScreen, {"page8:0"}, 0, nullptr},
        {0x21, 'F', 0, 1, R::ChangedState, {"freeze", "box:Cartridge Freeze"}, 0, nullptr},
        {0x17, 'I', 0, 1, R::RanScreen, {"page9:0"}, 0, nullptr},
        {0x25, 'K', 0, 1, R::RanScreen, {"pickerFrame"}, 0, nullptr},
        {0x32, 'M', 0, 1, R::RanScreen, {"page15:0"}, 0, nullptr},
        {0x18, 'O', 0, 1, R::RanScreen, {"page10:0"}, 0, nullptr},
        {0x19, 'P', 0, 1, R::ChangedState, {"box:Pause on", "grabFrame"}, 0, nullptr},
        {0x19, 'P', 1, 1, R::RanScreen, {"palette", "finishFrame", "finishFrame", "box:PAL Filter on"}, 0, nullptr},
        {0x10, 'Q', 0, 1, R::ChangedState, {}, 1, nullptr},
        {0x2D, 'X', 1, 1, R::ChangedState, {}, 1, nullptr},
        {0x13, 'R', 0, 1, R::ChangedState, {"softReset", "box:Soft Reset"}, 0, nullptr},
        {0x13, 'R', 1, 1, R::ChangedState, {"hardReset", "box:Hard Reset"}, 0, nullptr},
        {0x1F, 'S', 0, 1, R::RanScreen, {"page11:0"}, 0, nullptr},
        {0x1F, 'S', 1, 1, R::RanScreen, {"box:Sound Sampling: vrn0.wav"}, 0, nullptr},
        {0x14, 'T', 0, 1, R::RanScreen, {"page12:0"}, 0, nullptr},
        {0x2F, 'V', 0, 1, R::RanScreen, {"page13:0"}, 0, nullptr},
        {0x2F, 'V', 1, 1, R::RanScreen, {"box:AVI Recording: vrn0.avi"}, 0, nullptr},
        {0x3B, 0, 0, 1, R::ChangedState, {"shot0", "box:Save 16 color bitmap: vrn0.bmp"}, 0, nullptr},
        {0x3B, 0, 1, 1, R::ChangedState, {"shot1", "box:Save PAL/RGB color bitmap: vrn0.bmp"}, 0, nullptr},
        {0x3C, 0, 0, 1, R::ChangedState, {"shot2", "box:Save 256 color bitmap: vrn0.bmp"}, 0, nullptr},
        {0x3C, 0, 1, 1, R::ChangedState, {"shot3", "box:Save Menu bitmap: vrn0.bmp"}, 0, nullptr},
        {0x3D, 0, 0, 1, R::ChangedState, {"box:Speed toggle: 500%"}, 0, nullptr},
        {0x3D, 0, 1, 1, R::ChangedState, {"box:Speed toggle: Maximum"}, 0, nullptr},
        {0x3E, 0, 0, 1, R::ChangedState, {}, 1, nullptr},
        {0x3F, 0, 0, 1, R::ChangedState, {"box:Next disk inserted in device 8"}, 0, nullptr},
        {0x40, 0, 0, 1, R::ChangedState, {"box:Previous disk inserted in device 8"}, 0, nullptr},
        {0x41, 0, 0, 1, R::ChangedState, {}, 0, "Port 1: Joystick\nMode: PC Gameport 2"},
        {0x42, 0, 0, 1, R::ChangedState, {}, 0, "Port 2: Joystick\nMode: PC Gameport 2"},
        {0x44, 0, 0, 1, R::ChangedState, {}, 0, "Joystick ports switched"},
        {0x57, 0, 0, 1, R::RanScreen, {"page14:0"}, 0, nullptr},
        {0x58, 0, 0, 1, R::ChangedState, {}, 0, nullptr},  // the name edit left
        {0x3B, 'E', 0, 1, R::RanScreen, {"page8:0"}, 0, nullptr},  // the character goes first
        {0x1E, 'A', 0, 1, R::NoHotkey, {}, 0, nullptr},
        {0x43, 0, 0, 1, R::NoHotkey, {}, 0, nullptr},  // F9 is a plain command only
        {0x0D, '=', 1, 1, R::NoHotkey, {}, 0, nullptr},
    };
    for (const Case& c : cases) {
        Rig r;
        // Both ports start as a joystick in mode 0, so the port rows advance to mode 1, which is
        // PC Gameport 2.
        r.config.CONTROLPORT1 = r.config.CONTROLPORT2 = 1;
        r.config.CONTROLPORT1MODE = r.config.CONTROLPORT2MODE = 0;
        r.links.drives = c.drives;
        // No Shift key is typed here; executeHotkey gets only code and character and takes the
        // shift state from the translator.
        r.keys.shift = c.shift;
        // The K row runs the picker to its end inside executeHotkey. With an empty queue it would
        // be given 0 again and again, so a key that ends it must be waiting. In other rows the
        // code is left over and the next Rig drops it.
        r.type({0x01});  // Escape, for the picker
        const std::string key = "code " + std::to_string(c.code) + " character " +
                                std::to_string(c.character) + " shift " + std::to_string(c.shift);
        EXPECT_EQ(r.handler.executeHotkey(c.code, c.character), c.result) << key;
        // Comparing the whole log also catches extra calls and a wrong order. There is no "matrix"
        // entry: releasing the C64 keys after a hotkey is done by processFrameInput, outside
        // executeHotkey.
        EXPECT_EQ(r.links.log, c.log) << key;
        EXPECT_EQ(r.handler.quitRequest, c.quits) << key;
        EXPECT_STREQ(r.handler.message.c_str(), c.message ? c.message : "") << key;
    }
}

TEST(InputHandler, InjectedKeysGoOutEverySecondFrame) {
    Rig r;
    // SHIFT goes down before the key and comes up after it, so the key is shifted for as long as
    // it is held.
    r.handler.injectedKeys[0] = 0x97, r.handler.injectedKeys[1] = 0xF0;
    r.handler.injectedKeys[2] = 0x70, r.handler.injectedKeys[3] = 0x17;
    r.handler.injectedCount = 4;
    std::vector<int> perFrame;
    // Four actions of two frames each take eight frames; the last two show that nothing is sent
    // again.
    for (int frame = 0; frame < 10; frame++) {
        size_t before = r.links.keys.size();
        r.frame();
        perFrame.push_back(int(r.links.keys.size() - before));
    }
    EXPECT_EQ(r.links.keys, (std::vector<int>{0x97, 0xF0, 0x70, 0x17}));
    // Every action is held for two frames, so no keyboard scan misses it.
    EXPECT_EQ(perFrame, (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0, 0, 0}));
    // While a host key event is waiting the injection waits too; while
    // paused nothing goes out.
    r.handler.injectedKeys[0] = 0xF0;
    // The count staying at 1 shows that the action is kept, not dropped, both through the pause
    // and through the frame in which the host's A key goes first.
    r.handler.injectedCount = 1;
    r.handler.paused = 1;
    r.frame();
    EXPECT_EQ(r.handler.injectedCount, 1);
    r.handler.paused = 0;
    r.type({0x1E});
    r.frame();
    EXPECT_EQ(r.handler.injectedCount, 1);
    r.frame();  // the last action's second frame
    r.frame();
    EXPECT_EQ(r.handler.injectedCount, 0);
}

TEST(InputHandler, PickerTypesTheChosenKey) {
    Rig r;
    // Alt+K, then down to the SHIFT page and pick "!" with Return.
    r.type({0x38, 0x25, 0xB8, 0xE050, 0x1C});
    // One frame is enough for all five codes, because the picker reads its keys itself until one
    // of them ends it.
    r.frame();
    EXPECT_TRUE(r.links.logged("pickerFrame"));
    // Four actions: modifier down, key down, key up, modifier up.
    EXPECT_EQ(r.handler.injectedCount, 4);
    EXPECT_EQ(r.handler.pickerPage, 1);
    EXPECT_EQ(r.handler.injectedKeys[0], 0x97);
    // Escape leaves without keys.
    Rig e;
    e.type({0x38, 0x25, 0x01});
    e.frame();
    EXPECT_EQ(e.handler.injectedCount, 0);
}
