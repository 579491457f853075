// The input handler's outside world in the program: every call goes to the
// object the session created (gC64, gDisplay, gMenuHandler, ...).
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "foundation/frame_timer.h"
#include "foundation/state_file.h"
#include "machine/c64.h"
#include "media/cartridge/cartridge.h"
#include "menu/menu_handler.h"
#include "monitor/mc_monitor.h"
#include "shell/configuration.h"
#include "shell/globals.h"
#include "shell/host_services.h"
#include "shell/input_handler.h"
#include "shell/input_links.h"
#include "shell/session.h"
#include "shell/session_link.h"
#include "shell/session_parts.h"
#include "shell/startup_log.h"
#include "video/display.h"
#include "video/text_screen.h"

// Reads the 4,096-byte character set: the program folder first, then the
// ROM set's folder; zeros (blank glyphs) when neither has it.
uint8_t* loadFont() {
    // The buffer passes to the caller, and nothing in this function keeps or frees it.
    uint8_t* font = new uint8_t[4096];
    const char* folders[2] = {nullptr, nullptr};
    // Both pointers borrow from strings inside gConfiguration, so they hold only while that object
    // and its strings stay unchanged. Without a configuration both entries are null, and
    // loadTextFont() still gets two of them.
    if (gConfiguration) {
        folders[0] = gConfiguration->programFolder.c_str();
        folders[1] = gConfiguration->ROMPATH.c_str();
    }
    loadTextFont(font, folders, 2);
    return font;
}

namespace {

// Holds no session state of its own: the forwarders read the global pointers at the moment of each
// call, so one object can serve several sessions in turn. Most of them dereference the pointer
// untested, so the machine, display and menu must exist before the input handler uses them. The
// time and speed calls are the exceptions and have fallback values.
class ProgramLinks : public InputLinks {
public:
    ProgramLinks() {
        font = loadFont();
        overlay = new TextScreen(font);
    }

    // Hands the overlay to the display of the session being built (a process
    // may run more than one session, each with its own display).
    void attach() {
        // The colours are read again on each attach, so a session with another configuration gets
        // its own menu colours on the same overlay.
        if (gConfiguration) {
            overlay->setBackground(gConfiguration->MENUCOLOR0);
            overlay->setForeground(gConfiguration->MENUCOLOR1);
        }
        if (gDisplay) {
            gDisplay->links.overlay = overlay;
            // The lambda captures nothing and looks up gInputHandler when it runs. It can
            // therefore be installed before the input handler exists, and it follows a later
            // replacement.
            gDisplay->links.drawTimedMessage = [] {
                if (gInputHandler) gInputHandler->drawTimedMessage();
            };
        }
        // Reads the same atomic that quitFlag() hands out, so the text screen and the input
        // handler see one quit request.
        textScreenInput.quitRequested = [] { return sessionLink.quitRequest.load(); };
    }

    void setKey(int code) override { gC64->setKey(uint32_t(code)); }
    void setKeyMatrix(const uint8_t rows[8]) override { gC64->setKeyMatrix(rows); }
    void setJoystick(int port, int bits) override { gC64->setJoystick(port, uint32_t(bits)); }
    void setPaddles(int port, int x, int y) override { gC64->setPaddles(port, uint32_t(x), uint32_t(y)); }
    void pressRestore() override { gC64->pressRestore(); }
    void runOneFrame() override { gC64->runUntil(0); }
    void softReset() override {
        gC64->softReset();
        resetTraps();
    }
    // The cartridge step sits between the machine reset and the traps; softReset() leaves it out.
    void hardReset() override {
        gC64->hardReset();
        cartridgePowerOn();
        resetTraps();
    }
    void cartridgeFreeze() override { Cartridge::handleSignal(*gC64, CartridgeFreeze); }
    int cyclesPerFrame() override { return gC64->getCyclesPerFrame(); }
    int driveCount() override { return gC64->getDriveCount(); }
    // Gives 0 while there is no machine, where the machine calls above need one.
    int64_t keyEventTime() override { return gC64 ? machineKeyEventTime(*gC64) : 0; }

