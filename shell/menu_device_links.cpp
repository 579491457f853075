// The settings pages' links to the display, the sound output, the input
// handler and the configuration's keys and tables.
#include <algorithm>

#include "menu/menu_links.h"
#include "shell/configuration.h"
#include "shell/control_port.h"
#include "shell/globals.h"
#include "shell/input_handler.h"
#include "shell/key_translator.h"
#include "shell/menu_links.h"
#include "shell/session_parts.h"
#include "sound/hardsid_card.h"
#include "sound/sound_output.h"
#include "video/avi_writer.h"
#include "video/display.h"
#include "video/palettes.h"

namespace {

// Filled by position, so the order must match the fields of PcJoystickState; a swap between fields
// of the same type would still compile. It undoes the copying in readJoystick.
PcJoystickState toHost(const JoystickSample& s) {
    return {s.x, s.y, s.r, s.z, s.button[0], s.button[1], s.button[2], s.button[3]};
}

// Reaches the display, sound output, input handler and key translator through their global
// pointers on each call and tests them for null, so pages can be shown while one is missing.
// Queries then give 0, -1 or an empty string, actions do nothing, and functions returning a
// reference hand out the spare value.
class ProgramDeviceLinks : public MenuDeviceLinks {
public:
    int screenModeCount() override { return gDisplay ? gDisplay->modes.count() : 0; }
    // An unknown mode or a missing display gives an empty name; displayMode tests for both.
    String screenModeName(int mode) override {
        const DisplayMode* m = displayMode(mode);
        return m ? m->name : String();
    }
    int refreshRateCount(int mode) override {
        const DisplayMode* m = displayMode(mode);
        return m ? m->refreshRates.count() : 0;
    }
    // Here n counts from 1: n = 1 reads element 0 of the list, and n = 0 or a number past the end
    // returns 0.
    int refreshRate(int mode, int n) override {
        const DisplayMode* m = displayMode(mode);
        return m && n >= 1 && n <= m->refreshRates.count() ? *m->refreshRates.at(n - 1) : 0;
    }
    void setScreenMode(int mode) override {
        if (gDisplay) gDisplay->setScreenMode(mode);
    }
    // Returns a reference into the display, so assigning to it changes the live value at once.
    // Without a display the write goes to the spare member, which is shared with soundValue and
    // calibration: what one stores there, the others read back.
    int& pacing(Pacing which) override {
        if (!gDisplay) return spare;
        switch (which) {
            case Pacing::UpdateMode: return gDisplay->updateMode;
            case Pacing::SkipFrames: return gDisplay->skipFrames;
            default: return gDisplay->syncRate;
        }
    }
    void rebuildPalette() override {
        if (gDisplay) gDisplay->rebuildPalette();
    }
    void setDesaturatedPalette() override {
        if (gDisplay) gDisplay->setDesaturatedPalette(basePalette, gConfiguration->COLORSATURATION);
    }
    void finishFrame() override {
        if (gDisplay) gDisplay->finishFrame();
    }
    // The mask keeps the index within 16 colours, so 16 means colour 0 again.
    uint32_t& baseColour(int index) override { return basePalette[index & 15]; }
    // The edges are zeroed first, so the caller gets defined numbers even without a display or
    // modes. The mode count is tested before mode() is asked for the current one.
    void visibleWindow(int edges[4]) override {
        edges[0] = edges[1] = edges[2] = edges[3] = 0;
        if (!gDisplay || !gDisplay->modes.count()) return;
        const DisplayMode& m = gDisplay->mode();
        edges[0] = m.firstX, edges[1] = m.lastX, edges[2] = m.firstLine, edges[3] = m.lastLine;
    }
    void saveScreenshot(ScreenshotKind kind) override {
        if (!gDisplay) return;
        switch (kind) {
            case ScreenshotKind::FourBit: gDisplay->saveScreenshot4Bit(); break;
            case ScreenshotKind::Blended: gDisplay->saveBlendedScreenshot(); break;
            default: gDisplay->saveScreenshot24Bit(); break;
        }
    }
    // The 0 passed as start tick means the waiting time counts from now. With no translator it
    // returns 0 immediately, the same value as a time-out without any code.
    int waitForKeyPress(int ticks) override {
        return gKeyTranslator ? int(gKeyTranslator->waitForKeyPress(ticks, 0)) : 0;
    }

    // Recording is switched by the input handler's links. Without a handler the result is 0 and
    // the message is left as it was.
    int toggleRecording(int avi, String& message) override {
        if (!gInputHandler) return 0;
        InputLinks& links = gInputHandler->links;
        return avi ? links.toggleAviRecording(message) : links.toggleWavRecording(message);
    }
    int isRecording(int avi) override { return avi ? aviRecording() : wavRecording(); }
    String recordingName(int avi) override {
        if (avi) return String(aviFileName());
        return gSoundOutput ? gSoundOutput->getWavFileName() : String();
    }

