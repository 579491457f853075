// The menu's outside world in the program: every call goes to the object the
// session created (gC64, gImageHandler, gKeyTranslator, gInputHandler, ...).
#include "shell/menu_links.h"

#include "foundation/frame_timer.h"
#include "machine/c64.h"
#include "menu/menu_links.h"
#include "monitor/mc_monitor.h"
#include "shell/configuration.h"
#include "shell/globals.h"
#include "shell/host_services.h"
#include "shell/input_handler.h"
#include "shell/key_translator.h"
#include "shell/multi_play.h"
#include "shell/session.h"
#include "shell/session_link.h"
#include "shell/session_parts.h"
#include "video/display.h"
#include "video/video_output.h"

namespace {

// Holds no state of its own: each method looks up the global object when called, so the links
// follow whatever the session has set up by then. gC64, gImageHandler, gKeyTranslator,
// gConfiguration, gMcMonitor and gMultiPlay must exist before a method that uses them is called.
// gInputHandler, gSession and gDisplay may be null, and the methods then do nothing or return a
// neutral value.
class ProgramMenuLinks : public MenuLinks {
public:
    C64& machine() override { return *gC64; }
    ImageHandler& images() override { return *gImageHandler; }

    // The event starts as -1 and -1, so the caller gets that pair if the translator leaves it
    // untouched. A negative character is passed on as it is.
    void nextKeyEvent(int& code, int& character) override {
        KeyEvent event{-1, -1};
        gKeyTranslator->nextKeyEvent(&event);
        code = event.code;
        character = event.character;
    }
    int nextKeyCode() override { return int(gKeyTranslator->nextKeyCode()); }
    int altHeld() override { return gKeyTranslator->alt; }
    int ctrlHeld() override { return gKeyTranslator->ctrl; }
    int shiftHeld() override { return gKeyTranslator->shift; }
    unsigned tick() override { return gKeyTranslator->tick(); }
    void waitNextFrame() override { FrameTimer::waitNextFrame(FrameTimer::frameTick()); }
    int quitRequested() override { return sessionLink.quitRequest.load(); }
    // Reading and clearing are one atomic step, so a request is reported once and one arriving
    // meanwhile is not lost. The quit request above is only read and stays set for its other
    // readers.
    int takeRepaintRequest() override { return sessionLink.repaintRequest.exchange(0); }
    // The leading :: selects the free function; without it the method would call itself without
    // end. The same holds for pauseSound and setStatusText.
    void presentScreen() override { ::presentScreen(); }
    int executeHotkey(int code, int character) override {
        return gInputHandler ? int(gInputHandler->executeHotkey(code, character)) : 0;
    }

    void pauseSound() override { ::pauseSound(); }
    void enterMonitor() override {
        ::pauseSound();
        gMcMonitor->enter(0);
    }
    // Returns only when the user has left the network dialog, as the whole session runs inside
    // start(). An empty file name becomes null, which makes start() list the folder instead of a
    // single file.
    void startMultiPlay(int device, const String& folder, const String& file, int index) override {
        gMultiPlay->start(device, folder.c_str(), file.length() ? file.c_str() : nullptr, index);
    }
    void setStatusText(const char* text) override { ::setStatusText(text); }
    int saveSnapshot(const String& path) override {
        return gInputHandler ? gInputHandler->links.saveSnapshot(path.c_str()) : 0;
    }
    int loadSnapshot(const String& path) override {
        return gInputHandler ? gInputHandler->links.loadSnapshot(path.c_str()) : 0;
    }
    // Without a session the answer is 100, the normal speed.
    int speedPercent() override { return gSession ? gSession->speedPercent.load() : 100; }
    void setSpeedPercent(int percent) override {
        if (gSession) gSession->setSpeedPercent(percent, gC64->getCyclesPerFrame());
    }
    int maximumSpeed() override { return gSession ? gSession->maximumSpeed.load() : 0; }
    void setMaximumSpeed(int on) override {
        if (gSession) gSession->maximumSpeed.store(on);
    }
    void setFrameRate(double framesPerSecond) override { FrameTimer::setFrameRate(framesPerSecond); }
    void clearDisplay() override {
        if (gDisplay) gDisplay->clearScreen();
    }
    // The tape row is the default case here and in showStatusRow, so a new StatusRow value needs a
    // case in both or it will act on the tape row.
    int statusRowShown(StatusRow row) override {
        if (!gDisplay) return 0;
        switch (row) {
            case StatusRow::Speedometer: return gDisplay->speedometerShown();
            case StatusRow::Drive: return gDisplay->driveStatusShown();
            default: return gDisplay->tapeStatusShown();
        }
    }
    void showStatusRow(StatusRow row, int on) override {
        if (!gDisplay) return;
        switch (row) {
            case StatusRow::Speedometer: gDisplay->showSpeedometer(on); break;
            case StatusRow::Drive: gDisplay->showDriveStatus(on); break;
            default: gDisplay->showTapeStatus(on); break;
        }
    }

    // Hands out a reference into the live configuration: an assignment through it takes effect
    // there at once, and nothing here is told of the change.
    int& setting(MenuSetting key) override {
        Configuration& c = *gConfiguration;
        switch (key) {
            case MenuSetting::DiskSaveMode: return c.DISKSAVEMODE;
            case MenuSetting::DriveCount: return c.NR1541DRIVES;
            case MenuSetting::SystemMode: return c.SYSTEMMODE;
            case MenuSetting::ResetMemoryPattern: return c.RESETMEMORYPATTERN;
            case MenuSetting::Max1541Speed: return c.MAX1541SPEED;
            case MenuSetting::KeyLed1541: return c.KEYLED1541ENABLE;
            case MenuSetting::C2NNoise: return c.C2NNOISEENABLE;
            case MenuSetting::CartEnable: return c.CARTENABLE;
            case MenuSetting::RomSetIndex: return c.romSetIndex;
            default: return deviceSetting(key);
        }
    }
    // Also a live reference. Any key without a case reaches ROMPATH, so a new MenuText without its
    // own case would overwrite the ROM folder.
    String& text(MenuText key) override {
        Configuration& c = *gConfiguration;
        switch (key) {
            case MenuText::LoadPath: return c.LOADPATH;
            case MenuText::CartPath: return c.CARTPATH;
            case MenuText::StatePath: return c.STATEPATH;
            case MenuText::CartLoad: return c.CARTLOAD;
            default: return c.ROMPATH;
        }
    }
    int menuColour(int index) override { return gConfiguration->menuColor(index); }
    int romSetCount() override { return gConfiguration->romSets.count(); }
    // An index outside the list gives an empty string, so the caller need not check it first.
    String romSetName(int index) override {
        const RomSetEntry* entry = romSet(index);
        return entry ? entry->name : String();
    }
    String romSetFolder(int index) override {
        const RomSetEntry* entry = romSet(index);
        return entry ? entry->folder : String();
    }
    void loadRomSet() override { gConfiguration->loadRomSet(); }
    String programFolder() override { return gConfiguration->programFolder; }
    MenuDeviceLinks& devices() override { return programDeviceLinks(); }

private:
    // With three sets, 0 to 2 give an entry, while -1 and 3 give null. The count is read on each
    // call, so a list that has changed is respected.
    RomSetEntry* romSet(int index) {
        return index >= 0 && index < romSetCount() ? gConfiguration->romSets.at(index) : nullptr;
    }
};

}  // namespace

// Made on the first call and never deleted, so the reference stays valid until the process ends.
MenuLinks& programMenuLinks() {
    static ProgramMenuLinks* links = new ProgramMenuLinks;
    return *links;
}