    void messageBox(const char* text) override { overlay->messageBox(text); }
    void shortDelay() override { overlay->shortDelay(); }
    void overlayMessage(const char* text) override {
        // Auto-present is off while the box is drawn, so drawing it does not present the overlay
        // by itself. It is set to 1 afterwards whatever it was before, so a caller that had
        // switched it off finds it on.
        overlay->setAutoPresent(0);
        overlay->messageBox(text);
        overlay->setAutoPresent(1);
    }
    void showPickerFrame() override { overlay->messageBox("Insert Key Stroke\n\n\n"); }
    void drawPickerLine(int page, const PickerLabel* labels, int count) override {
        const int text = gConfiguration ? gConfiguration->MENUCOLOR3 : 1;
        // The labels move with the position, so the old ones are cleared before the new ones are
        // printed.
        overlay->clearRect(1, 13, 38, 2);
        for (int i = 0; i < count; i++) {
            // The current key stands out by colour alone: it gets the text colour, its neighbours
            // colour 6.
            overlay->setForeground(labels[i].current ? text : 6);
            overlay->print(KeyPickerPages[page][labels[i].entry].name, labels[i].column, 13, 40);
        }
        // The last label may have left colour 6 behind; this puts the text colour back for
        // whatever is printed next.
        overlay->setForeground(text);
        overlay->renderRows(13, 2);
        overlay->present();
    }
    void grabFrame() override { gDisplay->grabFrame(); }
    void grabBlendedFrames() override { gDisplay->grabBlendedFrames(); }
    void grabNextBlendedFrame() override { gDisplay->grabNextBlendedFrame(); }
    void rebuildBlendPalette() override { gDisplay->rebuildBlendPalette(); }
    void rebuildPalette() override { gDisplay->rebuildPalette(); }
    void finishFrame() override { gDisplay->finishFrame(); }
    void setScreenMode() override { gDisplay->setScreenMode(gConfiguration->SCREENMODE); }
    int saveScreenshot(Screenshot kind) override {
        // Stays -1 for a kind that matches none of the cases.
        int number = -1;
        switch (kind) {
        case Screenshot::FourBit: number = gDisplay->saveScreenshot4Bit(); break;
        case Screenshot::TwentyFourBit: number = gDisplay->saveScreenshot24Bit(); break;
        case Screenshot::Blended: number = gDisplay->saveBlendedScreenshot(); break;
        // The menu picture comes from the overlay; the other three kinds come from the display.
        case Screenshot::MenuScreen: number = overlay->saveScreenshot(); break;
        }
        return number;
    }

    void pauseSound() override { ::pauseSound(); }
    int toggleWavRecording(String& message) override {
        return toggleRecording(message, wavRecording, stopWav, startWav, "vrn%d.wav", "Sound Sampling");
    }
    int toggleAviRecording(String& message) override {
        return toggleRecording(message, aviRecording, stopAvi, startAvi, "vrn%d.avi", "AVI Recording");
    }

