// The road of a key press on the real machine with the stock ROMs: host key
// codes through the translator, the input handler and its key map into the
// keyboard matrix, where BASIC reads them; the key picker's injected keys and
// a key-set joystick on the way to the control port.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/frame_timer.h"
#include "shell/input_links.h"
#include "tests/shell/input/input_fakes.h"
#include "tests/support/test_roms.h"
#include "tests/support/headless_machine.h"

namespace {

// Host time: 20 ms a frame, as when the machine runs at its real speed.
int64_t gNow = 0;
int64_t frameClock() { return gNow; }

// The fake outside world with the machine's input lines put back in.
struct MachineLinks : inputtest::FakeLinks {
    C64& m;
    explicit MachineLinks(C64& machine) : m(machine) {}
    void setKey(int code) override {
        FakeLinks::setKey(code);
        m.setKey(uint32_t(code));
    }
    void setKeyMatrix(const uint8_t rows[8]) override { m.setKeyMatrix(rows); }
    void setJoystick(int port, int bits) override {
        FakeLinks::setJoystick(port, bits);
        m.setJoystick(port, uint32_t(bits));
    }
    void setPaddles(int port, int x, int y) override { m.setPaddles(port, uint32_t(x), uint32_t(y)); }
    void pressRestore() override { m.pressRestore(); }
    void runOneFrame() override { m.runUntil(0); }
    int64_t keyEventTime() override { return machineKeyEventTime(m); }
};

struct Road {
    std::unique_ptr<C64> m = std::make_unique<C64>();
    Configuration config;
    KeyTranslator keys{inputtest::scriptedSource};
    std::unique_ptr<MachineLinks> links;
    std::unique_ptr<InputHandler> handler;

    Road() {
        FrameTimer::setClockSource(frameClock);
        inputtest::queuedCodes().clear();
        headless::loadRoms(*m, vrntest::romFolder());
        links = std::make_unique<MachineLinks>(*m);
        handler = std::make_unique<InputHandler>(config, keys, *links);
    }
    ~Road() { FrameTimer::setClockSource(nullptr); }
    // One frame of the main loop: the input step, then the machine.
    void frames(int n) {
        for (int i = 0; i < n; i++) {
            handler->processFrameInput();
            m->runUntil(0);
            gNow += 20000000;
        }
    }
    // A key held for a few frames, as a person types.
    void tap(PcKeyCode code) {
        inputtest::queuedCodes().push_back(code);
        frames(3);
        inputtest::queuedCodes().push_back(pcKeyRelease(code));
        frames(3);
    }
    std::vector<std::string> screen() const { return headless::screenText(*m); }
};

}  // namespace

TEST(KeyRoad, TypedLineRunsInBasic) {
    VRN_REQUIRE_ROMS();
    Road r;
    r.frames(200);
    ASSERT_EQ(r.screen()[5], "READY.");
    // p r i n t space 6, the key right of P ("*"), 7, Return.
    for (PcKeyCode c : {0x19, 0x13, 0x17, 0x31, 0x14, 0x39, 0x07, 0x1B, 0x08, 0x1C})
        r.tap(c);
    r.frames(10);
    EXPECT_EQ(r.screen()[6], "PRINT 6*7");
    EXPECT_EQ(r.screen()[7], " 42");
}

// Faster than any keyboard scan: every press and release of a line is
// waiting at once. Each key still reaches BASIC, doubled letters too.
TEST(KeyRoad, ALineTypedFasterThanTheScansArrivesWhole) {
    VRN_REQUIRE_ROMS();
    Road r;
    r.frames(200);
    const char* line = "10 rem hello bookkeeper 1100223344 xyz";
    // The PC key rows by scan code; the blank otherwise.
    const struct { PcKeyCode first; const char* keys; } rows[] = {
        {0x02, "1234567890"}, {0x10, "qwertyuiop"}, {0x1E, "asdfghjkl"}, {0x2C, "zxcvbnm"}};
    for (const char* c = line; *c; c++) {
        PcKeyCode code = 0x39;
        for (const auto& row : rows)
            if (const char* at = std::strchr(row.keys, *c))
                code = PcKeyCode(row.first + (at - row.keys));
        inputtest::queuedCodes().push_back(code);
        inputtest::queuedCodes().push_back(pcKeyRelease(code));
    }
    r.frames(200);
    EXPECT_TRUE(inputtest::queuedCodes().empty());
    EXPECT_EQ(r.screen()[6], "10 REM HELLO BOOKKEEPER 1100223344 XYZ");
}

TEST(KeyRoad, PickedKeyIsTypedOverTheNextFrames) {
    VRN_REQUIRE_ROMS();
    Road r;
    r.frames(200);
    // Alt+K, down to the SHIFT page, Return on "!".
    for (PcKeyCode c : {0x38, 0x25, 0xA5, 0xB8, 0xE050, 0xE0D0, 0x1C})
        inputtest::queuedCodes().push_back(c);
    r.frames(1);
    EXPECT_EQ(r.handler->injectedCount, 4);
    r.frames(20);
    EXPECT_EQ(r.handler->injectedCount, 0);
    EXPECT_EQ(r.screen()[6], "!");
}

TEST(KeyRoad, KeySetJoystickReachesControlPortTwo) {
    VRN_REQUIRE_ROMS();
    Road r;
    r.config.CONTROLPORT2 = PortJoystick;
    r.config.CONTROLPORT2MODE = 4;  // Key-Set 3: the cursor keys
    r.frames(200);
    inputtest::queuedCodes().push_back(0xE048);  // Crsr Up held
    inputtest::queuedCodes().push_back(0xE01D);  // Right Ctrl: fire
    r.frames(2);
    EXPECT_EQ(r.m->input.joystick2 & 0x1F, 0x1Fu & ~uint32_t(JoyUp | JoyFire)) << "active low";
    inputtest::queuedCodes().push_back(0xE0C8);
    inputtest::queuedCodes().push_back(0xE09D);
    r.frames(2);
    EXPECT_EQ(r.m->input.joystick2 & 0x1F, 0x1Fu);
    EXPECT_EQ(r.screen()[6], "") << "the cursor keys went to the port, not the keyboard";
}
