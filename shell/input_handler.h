// The emulation thread's input object. Once per frame it takes up to ten host
// key events, feeds the control ports, runs the Alt hotkeys and the plain
// function-key commands (menu, quick save and load, screenshot), maps the
// remaining keys onto the C64 keyboard, turns a short tap of Page Up into
// RESTORE, and handles pause with single-frame steps. It owns the overlay
// screen of the message boxes, the timed messages and the key picker, and
// the quit and repaint flags through which the window and the loops of the
// emulation thread ask each other to stop or redraw.
//
// Everything it reaches outside itself goes through InputLinks: the session
// connects those to the machine, display, sound, menu and media objects
// (input_handler_links.cpp); tests put recorders in their place.
#pragma once
#include <atomic>
#include <cstdint>

#include "foundation/path_names.h"
#include "foundation/string.h"
#include "shell/control_port.h"
#include "shell/key_map.h"

class Configuration;
class KeyTranslator;

// The pages and screens a hotkey opens (each runs until the user leaves it).
enum class InputPage {
    MainMenu, LastMenuPage, TapeBrowser, TapeStatus, DriveBrowser, DriveStatus,
    CartridgeBrowser, CartridgePage, SpecialPage, InputPage, OptionsPage, SoundPage,
    StatePage, VideoPage, LoadStateBrowser, Monitor,
};
enum class Screenshot { FourBit, TwentyFourBit, Blended, MenuScreen };
// What an Alt hotkey did; callers take anything but NoHotkey as "handled".
enum class HotkeyResult : int {
    NoHotkey = 0,      // the key is no hotkey
    RanScreen = 1,     // ran a page, the monitor or the picker, or a recording toggle
    ChangedState = 2,  // changed a state, with a message
};

class InputLinks {
public:
    virtual ~InputLinks() = default;
    // The machine's input lines and controls.
    virtual void setKey(int code) = 0;
    virtual void setKeyMatrix(const uint8_t rows[8]) = 0;
    virtual void setJoystick(int port, int bits) = 0;
    virtual void setPaddles(int port, int x, int y) = 0;
    virtual void pressRestore() = 0;
    virtual void runOneFrame() = 0;
    virtual void softReset() = 0;            // machine and traps
    virtual void hardReset() = 0;            // machine, cartridge power-on, traps
    virtual void cartridgeFreeze() = 0;
    virtual int cyclesPerFrame() = 0;
    virtual int driveCount() = 0;
    // The machine cycle, counted on from frame to frame, at which a key change
    // sent now reaches the keyboard lines.
    virtual int64_t keyEventTime() = 0;
    // The overlay and the display.
    virtual void messageBox(const char* text) = 0;  // framed, presented
    virtual void shortDelay() = 0;                  // 0.6 s
    // The timed message, drawn over the picture without presenting.
    virtual void overlayMessage(const char* text) = 0;
    // The key picker: its frame, then its line of labels (rows 13 and 14).
    virtual void showPickerFrame() = 0;
    virtual void drawPickerLine(int page, const PickerLabel* labels, int count) = 0;
    virtual void grabFrame() = 0;
    virtual void grabBlendedFrames() = 0;      // the blended view on
    virtual void grabNextBlendedFrame() = 0;
    virtual void rebuildBlendPalette() = 0;
    virtual void rebuildPalette() = 0;
    virtual void finishFrame() = 0;
    virtual void setScreenMode() = 0;          // the configured mode again
    virtual int saveScreenshot(Screenshot kind) = 0;  // n of the vrn<n>.bmp written, -1 for none
    // Sound and recordings.
    virtual void pauseSound() = 0;
    virtual int toggleWavRecording(String& message) = 0;  // the box text; 1 started
    virtual int toggleAviRecording(String& message) = 0;
    // Menu, monitor and media. runPage returns the page's result (1 from the
    // main menu: quit).
    virtual int runPage(InputPage page, int device) = 0;
    virtual int insertDiskImage(int device, int forward) = 0;  // 1 when inserted
    // Snapshots: 1 when the whole file was written / read.
    virtual int saveSnapshot(const char* path) = 0;
    virtual int loadSnapshot(const char* path) = 0;
    // Alt+F12: proposes a name in the state folder and lets the user edit it;
    // the full path in `path`, 0 when the edit was left.
    virtual int askSnapshotName(String& path) = 0;
    // The session's speed: maximum-speed switch and percentage.
    virtual int maximumSpeed() = 0;
    virtual int speedPercent() = 0;
    virtual void setSpeed(int maximum, int percent, int cyclesBudget) = 0;
    // The 50 Hz frame tick of the host frame clock.
    virtual int frameTick() = 0;
    // The flags the window and every loop of the emulation thread share.
    virtual std::atomic<int>& quitFlag() = 0;
    virtual std::atomic<int>& repaintFlag() = 0;
};


class InputHandler {
public:
    static constexpr int kMessageTicks = 50;  // a timed message stays a second

    // input_handler.cpp
    // Copies the calibration, key sets and special buttons from the
    // configuration and its tables. The key map is left as it is.
    InputHandler(Configuration& config, KeyTranslator& keys, InputLinks& links);
    ~InputHandler();
    InputHandler(const InputHandler&) = delete;
    InputHandler& operator=(const InputHandler&) = delete;

    // The per-frame step: up to ten key events.
    void processFrameInput();
    // Both control ports idle, every C64 key up, the port and RESTORE state
    // cleared (after menus and hotkeys).
    void releaseAllKeys();
    void showTimedMessage(const String& text, int ticks);
    // The display calls this before each present: the timed message, while
    // its time lasts.
    void drawTimedMessage();
    // Called once a frame: sends the next pending C64 key action, one every
    // second frame.
    void sendInjectedKey();

