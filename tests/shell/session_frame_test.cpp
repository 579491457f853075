// The main loop's decisions: 1541 turbo, speed budgets, the jam question and
// the program-save image; and the key rings.
#include <gtest/gtest.h>

#include <vector>

#include "res/menu_commands.h"
#include "shell/host_services.h"
#include "shell/key_event_queue.h"
#include "shell/session_frame.h"

namespace {

// Tests the small decisions around the emulation loop by calling them with plain numbers and
// callbacks, without a running machine. The budget and slice runners get lambdas that act as the
// machine: one records the target and moves a cycle counter, another reads it back. The key rings,
// the LED state and hostServices are shared by the whole process, so their tests first bring them
// to a known state or put them back afterwards. The menu test walks the command table and checks
// it against lookups by id.
TEST(Turbo, RisesJumpsWithMessageAndFallsSlowly) {
    std::vector<int> levels;
    int level = 0, messages = 0;
    for (int i = 0; i < 4; i++) {
        TurboStep step = nextTurboLevel(level, 1, 1);
        level = step.level;
        messages += step.showMessage;
        levels.push_back(level);
    }
    EXPECT_EQ(levels, (std::vector<int>{25, 50, 100, 100}));
    EXPECT_EQ(messages, 1);
    // The loop condition lowers the level before testing it, so the starting 100 is not counted
    // and the first counted frame is at 99. The first level that no longer counts as turbo is 50.
    int turboFrames = 0;
    while (isTurboFrame(level = nextTurboLevel(level, 1, 0).level)) turboFrames++;
    EXPECT_EQ(turboFrames, 49);  // 99 down to 51
    EXPECT_EQ(nextTurboLevel(70, 1, 1).showMessage, 1);  // busy again: message again
    EXPECT_EQ(nextTurboLevel(40, 0, 1).level, 0);        // off: stays 0
}

TEST(SpeedBudget, WholeFramesThenTheRest) {
    // Targets are counter positions, not lengths, and may pass the frame end. At 200 % the budget
    // is 39,312: the first target is 100 + 19,656 = 19,756, the counter wraps to 100, and the
    // second target is the same again.
    struct Case { int percent; std::vector<uint32_t> targets; } cases[] = {
        {200, {19656 + 100, 19656 + 100}},  // two whole frames: budget not above a frame
        {50, {100 + 9828}},
        {500, {19756, 19756, 19756, 19756, 19756}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> targets;
        uint32_t now = 100;
        runCycleBudget(uint32_t(frameCyclesFor(19656, c.percent)), 19656,
                       [&](uint32_t target) { targets.push_back(target); now = target % 19656; },
                       [&] { return now; });
        EXPECT_EQ(targets, c.targets) << c.percent;
    }
    EXPECT_EQ(frameCyclesFor(19656, 200), 39312);
    // Half of 17,095 is 8,547.5; the fraction is dropped.
    EXPECT_EQ(frameCyclesFor(17095, 50), 8547);
}

// HARDSIDMODE 2: a frame in slices of 200 cycles, the card replaying after
// each; a slice that crosses the frame end counts both sides; the frame is
// done after exactly one frame's worth of cycles.
TEST(HardSidSlices, TwoHundredCyclesThenTheReplay) {
    // The slice count is the frame length divided by 200, rounded up: 19,656 gives 98 full slices
    // and one of 56 cycles, 17,095 gives 85 and one of 95. Starting at 19,600, the first target is
    // 19,800 and the counter wraps to 144, yet the count stays 99.
    struct Case {
        uint32_t start, cycles;
        size_t slices;
    } cases[] = {{0, 19656, 99}, {19600, 19656, 99}, {0, 17095, 86}};
    for (const Case& c : cases) {
        std::vector<uint32_t> targets;
        uint32_t now = c.start, ran = 0;
        int replays = 0;
        runHardSidSlices(
            c.cycles,
            [&](uint32_t target) {
                targets.push_back(target);
                // Must come before now is changed, since the length of the slice is measured from
                // the old position.
                ran += target - now;
                now = target % c.cycles;
            },
            [&] { return now; }, [&] { replays++; });
        SCOPED_TRACE(c.start);
        EXPECT_EQ(targets.size(), c.slices);
        EXPECT_EQ(size_t(replays), c.slices);
        EXPECT_EQ(targets[0], c.start + 200);
        EXPECT_EQ(ran, c.cycles);
    }
}

TEST(JamQuestion, AskedOncePerJam) {
    JamPrompt prompt;
    EXPECT_EQ(prompt.check(1), 1);
    EXPECT_EQ(prompt.check(1), 0);  // answered "no": stays jammed, no question
    EXPECT_EQ(prompt.check(0), 0);  // reset ends the jam
    EXPECT_EQ(prompt.check(1), 1);  // the next jam asks again
    // Arms the question again by itself: the next check asks although no check(0) came between.
    prompt.answeredYes();
    EXPECT_EQ(prompt.check(1), 1);
}

TEST(ProgramSave, ImageStartsWithTheLoadAddress) {
    std::vector<uint8_t> ram(65536, 0);
    // Both pointers are stored low byte first: start $0801 at $2B, end $0804 at $2D. The end is
    // exclusive, so the three bytes $0801 to $0803 follow the two address bytes in the image.
    ram[0x2B] = 0x01; ram[0x2C] = 0x08; ram[0x2D] = 0x04; ram[0x2E] = 0x08;
    ram[0x801] = 0xAA; ram[0x802] = 0xBB; ram[0x803] = 0xCC;
    EXPECT_EQ(basicProgramImage(ram.data()), (std::vector<uint8_t>{0x01, 0x08, 0xAA, 0xBB, 0xCC}));
    ram[0x2D] = 0x01;  // end not above start: no program
    EXPECT_TRUE(basicProgramImage(ram.data()).empty());
}

TEST(KeyRings, InjectedFirstLiveDiscardedAndFullRingKeepsOldest) {
    clearKeyRings();
    queueKeyDown(0x1E);
    // A release is the press code with bit 7 set, $1E becoming $9E. The $100 flag turns into an
    // $E0 prefix in the high byte.
    queueKeyUp(0x1E);
    queueKeyDown(0x11D);  // extended flag: right Ctrl
    queueKeyUp(0x11D);
    EXPECT_EQ(pollHostKeyCode(), 0x1E);
    EXPECT_EQ(pollHostKeyCode(), 0x9E);
    EXPECT_EQ(pollHostKeyCode(), 0xE01D);
    EXPECT_EQ(pollHostKeyCode(), 0xE09D);
    // 0 means that nothing is waiting, which is why the draining loops below end on it.
    EXPECT_EQ(pollHostKeyCode(), 0);

    queueKeyDown(0x1D);  // a Ctrl press then Right Alt: both kept
    queueKeyDown(0x138);
    unsigned resets = liveRingResetCount();
    uint16_t video[6];
    int n = hotkeySequence(0x2F, 1, 0, video);
    // Injecting empties the live ring, so the two presses queued above must not show up among the
    // polled codes, and the reset counter rises by one.
    injectKeys(video, n);
    EXPECT_EQ(liveRingResetCount(), resets + 1);
    std::vector<int> got;
    while (int code = pollHostKeyCode()) got.push_back(code);
    EXPECT_EQ(got, (std::vector<int>{0x38, 0x2F, 0xB8, 0xAF}));

    // Six is the longest sequence: two modifiers and the key, each pressed and released. Modifiers
    // go down before the key and also come up before it.
    uint16_t hard[6];
    n = hotkeySequence(0x13, 1, 1, hard);
    EXPECT_EQ(std::vector<uint16_t>(hard, hard + n),
              (std::vector<uint16_t>{0x2A, 0x38, 0x13, 0xAA, 0xB8, 0x93}));

    // The codes run from 1 to 80, so none is 0, which would end the count early. Of 300 presses
    // 255 stay and the last 45 are lost; had the oldest been overwritten, the first code read
    // would be 46.
    for (int i = 0; i < 300; i++) queueKeyDown(unsigned(1 + i % 80));
    int count = 0;
    int first = pollHostKeyCode();
    while (pollHostKeyCode()) count++;
    EXPECT_EQ(first, 1);
    EXPECT_EQ(count + 1, 255);
}

// Global because the LED callback is a plain function pointer and cannot carry a list with it.
std::vector<int> ledCalls;
void recordLed(int on) { ledCalls.push_back(on); }

TEST(DriveLed, FollowsChangesOnly) {
    HostServices saved = hostServices;
    hostServices.scrollLockLed = recordLed;
    // Brings the remembered state to off, whatever it was before; the list is cleared afterwards
    // so that a call made here does not count.
    driveLedOff();
    ledCalls.clear();
    setDriveLed(1);
    setDriveLed(1);  // twice on: one change
    // Any nonzero value means on, so going from 1 to 5 is no change.
    setDriveLed(5);
    setDriveLed(0);
    driveLedOff();
    EXPECT_EQ(ledCalls, (std::vector<int>{1, 0}));
    hostServices = saved;
}

TEST(MenuTable, FortySevenCommandsAndTheStatusBarToggle) {
    int commands = 0, hotkeys = 0, dialogs = 0;
    for (int i = 0; i < menuCommandCount; i++) {
        const MenuCommand& c = menuCommands[i];
        if (c.action != CommandAction::StatusBar) commands++;
        if (c.action == CommandAction::Hotkey) hotkeys++;
        if (c.action == CommandAction::OpenFile || c.action == CommandAction::SaveFile ||
            c.action == CommandAction::StopRecording)
            dialogs++;
        // Comparing addresses also proves the ids unique: with a duplicate id, one of the two
        // entries would not be found as itself.
        EXPECT_EQ(findMenuCommand(c.id), &c);
    }
    EXPECT_EQ(commands, 47);
    EXPECT_EQ(hotkeys, 35);
    EXPECT_EQ(dialogs, 10);
    const MenuCommand* video = findMenuCommand(32799);
    ASSERT_NE(video, nullptr);
    EXPECT_STREQ(video->path, "Options");
    EXPECT_STREQ(video->keyLabel, "Alt+V");
    const MenuCommand* multi = findMenuCommand(32828);
    const MenuCommand* load = findMenuCommand(32817);
    EXPECT_EQ(multi->filterCount, load->filterCount - 1);
    EXPECT_TRUE(filterMatches(load->filters[0], "GAME.d64"));
    EXPECT_TRUE(filterMatches(load->filters[0], "x.Crt"));
    EXPECT_FALSE(filterMatches(load->filters[0], "x.txt"));
    EXPECT_STREQ(findMenuCommand(32811)->defaultExtension, ".c64");
    EXPECT_STREQ(withDefaultExtension("/s/snap", ".c64").c_str(), "/s/snap.c64");
    EXPECT_STREQ(withDefaultExtension("/s/snap.C64", ".c64").c_str(), "/s/snap.C64");
    // A dot in a folder name is not an extension, so .prg is still added. A file name that has an
    // extension keeps it, even a different one, as x.txt does below.
    EXPECT_STREQ(withDefaultExtension("/my.saves/x", ".prg").c_str(), "/my.saves/x.prg");
    EXPECT_STREQ(withDefaultExtension("/s/x.txt", ".wav").c_str(), "/s/x.txt");
}

}  // namespace