    // Like pacing, this gives direct access to the live value; a selector not listed gets the
    // device index.
    int& soundValue(int which) override {
        if (!gSoundOutput) return spare;
        switch (which) {
            case SoundOutputOn: return gSoundOutput->outputEnabled;
            case SoundSampleRate: return gSoundOutput->sampleRate;
            case SoundSampleBits: return gSoundOutput->sampleBits;
            case SoundOversample: return gSoundOutput->oversample;
            default: return gSoundOutput->deviceIndex;
        }
    }
    int soundDeviceCount() override { return gSoundOutput ? int(gSoundOutput->deviceList.size()) : 0; }
    // The range is checked while the index is still signed; converted to size_t, a negative one
    // would become a huge number.
    String soundDeviceName(int index) override {
        if (!gSoundOutput || index < 0 || index >= soundDeviceCount()) return String();
        return gSoundOutput->deviceList[size_t(index)].name;
    }
    void reopenSound(int deviceIndex) override {
        if (gSoundOutput) gSoundOutput->reopen(deviceIndex);
    }
    // The output opens its device at the next frame when none is open.
    void setSoundOutput(int on) override {
        // Any non-zero argument is stored as 1. Only the flag changes here; no device is opened or
        // closed by this call.
        if (gSoundOutput) gSoundOutput->outputEnabled = on ? 1 : 0;
    }
    int hardSidCount() override { return card() ? card()->getCardCount() : 0; }
    String hardSidName(int index) override {
        return card() && index >= 0 && index < hardSidCount() ? card()->cardName(index) : String();
    }
    // The choice is stored in the sound output even when there is no card object. A negative index
    // means no card is selected: it mutes the line where the card can do that and cancels a
    // resync. Thus (0, 2) unmutes and requests a resync, while (-1, 2) mutes and cancels.
    void useHardSid(int cardIndex, int mode) override {
        if (!gSoundOutput) return;
        gSoundOutput->hardSidDevice = cardIndex;
        gSoundOutput->hardSidMode = mode;
        HardSidCard* c = card();
        if (!c) return;
        if (c->canMute()) c->muteLine(cardIndex < 0);
        if (cardIndex >= 0 && mode == 2) c->requestResync();
        else c->cancelResync();
    }

    // The result is -1 both for a missing handler and for a set or binding out of range, so
    // callers cannot tell the two apart.
    int keySetBinding(int set, int binding) override {
        return gInputHandler && inKeySet(set, binding) ? gInputHandler->keySets[set][binding] : -1;
    }
    // Keeps two copies in step: the handler's, if there is one, and the configuration's table. The
    // range test must come first, as both are indexed directly.
    void setKeySetBinding(int set, int binding, int pcKey) override {
        if (!inKeySet(set, binding)) return;
        if (gInputHandler) gInputHandler->keySets[set][binding] = pcKey;
        ConfigTables::keySets[set][binding] = pcKey;
    }
    int specialButton(int joystick, int slot) override {
        return gInputHandler && inSpecial(joystick, slot) ? gInputHandler->specialButtons[joystick][slot] : -1;
    }
    // Follows the same rule as setKeySetBinding: the table is updated even with no handler, so the
    // setting is not lost.
    void setSpecialButton(int joystick, int slot, int value) override {
        if (!inSpecial(joystick, slot)) return;
        if (gInputHandler) gInputHandler->specialButtons[joystick][slot] = value;
        ConfigTables::specialButtons[joystick][slot] = value;
    }
    // The three key map calls are static functions of InputHandler, so they need no gInputHandler
    // and no null test.
    void getKeyMap(uint8_t out[512]) override { InputHandler::getKeyMap(out); }
    void setKeyMap(const uint8_t in[512]) override { InputHandler::setKeyMap(in); }
    void resetKeyMap() override { InputHandler::resetKeyMap(); }
    void pickKeyStroke() override {
        if (gInputHandler) gInputHandler->pickKeyStroke();
    }
    // Returns a reference into one of two calibration sets, so a page can edit the live value. The
    // mask folds any set number into 0 or 1; calibrateJoystick and joystickDirection do the same,
    // so all three agree on the set.
    int& calibration(int set, CalibrationValue value) override {
        if (!gInputHandler) return spare;
        InputHandler::Calibration& c = gInputHandler->calibration[set & 1];
        switch (value) {
            case CalibrationValue::MinX: return c.minX;
            case CalibrationValue::MaxX: return c.maxX;
            case CalibrationValue::MinY: return c.minY;
            case CalibrationValue::MaxY: return c.maxY;
            case CalibrationValue::UpX: return c.upX;
            case CalibrationValue::DownX: return c.downX;
            case CalibrationValue::UpY: return c.upY;
            default: return c.downY;
        }
    }
    // The pad flag chooses which of the two readers is asked; both give the same state type, which
    // is copied into the menu's own sample type.
    JoystickSample readJoystick(int number, int pad) override {
        const PcJoystickState s = pad ? readPcJoystickPad(number) : readPcJoystick(number);
        JoystickSample sample;
        sample.x = s.x, sample.y = s.y, sample.r = s.r, sample.z = s.z;
        sample.button[0] = s.button1, sample.button[1] = s.button2;
        sample.button[2] = s.button3, sample.button[3] = s.button4;
        return sample;
    }
    void calibrateJoystick(const JoystickSample& sample, int set) override {
        if (gInputHandler) gInputHandler->calibrateJoystick(toHost(sample), set & 1);
    }
    int joystickDirection(const JoystickSample& sample, int set) override {
        return gInputHandler ? gInputHandler->joystickDirection(toHost(sample), set & 1) : 0;
    }

private:
    // The one range check for display modes: the mode functions above rely on the null it returns
    // for a missing display or a bad number.
    static const DisplayMode* displayMode(int mode) {
        return gDisplay && mode >= 0 && mode < gDisplay->modes.count() ? gDisplay->modes.at(mode) : nullptr;
    }
    // The pointer is borrowed; the sound output keeps ownership. It is null without a sound output
    // or when that holds no card, so callers test it.
    static HardSidCard* card() { return gSoundOutput ? gSoundOutput->hardSidCard.get() : nullptr; }
    // These limits, 3 sets of 11 bindings here and 2 joysticks of 8 slots below, guard the
    // handler's arrays and the configuration's tables alike; change them together.
    static int inKeySet(int set, int binding) { return set >= 0 && set < 3 && binding >= 0 && binding < 11; }
    static int inSpecial(int joystick, int slot) { return joystick >= 0 && joystick < 2 && slot >= 0 && slot < 8; }
    int spare = 0;  // what a missing object's value reads and takes
};

}  // namespace

