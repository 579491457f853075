// The settings and device pages on the menu rig, with a recorder in place of
// the display, the sound output and the input handler: it holds their values
// as plain fields and notes every call the pages make.
#pragma once
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/menu/menu_fixture.h"

namespace menu_test {

// Setters change the same fields that the getters read, so a page sees the effect of its own
// calls. Methods that return a reference let the page write straight into a field; such writes are
// not logged and show up only as the new value.
class FakeDevices : public MenuDeviceLinks {
public:
    FakeDevices() {
        // The key map and the two binding tables have no initialisers of their own, so they are
        // filled here. Slot 7 of each joystick starts at 0, unlike the other slots with -1.
        std::memset(keyMap, 0xFF, sizeof keyMap);
        for (auto& set : keySets)
            for (int& key : set) key = -1;
        for (auto& stick : special) {
            for (int& slot : stick) slot = -1;
            stick[7] = 0;
        }
    }
    int screenModeCount() override { return int(modes.size()); }
    String screenModeName(int mode) override { return String(modes.at(size_t(mode)).name.c_str()); }
    int refreshRateCount(int mode) override { return int(modes.at(size_t(mode)).rates.size()); }
    // Rates are numbered from 1: n = 2 in mode 1 gives 75. With n = 0 the index wraps to a huge
    // value and at() throws instead of reading outside the list.
    int refreshRate(int mode, int n) override { return modes.at(size_t(mode)).rates.at(size_t(n - 1)); }
    void setScreenMode(int mode) override { modeSwitches.push_back(mode); }
    int& pacing(Pacing which) override { return pacingValues[int(which)]; }
    void rebuildPalette() override { paletteRebuilds++; }
    void setDesaturatedPalette() override { desaturations++; }
    void finishFrame() override { finishedFrames++; }
    uint32_t& baseColour(int index) override { return colours[index]; }
    void visibleWindow(int edges[4]) override {
        for (int i = 0; i < 4; i++) edges[i] = window[i];
    }
    void saveScreenshot(ScreenshotKind kind) override { screenshots.push_back(int(kind)); }
    // Returns at once with 0, so a page that pauses for a key does not slow the test; the
    // requested time is only noted.
    int waitForKeyPress(int ticks) override {
        keyWaits.push_back(ticks);
        return 0;
    }
    int toggleRecording(int avi, String& message) override {
        toggles.push_back(avi);
        // Stopping comes before the recordingStarts check, so a running recording can be stopped
        // even when new ones are set to fail. A stop and a failed start both return 0, and only
        // the message tells them apart.
        if (recording[avi]) {
            recording[avi] = 0;
            message = String("Stopped");
            return 0;
        }
        if (!recordingStarts) {
            message = String(avi ? "AVI Recording FAILED" : "Sound Sampling FAILED");
            return 0;
        }
        recording[avi] = 1;
        message = String("Started");
        return 1;
    }
    int isRecording(int avi) override { return recording[avi]; }
    String recordingName(int avi) override { return String(avi ? "vrn0.avi" : "vrn0.wav"); }
    int& soundValue(int which) override { return sound[which]; }
    int soundDeviceCount() override { return int(soundDevices.size()); }
    String soundDeviceName(int index) override { return String(soundDevices.at(size_t(index)).c_str()); }
    void reopenSound(int index) override { reopens.push_back(index); }
    void setSoundOutput(int on) override { sound[SoundOutputOn] = on; }
    int hardSidCount() override { return int(cards.size()); }
    String hardSidName(int index) override { return String(cards.at(size_t(index)).c_str()); }
    void useHardSid(int card, int mode) override { hardSid.push_back({card, mode}); }
    int keySetBinding(int set, int binding) override { return keySets[set][binding]; }
    void setKeySetBinding(int set, int binding, int key) override { keySets[set][binding] = key; }
    int specialButton(int joystick, int slot) override { return special[joystick][slot]; }
    void setSpecialButton(int joystick, int slot, int value) override { special[joystick][slot] = value; }
    void getKeyMap(uint8_t out[512]) override { std::memcpy(out, keyMap, 512); }
    void setKeyMap(const uint8_t in[512]) override {
        std::memcpy(keyMap, in, 512);
        keyMapSets++;
    }
    // Only counted: the stored key map keeps its content.
    void resetKeyMap() override { keyMapResets++; }
    void pickKeyStroke() override { picks++; }
    int& calibration(int set, CalibrationValue value) override { return calibrationValues[set][int(value)]; }
    // The same sample comes back whatever joystick and pad are asked for, so a test sets stick
    // before the page reads it.
    JoystickSample readJoystick(int number, int pad) override {
        reads.push_back({number, pad});
        return stick;
    }
    void calibrateJoystick(const JoystickSample& s, int set) override {
        int* c = calibrationValues[set];
        // Stretches a measured range to take in v. -1 means no value, both for the sample and for
        // a limit not yet measured: 100 and then 40 give 100 to 100, then 40 to 100.
        auto widen = [](int& low, int& high, int v) {
            if (v == -1) return;
            if (low == -1 || low > v) low = v;
            if (high == -1 || high < v) high = v;
        };
        widen(c[0], c[1], s.x);
        widen(c[2], c[3], s.y);
        calibrated.push_back(s);
    }
    int joystickDirection(const JoystickSample& s, int set) override {
        const int* c = calibrationValues[set];
        // Without a full sample or a first calibration of both axes there is no direction, even if
        // the other axis could give one.
        if (s.x == -1 || s.y == -1 || c[0] == -1 || c[2] == -1) return 0;
        int bits = 0;
        // The limits are percentages of the measured range. With 0 to 200 and the default 25 and
        // 75, values below 50 set bit 1 and values above 150 set bit 2; 50 and 150 themselves set
        // neither. The x axis does the same with bits 4 and 8, so a diagonal sets two bits.
        if (s.y < c[2] + c[6] * (c[3] - c[2]) / 100) bits |= 1;
        else if (s.y > c[2] + (c[3] - c[2]) * c[7] / 100) bits |= 2;
        if (s.x < c[0] + c[4] * (c[1] - c[0]) / 100) bits |= 4;
        else if (s.x > c[0] + c[5] * (c[1] - c[0]) / 100) bits |= 8;
        return bits;
    }

