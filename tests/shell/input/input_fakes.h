// Recorders for the input handler's outside world, and a scripted key source.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "shell/configuration.h"
#include "shell/input_handler.h"
#include "shell/key_translator.h"

namespace inputtest {

// Stands in for the host keyboard and the machine around an input handler. Key codes wait in one
// queue that the whole test program shares; scriptedSource feeds them to the translator, the
// handler acts on them, and what it does ends up in FakeLinks as lists, counters or last values.
// Rig ties the parts together and moves the clock. A test therefore builds its Rig first, queues
// codes next, and then runs frames.
inline std::deque<PcKeyCode>& queuedCodes() {
    static std::deque<PcKeyCode> codes;
    return codes;
}
inline PcKeyCode scriptedSource() {
    auto& q = queuedCodes();
    // An empty queue answers 0, so a queued 0 looks like no key to the caller, though it is still
    // taken off.
    if (q.empty())
        return 0;
    PcKeyCode c = q.front();
    q.pop_front();
    return c;
}

struct FakeLinks : InputLinks {
    std::vector<int> keys;        // setKey arguments
    std::vector<std::string> log;  // every other call, in order
    // -1 marks a port that has not been set, a value the fuzz test's range check allows for.
    int joystick[2] = {-1, -1};
    int paddleX[2] = {-1, -1}, paddleY[2] = {-1, -1};
    int restores = 0, frames = 0, tick = 1000;
    int maxSpeed = 0, percent = 100, budget = 0;
    int saveResult = 1, loadResult = 1, inserted = 1, drives = 1, pageResult = 0;
    String askedName = "";

    void setKey(int code) override { keys.push_back(code); }
    void setKeyMatrix(const uint8_t*) override { log.push_back("matrix"); }
    void setJoystick(int port, int bits) override { joystick[port] = bits; }
    void setPaddles(int port, int x, int y) override { paddleX[port] = x, paddleY[port] = y; }
    void pressRestore() override { restores++; }
    // Only counted: eventTime stays where it is, so a frame stepped by the handler while paused
    // does not move the key clock.
    void runOneFrame() override { frames++; }
    void softReset() override { log.push_back("softReset"); }
    void hardReset() override { log.push_back("hardReset"); }
    void cartridgeFreeze() override { log.push_back("freeze"); }
    int cyclesPerFrame() override { return 19656; }
    int driveCount() override { return drives; }
    // The machine's key-event clock: tests move it on a frame at a time.
    int64_t eventTime = 0;
    int64_t keyEventTime() override { return eventTime; }
    void messageBox(const char* text) override { log.push_back(std::string("box:") + text); }
    void shortDelay() override {}
    void overlayMessage(const char* text) override { log.push_back(std::string("overlay:") + text); }
    void showPickerFrame() override { log.push_back("pickerFrame"); }
    void drawPickerLine(int, const PickerLabel*, int) override {}
    void grabFrame() override { log.push_back("grabFrame"); }
    void grabBlendedFrames() override { log.push_back("grabBlended"); }
    void grabNextBlendedFrame() override { log.push_back("grabNextBlended"); }
    void rebuildBlendPalette() override { log.push_back("blendPalette"); }
    void rebuildPalette() override { log.push_back("palette"); }
    void finishFrame() override { log.push_back("finishFrame"); }
    void setScreenMode() override { log.push_back("screenMode"); }
    int shotResult = 0;  // the number of the file written, -1 for none
    int saveScreenshot(Screenshot kind) override {
        log.push_back("shot" + std::to_string(int(kind)));
        return shotResult;
    }
    void pauseSound() override {}
    int toggleWavRecording(String& m) override { m = "Sound Sampling: vrn0.wav"; return 1; }
    int toggleAviRecording(String& m) override { m = "AVI Recording: vrn0.avi"; return 1; }
    int runPage(InputPage page, int device) override {
        log.push_back("page" + std::to_string(int(page)) + ":" + std::to_string(device));
        return pageResult;
    }
    int insertDiskImage(int, int) override { return inserted; }
    int saveSnapshot(const char* path) override { log.push_back(std::string("save:") + path); return saveResult; }
    int loadSnapshot(const char* path) override { log.push_back(std::string("load:") + path); return loadResult; }
    int askSnapshotName(String& path) override { path = askedName; return askedName.length() > 0; }
    int maximumSpeed() override { return maxSpeed; }
    int speedPercent() override { return percent; }
    // Written to the fields that maximumSpeed and speedPercent read, so the next toggle starts
    // from the result of the last.
    void setSpeed(int m, int p, int b) override { maxSpeed = m, percent = p, budget = b; }
    int frameTick() override { return tick; }
    std::atomic<int> quit{0}, repaint{0};
    std::atomic<int>& quitFlag() override { return quit; }
    std::atomic<int>& repaintFlag() override { return repaint; }

    // Compares whole entries, not prefixes, and ignores their place; a test that cares about order
    // compares log itself.
    bool logged(const std::string& entry) const {
        for (auto& e : log)
            if (e == entry) return true;
        return false;
    }
};

// A handler with default settings and a scripted keyboard.
struct Rig {
    Configuration config;
    KeyTranslator keys{scriptedSource};
    FakeLinks links;
    // Members are built in the order they are declared, so the handler has to stay below the three
    // it is given.
    InputHandler handler{config, keys, links};
    // The queue outlives a Rig, so codes left by an earlier one are dropped here; building a
    // second Rig also empties what was queued for the first.
    Rig() { queuedCodes().clear(); }
    // One frame of the main loop: the input step, then the machine's frame.
    void frame() {
        handler.processFrameInput();
        links.eventTime += links.cyclesPerFrame();
    }
    void type(std::initializer_list<PcKeyCode> codes) {
        for (PcKeyCode c : codes) queuedCodes().push_back(c);
    }
};

}  // namespace inputtest
