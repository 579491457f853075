// What the device and settings pages reach of the display, the sound output
// and the input handler: the session connects these to its own objects
// (shell/menu_links.cpp); tests put recorders in their place. A program
// without one of them (or a menu without links of this kind) gets the
// do-nothing set: no screen modes, no sound devices, no joysticks.
#pragma once
#include <cstdint>

#include "foundation/string.h"

// One PC joystick read: axes -1 and buttons 0 when it is absent.
struct JoystickSample {
    int x = -1, y = -1, r = -1, z = -1;
    int button[4] = {};
};

// One calibration set's values (set 0: PC joystick 1 and adapter port 1).
enum class CalibrationValue : int { MinX, MaxX, MinY, MaxY, UpX, DownX, UpY, DownY, Count };

// The display's pacing settings the Video page writes at once.
enum class Pacing : int { UpdateMode, SkipFrames, SyncRate };

enum class ScreenshotKind : int { FourBit, Blended, TwentyFourBit };

class MenuDeviceLinks {
public:
    virtual ~MenuDeviceLinks() = default;

    // The display: its modes, each with its refresh rates (n from 1).
    virtual int screenModeCount() = 0;
    virtual String screenModeName(int mode) = 0;
    virtual int refreshRateCount(int mode) = 0;
    virtual int refreshRate(int mode, int n) = 0;
    // Switches to the mode with the configured rotation, filter and refresh.
    virtual void setScreenMode(int mode) = 0;
    virtual int& pacing(Pacing which) = 0;
    // The PAL palette and the output palette again; the base palette
    // desaturated; the current frame rendered and presented.
    virtual void rebuildPalette() = 0;
    virtual void setDesaturatedPalette() = 0;
    virtual void finishFrame() = 0;
    virtual uint32_t& baseColour(int index) = 0;  // 0x00RRGGBB, index 0-15
    // The visible window's left, right, top and bottom edges.
    virtual void visibleWindow(int edges[4]) = 0;
    virtual void saveScreenshot(ScreenshotKind kind) = 0;
    // The first key press within `ticks` 20-ms ticks, 0 when none came.
    virtual int waitForKeyPress(int ticks) = 0;

    // Recordings, through the toggle the hotkeys use: starts under the first
    // free name or stops; `message` tells which, or "... FAILED". 1 started.
    virtual int toggleRecording(int avi, String& message) = 0;
    virtual int isRecording(int avi) = 0;
    virtual String recordingName(int avi) = 0;

    // The sound output: its running values and its device list.
    virtual int& soundValue(int which) = 0;  // SoundValue
    virtual int soundDeviceCount() = 0;
    virtual String soundDeviceName(int index) = 0;
    // The device of the index opened with the configured rate and bits.
    virtual void reopenSound(int deviceIndex) = 0;
    // Output on or off; on opens the device when none is open.
    virtual void setSoundOutput(int on) = 0;
    // The HardSID cards: their count and names; the card (-1 none) and mix
    // mode the output uses from now on: its mute line (muted without a
    // card) and, in mode 2 with a card, a resync of the write queue.
    virtual int hardSidCount() = 0;
    virtual String hardSidName(int index) = 0;
    virtual void useHardSid(int card, int mode) = 0;

    // The input handler: key sets (3 x 11 PC key numbers, -1 none), special
    // buttons (2 x 8), both written into the handler and the configuration's
    // tables; the key map as its 512-byte block; the key picker.
    virtual int keySetBinding(int set, int binding) = 0;
    virtual void setKeySetBinding(int set, int binding, int pcKey) = 0;
    virtual int specialButton(int joystick, int slot) = 0;
    virtual void setSpecialButton(int joystick, int slot, int value) = 0;
    virtual void getKeyMap(uint8_t out[512]) = 0;
    virtual void setKeyMap(const uint8_t in[512]) = 0;
    virtual void resetKeyMap() = 0;
    virtual void pickKeyStroke() = 0;
    // Calibration: the handler's values of a set, a PC joystick read
    // (number 1 or 2; pad: through the adapter's reader), the learning step
    // (which also copies the values into the configuration) and the
    // directions the handler reports for a sample.
    virtual int& calibration(int set, CalibrationValue value) = 0;
    virtual JoystickSample readJoystick(int number, int pad) = 0;
    virtual void calibrateJoystick(const JoystickSample& sample, int set) = 0;
    virtual int joystickDirection(const JoystickSample& sample, int set) = 0;
};

// The sound output's values the Sound page reads and writes.
enum SoundValue : int { SoundOutputOn, SoundSampleRate, SoundSampleBits, SoundOversample, SoundDeviceIndex, SoundValueCount };

// The set without devices.
MenuDeviceLinks& noDeviceLinks();