    // input_handler_hotkeys.cpp
    // The hotkey table: the key's character is matched first, its host key
    // code only when no character entry matches; an entry applies with or
    // without Shift held as its rule says.
    enum HotkeyMatch : uint8_t { ByCharacter, ByKeyCode };
    enum HotkeyShift : uint8_t { AnyShift, NoShift, WithShift };
    struct Hotkey {
        HotkeyMatch match;
        int key;  // the character or the host key code
        HotkeyShift shift;
        HotkeyResult (*run)(InputHandler& handler);
    };
    static const Hotkey HotkeyTable[];
    HotkeyResult executeHotkey(int keyCode, int character);
    void toggleSpeed(int shift);

    // input_handler_picker.cpp
    // "Insert C64 Key Stroke": 1 when left with Escape.
    int pickKeyStroke();
    void drawPicker(int page, int position);

    // The one key map of the program, as its 512-byte block.
    static void getKeyMap(uint8_t out[512]) { getKeyMapBlock(out); }
    static void setKeyMap(const uint8_t in[512]) { setKeyMapBlock(in); }
    static void resetKeyMap() { setKeyMapBlock(DefaultKeyMap); }

    // input_handler_ports.cpp
    // Each returns 1 when a key-set binding took the code.
    int updateJoystickPorts(int keyCode);
    int updateMousePorts(int keyCode);
    int updatePaddlePorts(int keyCode);
    void setPortJoystick(int port, int bits);
    void setPortPaddles(int port, int x, int y);
    int joystickDirection(const PcJoystickState& state, int joystick) const;
    int analogueValue(const PcJoystickState& state, int joystick) const;
    void calibrateJoystick(const PcJoystickState& state, int joystick);
    int readGameportBits(int joystick);
    int readAdapterBits(int adapterPort);
    int applySpecialButtons(int bits, int j);
    int keySetAutofire(int state, int port);
    // The key-set step: 1 when the code is one of set s's keys; updates
    // portState[port] (press sets, release clears).
    int applyKeySet(int set, int port, int keyCode);
    // Network play: the frame's input captured into playValues, exchanged
    // through `exchange` and merged into the machine. exchange gets the local
    // record and fills `records` (up to max), returning their number.
    void processMultiPlayInput(int (*exchange)(const PlayValues& local, PlayValues* records, int max));

    // Calibration, per PC joystick in this order (-1 = not calibrated).
    struct Calibration {
        int minX, maxX, minY, maxY;
        int downX, upX, downY, upY;  // percent
    };

    int injectedKeys[16] = {};
    int injectedCount = 0;
    int injectedWait = 0;  // frames before the next action may go
    int pickerPosition = 0, pickerPage = 0;
    unsigned messageExpiry = 0;  // frame tick; 0 = none
    String message;
    int restoreHoldCount = 0;
    int portState[2] = {};
    int previousSpecialFlags[2] = {};
    int mouseCounterX = 0, mouseCounterY = 0;
    int paddleValues[4] = {};  // port 1 X, port 1 Y, port 2 X, port 2 Y
    PlayValues playValues = emptyPlayValues();
    int remoteLeftAlt = 0, remoteRightAlt = 0;
    std::atomic<int>& quitRequest;    // the links' flags
    std::atomic<int>& repaintRequest;
    int multiPlayEnd = 0, captureToPlayValues = 0;
    int paused = 0, blendView = 0;
    // A key event that must wait before it goes to the C64 keyboard; the
    // events behind it wait with it. -1 = none.
    int heldCode = -1, heldCharacter = 0;
    // When each matrix key (by row * 16 + column) last changed.
    int64_t keyChangeTime[128];
    Calibration calibration[2];
    int keySets[3][kKeySetBindings];
    int specialButtons[2][8];

    Configuration& config;
    KeyTranslator& keys;
    InputLinks& links;

private:
    // input_handler.cpp
    // The turn's event: the held one first, or the next from the translator;
    // code -1 while the held one must still wait.
    void takeKeyEvent(int& code, int& character);
    // 1 when the code would change a C64 key again before a keyboard scan of
    // the running program can have seen its last change.
    int keyChangeTooSoon(unsigned code);
    int plainCommand(int code);
    // The key map step and the Page Up RESTORE step for one key event.
    void mapKeyAndRestore(unsigned code);
    void quickSave();
    void quickLoad();
    // input_handler_hotkeys.cpp: the table's actions
    HotkeyResult openPage(InputPage page, int device = 0);
    HotkeyResult openPageQuietly(InputPage page);
    HotkeyResult resetHotkey(int hard);
    HotkeyResult openDrivePage(int device, int drivesNeeded);
    HotkeyResult screenshotHotkey(Screenshot kind, const char* text);
    HotkeyResult quitHotkey();
    HotkeyResult insertDiskHotkey(int forward);
    HotkeyResult togglePause();
    HotkeyResult togglePalFilter();
    HotkeyResult toggleRecording(int (InputLinks::*toggle)(String& message));
    HotkeyResult advancePortHotkey(int portNumber);
    HotkeyResult namedSnapshotSave();
    // input_handler_ports.cpp
    int paddleDigital(int flags, int port, int paddle, int value);
    // A mouse or paddle source 1-2 (PC gameport joystick) or 3-5 (key set)
    // as joystick flags; a key-set binding that took the code sets `taken`.
    int digitalSourceFlags(int source, int port, int keyCode, int& taken);

    // Autofire and paddle counters, kept across frames.
    int specialAutofire[2] = {};
    int keySetAutofireCount[2] = {};
    int paddleLeftCount[2][2] = {}, paddleRightCount[2][2] = {};
    int lastMouseX[2][2] = {};
};