// Created on the first call and never deleted, so the reference stays valid until the program
// ends, even while static objects are being destroyed.
MenuDeviceLinks& programDeviceLinks() {
    static ProgramDeviceLinks* links = new ProgramDeviceLinks;
    return *links;
}

// Returns a reference to the configuration's own field, so assigning through it changes the
// configuration but not the display or sound output, which have their own calls above.
// gConfiguration must already exist, as it is dereferenced at once. The default branch serves
// HARDSIDMODE, so a new setting needs its own case or it would read and write that field.
int& deviceSetting(MenuSetting key) {
    Configuration& c = *gConfiguration;
    switch (key) {
        case MenuSetting::ReuEnable: return c.REUENABLE;
        case MenuSetting::ReuFileEnable: return c.REUFILEENABLE;
        case MenuSetting::ReuSize: return c.REUSIZE;
        case MenuSetting::ControlPort1: return c.CONTROLPORT1;
        case MenuSetting::ControlPort1Mode: return c.CONTROLPORT1MODE;
        case MenuSetting::ControlPort2: return c.CONTROLPORT2;
        case MenuSetting::ControlPort2Mode: return c.CONTROLPORT2MODE;
        case MenuSetting::ScreenMode: return c.SCREENMODE;
        case MenuSetting::ScreenRotate: return c.SCREENROTATE;
        case MenuSetting::ScreenFilter: return c.SCREENFILTER;
        case MenuSetting::RefreshRate: return c.REFRESHRATE;
        case MenuSetting::RefreshCustom: return c.REFRESHCUSTOM;
        case MenuSetting::UpdateMode: return c.UPDATEMODE;
        case MenuSetting::SkipFrames: return c.SKIPFRAMES;
        case MenuSetting::SyncRate: return c.SYNCRATE;
        case MenuSetting::PaletteMode: return c.PALETTEMODE;
        case MenuSetting::ColorSaturation: return c.COLORSATURATION;
        case MenuSetting::PalBrightness: return c.PALBRIGHTNESS;
        case MenuSetting::PalContrast: return c.PALCONTRAST;
        case MenuSetting::PalSaturation: return c.PALSATURATION;
        case MenuSetting::PalGamma: return c.PALGAMMA;
        case MenuSetting::ScreenshotStartX: return c.SCREENSHOTSTARTX;
        case MenuSetting::ScreenshotStopX: return c.SCREENSHOTSTOPX;
        case MenuSetting::ScreenshotStartY: return c.SCREENSHOTSTARTY;
        case MenuSetting::ScreenshotStopY: return c.SCREENSHOTSTOPY;
        case MenuSetting::SampleFreq: return c.SAMPLEFREQ;
        case MenuSetting::SampleBits: return c.SAMPLEBITS;
        case MenuSetting::Oversample: return c.OVERSAMPLE;
        case MenuSetting::SoundMode: return c.SOUNDMODE;
        case MenuSetting::SidVersion: return c.SIDVERSION;
        case MenuSetting::SidFilterEnable: return c.SIDFILTERENABLE;
        case MenuSetting::SidParFGain: return c.SIDPARFGAIN;
        case MenuSetting::SidParFBase: return c.SIDPARFBASE;
        case MenuSetting::SidParDGain: return c.SIDPARDGAIN;
        case MenuSetting::SidParDBase: return c.SIDPARDBASE;
        case MenuSetting::HardSidDevice: return c.HARDSIDDEVICE;
        default: return c.HARDSIDMODE;
    }
}
