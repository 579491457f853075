// The device links of a menu without display, sound output or input handler.
#include "menu/menu_device_links.h"

namespace {

// Answers device calls with fixed results, so a page can run without testing whether a device
// exists: counts of 0 leave nothing to list, and -1 stands for no binding. Calls that return a
// reference hand out the object's own arrays, so what a page writes there is read back later but
// reaches no device. noDeviceLinks() gives every caller the same object, so these values are
// shared.
class NoDeviceLinks : public MenuDeviceLinks {
public:
    int screenModeCount() override { return 0; }
    String screenModeName(int) override { return String(); }
    int refreshRateCount(int) override { return 0; }
    int refreshRate(int, int) override { return 0; }
    void setScreenMode(int) override {}
    int& pacing(Pacing which) override { return pacingValues[int(which) & 3]; }
    void rebuildPalette() override {}
    void setDesaturatedPalette() override {}
    void finishFrame() override {}
    uint32_t& baseColour(int index) override { return colours[index & 15]; }
    void visibleWindow(int edges[4]) override { edges[0] = edges[1] = edges[2] = edges[3] = 0; }
    void saveScreenshot(ScreenshotKind) override {}
    int waitForKeyPress(int) override { return 0; }
    int toggleRecording(int, String& message) override {
        message = String("Recording FAILED");
        return 0;
    }
    int isRecording(int) override { return 0; }
    String recordingName(int) override { return String(); }
    // An index outside 0-4 falls back to slot 0, so the returned reference stays inside the array.
    int& soundValue(int which) override { return sound[which >= 0 && which < SoundValueCount ? which : 0]; }
    int soundDeviceCount() override { return 1; }
    String soundDeviceName(int) override { return String("None"); }
    void reopenSound(int) override {}
    void setSoundOutput(int on) override { sound[SoundOutputOn] = on; }
    int hardSidCount() override { return 0; }
    String hardSidName(int) override { return String(); }
    void useHardSid(int, int) override {}
    int keySetBinding(int, int) override { return -1; }
    void setKeySetBinding(int, int, int) override {}
    int specialButton(int, int) override { return -1; }
    void setSpecialButton(int, int, int) override {}
    void getKeyMap(uint8_t out[512]) override {
        for (int i = 0; i < 512; i++) out[i] = 0xFF;
    }
    void setKeyMap(const uint8_t[512]) override {}
    void resetKeyMap() override {}
    void pickKeyStroke() override {}
    int& calibration(int set, CalibrationValue value) override {
        // The masks keep both indexes in range: set 2 lands on set 0, and MinX to DownY fill slots
        // 0-7.
        return calibrationValues[set & 1][int(value) & 7];
    }
    JoystickSample readJoystick(int, int) override { return JoystickSample{}; }
    void calibrateJoystick(const JoystickSample&, int) override {}
    int joystickDirection(const JoystickSample&, int) override { return 0; }

private:
    int pacingValues[4] = {};
    uint32_t colours[16] = {};
    int sound[SoundValueCount] = {0, 44100, 16, 1, 0};
    // In CalibrationValue order: the four limits start at -1, then UpX 25, DownX 75, UpY 25, DownY
    // 75.
    int calibrationValues[2][8] = {{-1, -1, -1, -1, 25, 75, 25, 75}, {-1, -1, -1, -1, 25, 75, 25, 75}};
};

}  // namespace

MenuDeviceLinks& noDeviceLinks() {
    // Built on the first call and never deleted, so references handed out stay valid until the
    // process ends.
    static NoDeviceLinks* links = new NoDeviceLinks;
    return *links;
}