    struct Mode {
        std::string name;
        std::vector<int> rates;
    };
    // Mode 0 has no refresh rates, so its count is 0 and asking for one throws.
    std::vector<Mode> modes = {{"Window", {}}, {"640x480x32", {60, 75, 85}}, {"800x600x32", {60}}};
    std::vector<int> modeSwitches, keyWaits, screenshots, toggles, reopens;
    int pacingValues[3] = {};
    int paletteRebuilds = 0, desaturations = 0, finishedFrames = 0;
    uint32_t colours[16] = {};
    int window[4] = {32, 352, 16, 288};
    int recording[2] = {}, recordingStarts = 1;
    int sound[SoundValueCount] = {1, 44100, 16, 1, 1};
    std::vector<std::string> soundDevices = {"None", "Dummy", "Second"};
    std::vector<std::string> cards;
    std::vector<std::pair<int, int>> hardSid;
    // Sets run from 0 to 2 with bindings 0 to 10, and joysticks from 0 to 1 with slots 0 to 7. The
    // accessors do not check these ranges.
    int keySets[3][11], special[2][8];
    uint8_t keyMap[512];
    int keyMapSets = 0, keyMapResets = 0, picks = 0;
    // In each set, 0 and 1 are the lowest and highest x seen, 2 and 3 those of y; 4 and 5 are the
    // x limits in percent, 6 and 7 those of y.
    int calibrationValues[2][8] = {{-1, -1, -1, -1, 25, 75, 25, 75}, {-1, -1, -1, -1, 25, 75, 25, 75}};
    JoystickSample stick;
    std::vector<std::pair<int, int>> reads;
    std::vector<JoystickSample> calibrated;
};

// The rows of a kept screen against {row, text} pairs.
inline void expectRows(const std::vector<std::string>& shown, std::initializer_list<std::pair<int, std::string>> rows) {
    // EXPECT lets the remaining pairs be compared after a mismatch, and the row number in the
    // message tells which one failed.
    for (const auto& [row, text] : rows) EXPECT_EQ(shown.at(size_t(row)), text) << "row " << row;
}

// The menu rig with the recorder connected.
struct DeviceRig : MenuRig {
    FakeDevices devices;
    DeviceRig() {
        // The links point into this object, so a rig must not be copied: the copy's menu would
        // still talk to the first rig's recorder.
        links.deviceLinks = &devices;
        setting(MenuSetting::HardSidDevice) = -1;
        setting(MenuSetting::ColorSaturation) = 100;
    }
    // A reference, so tests use it both to set a value before a page runs and to read it
    // afterwards.
    int& setting(MenuSetting key) { return links.settings[int(key)]; }
};

}  // namespace menu_test