    int runPage(InputPage page, int device) override {
        MenuHandler& menu = *gMenuHandler;
        ::pauseSound();
        // The flag is saved because a page can be opened while it is set; pages other than the
        // main menu put the old value back at the end.
        const int reopen = menu.reopenFlag;
        // This flag is the only difference between MainMenu and LastMenuPage, which share one call
        // below: runMainMenu() finds 0 for the first and 1 for the second.
        menu.reopenFlag = page == InputPage::LastMenuPage ? 1 : 0;
        int result = 0;
        switch (page) {
        case InputPage::MainMenu:
        case InputPage::LastMenuPage: result = menu.runMainMenu(); break;
        // Only the tape and drive pages use the device argument. It has to be stored before the
        // page runs, and currentDevice keeps it afterwards.
        case InputPage::TapeBrowser: menu.currentDevice = device; result = menu.runTapeBrowser(); break;
        case InputPage::TapeStatus: menu.currentDevice = device; result = menu.runTapeStatusPage(); break;
        case InputPage::DriveBrowser: menu.currentDevice = device; result = menu.runDriveBrowser(); break;
        case InputPage::DriveStatus: menu.currentDevice = device; result = menu.runDriveStatusPage(); break;
        case InputPage::CartridgeBrowser: result = menu.runCartridgeBrowser(); break;
        case InputPage::CartridgePage: result = menu.runCartridgePage(); break;
        case InputPage::SpecialPage: result = menu.runSpecialPage(); break;
        case InputPage::InputPage: result = menu.runInputPage(); break;
        case InputPage::OptionsPage: result = menu.runOptionsPage(); break;
        case InputPage::SoundPage: result = menu.runSoundPage(); break;
        case InputPage::StatePage: result = menu.runStatePage(); break;
        case InputPage::VideoPage: result = menu.runVideoPage(); break;
        case InputPage::LoadStateBrowser: result = menu.runLoadStateBrowser(); break;
        // The monitor gives no result, so runPage() returns 0 for it.
        case InputPage::Monitor: gMcMonitor->enter(0); break;
        }
        // The main menu opened from F9 and F10 leaves the flag at 0.
        menu.reopenFlag = (page == InputPage::MainMenu || page == InputPage::LastMenuPage) ? 0 : reopen;
        return result;
    }
    int insertDiskImage(int device, int forward) override {
        return forward ? gMenuHandler->insertNextDiskImage(device) : gMenuHandler->insertPreviousDiskImage(device);
    }
    int saveSnapshot(const char* path) override { return saveSnapshotFile(String(path)); }
    int loadSnapshot(const char* path) override { return loadSnapshotFile(String(path)); }
    int askSnapshotName(String& path) override {
        const String folder = gMenuHandler->stateFolder;
        const String proposed = firstFreeFileName(folder, "freeze%d.c64", 1);
        // The box and the editor on the menu's own screen: the editor draws
        // its row there.
        gMenuHandler->textScreen->messageBox("Filename for Save State:");
        String name;
        CellPos at;
        at.set(1, 13);
        const int confirmed = gMenuHandler->editLine(name, proposed, at);
        // Runs before the answer is tested, so the colours come back after a cancelled edit too.
        gMenuHandler->restoreColours();
        // An empty name counts as a cancel, and path is then left as the caller had it.
        if (!confirmed || !name.length())
            return 0;
        // The parts are joined with nothing between them, so a non-empty folder must bring its own
        // separator.
        path = folder + name;
        return 1;
    }
    int maximumSpeed() override { return gSession ? gSession->maximumSpeed.load() : 0; }
    int speedPercent() override { return gSession ? gSession->speedPercent.load() : 100; }
    // The third argument is ignored. Without a session the call does nothing, and the getters
    // above then report 0 and 100.
    void setSpeed(int maximum, int percent, int) override {
        if (!gSession)
            return;
        gSession->maximumSpeed.store(maximum);
        gSession->setSpeedPercent(percent, gC64 ? gC64->getCyclesPerFrame() : 19656);  // and the cycle budget
    }
    int frameTick() override { return FrameTimer::frameTick(); }
    // Returned by reference: a store through it changes the session link's own flag, not a copy.
    std::atomic<int>& quitFlag() override { return sessionLink.quitRequest; }
    std::atomic<int>& repaintFlag() override { return sessionLink.repaintRequest; }

private:
    // The Shift+S / Shift+V toggles: stop a running recording, else start one
    // under the first free name. The box and the status bar tell which, and
    // a recording that did not start says so; with all 1000 names taken none
    // starts, so no earlier recording is written over.
    static int toggleRecording(String& message, int (*running)(), void (*stop)(), int (*start)(const String&),
                               const char* pattern, const char* what) {
        // A return of 1 means that a recording has just started; stopping and failing both return
        // 0, and only the message tells them apart.
        if (running()) {
            stop();
            message = String(what) + String(" Stopped");
            setStatusText("");
            return 0;
        }
        const String name = firstFreeFileName(String(""), pattern, 1);
        // The length is tested first, so start() is never called with an empty name. A failure
        // leaves the status bar text as it was.
        if (!name.length() || !start(name)) {
            message = String(what) + String(" FAILED");
            return 0;
        }
        message = String(what) + String(": ") + name;
        setStatusText(message.c_str());
        return 1;
    }

    // Both objects are created once in the constructor and kept for the life of the program;
    // attach() lends the same overlay to each display.
    uint8_t* font = nullptr;
    TextScreen* overlay = nullptr;
};

}  // namespace

int64_t machineKeyEventTime(const C64& machine) {
    // A pending keyboard event sets the cycle; only when that is idle does the general input event
    // cycle count.
    const uint32_t pending = machine.input.keyboardCy;
    const uint32_t at = pending != idleEvent ? pending : machine.input.inputEventCycle();
    // Turns a cycle within the frame into one running count: frame 10 with 19656 cycles a frame
    // and cycle 100 gives 196660. The cast comes before the multiplication because an unsigned
    // 32-bit product would wrap after about 218,000 such frames.
    return int64_t(machine.frameCounter) * machine.getCyclesPerFrame() + at;
}

InputLinks& programInputLinks() {
    // Built on the first call and never deleted. attach() runs on every call, so call this after
    // the session's configuration and display exist; it skips whichever is null.
    static ProgramLinks* links = new ProgramLinks;
    links->attach();
    return *links;
}
