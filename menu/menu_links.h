// What the menu reaches outside the video and media parts: the keys and the
// frame clock, the window's quit and repaint requests, the hotkeys, the
// session (speed, snapshots, sound, monitor, network play) and the
// configuration fields the pages edit. The session connects these to its own
// objects (shell/menu_links.cpp); tests put scripted keys and recorders in
// their place.
#pragma once
#include <cstdint>

#include "foundation/string.h"
#include "menu/menu_device_links.h"

class C64;
class ImageHandler;

// The configuration's integer keys the menu reads and writes in place.
enum class MenuSetting : int {
    DiskSaveMode,       // DISKSAVEMODE: 0 never, 1 ask at disk change, 2 continuously
    DriveCount,         // NR1541DRIVES
    SystemMode,         // SYSTEMMODE
    ResetMemoryPattern, // RESETMEMORYPATTERN
    Max1541Speed,       // MAX1541SPEED
    KeyLed1541,         // KEYLED1541ENABLE
    C2NNoise,           // C2NNOISEENABLE
    CartEnable,         // CARTENABLE
    RomSetIndex,        // the current ROM set, -1 when ROMPATH is none of the list
    // The device and settings pages' keys, each named after its key.
    ReuEnable, ReuFileEnable, ReuSize,
    ControlPort1, ControlPort1Mode, ControlPort2, ControlPort2Mode,
    ScreenMode, ScreenRotate, ScreenFilter, RefreshRate, RefreshCustom, UpdateMode, SkipFrames, SyncRate,
    PaletteMode, ColorSaturation, PalBrightness, PalContrast, PalSaturation, PalGamma,
    ScreenshotStartX, ScreenshotStopX, ScreenshotStartY, ScreenshotStopY,
    SampleFreq, SampleBits, Oversample, SoundMode, SidVersion, SidFilterEnable,
    SidParFGain, SidParFBase, SidParDGain, SidParDBase, HardSidDevice, HardSidMode,
    Count,
};
// The configuration's text keys (folders end in "/").
enum class MenuText : int { LoadPath, CartPath, StatePath, CartLoad, RomPath, Count };
// The display's status rows.
enum class StatusRow : int { Speedometer, Drive, Tape };

class MenuLinks {
public:
    virtual ~MenuLinks() = default;
    virtual C64& machine() = 0;
    virtual ImageHandler& images() = 0;

    // Keys and the clock. nextKeyEvent gives {-1, -1} when nothing waits;
    // nextKeyCode 0. The modifiers are those of the one key translator.
    virtual void nextKeyEvent(int& code, int& character) = 0;
    virtual int nextKeyCode() = 0;
    virtual int altHeld() = 0;
    virtual int ctrlHeld() = 0;
    virtual int shiftHeld() = 0;
    virtual unsigned tick() = 0;        // 20 ms ticks
    virtual void waitNextFrame() = 0;   // one host frame tick
    // The window's requests: quit (read only), repaint (read and cleared).
    virtual int quitRequested() = 0;
    virtual int takeRepaintRequest() = 0;
    virtual void presentScreen() = 0;
    // The Alt hotkeys the pages do not use themselves: non-zero when handled.
    virtual int executeHotkey(int code, int character) = 0;

    // The session.
    virtual void pauseSound() = 0;
    virtual void enterMonitor() = 0;
    virtual void startMultiPlay(int device, const String& folder, const String& file, int index) = 0;
    virtual void setStatusText(const char* text) = 0;
    // "C64", "IMAGEHANDLER" and "MENU" on one file; 1 when all of it was
    // written (the file closed well) / read.
    virtual int saveSnapshot(const String& path) = 0;
    virtual int loadSnapshot(const String& path) = 0;
    virtual int speedPercent() = 0;
    virtual void setSpeedPercent(int percent) = 0;   // and the cycles per frame
    virtual int maximumSpeed() = 0;
    virtual void setMaximumSpeed(int on) = 0;
    virtual void setFrameRate(double framesPerSecond) = 0;
    virtual void clearDisplay() = 0;
    virtual int statusRowShown(StatusRow row) = 0;
    virtual void showStatusRow(StatusRow row, int on) = 0;

    // The configuration.
    virtual int& setting(MenuSetting key) = 0;
    virtual String& text(MenuText key) = 0;
    virtual int menuColour(int index) = 0;   // MENUCOLOR0-5
    virtual int romSetCount() = 0;
    virtual String romSetName(int index) = 0;
    virtual String romSetFolder(int index) = 0;
    virtual void loadRomSet() = 0;
    // The program's own folder (ends in "/").
    virtual String programFolder() = 0;
    // The display, sound output and input handler of the settings pages.
    virtual MenuDeviceLinks& devices() { return noDeviceLinks(); }
};
