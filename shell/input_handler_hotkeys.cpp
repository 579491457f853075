// The Alt hotkeys: pages, monitor, picker, pause, resets, screenshots, speed,
// disk swapping, the control-port commands and the named snapshot save.
#include <cstdio>
#include <utility>

#include "shell/configuration.h"
#include "shell/input_handler.h"
#include "shell/key_translator.h"

// Leaving maximum speed lands on 100 percent, whatever the percentage was and whether or not Shift
// is held. Otherwise Shift switches to maximum and keeps the percentage, while a plain press
// alternates between 100 and 500; a value such as 250 goes to 100 first.
void InputHandler::toggleSpeed(int shift) {
    int maximum = links.maximumSpeed();
    int percent = links.speedPercent();
    if (maximum) {
        maximum = 0;
        percent = 100;
    } else if (shift) {
        maximum = 1;
    } else {
        percent = percent == 100 ? 500 : 100;
    }
    // The product is formed in 64 bits and divided last, so no precision is lost early: 20000
    // cycles at 500 percent give 100000. With maximum speed on, the budget still follows the kept
    // percentage.
    links.setSpeed(maximum, percent, int((long long)links.cyclesPerFrame() * percent / 100));
    char text[40];
    if (maximum)
        std::snprintf(text, sizeof text, "Speed toggle: Maximum");
    else
        std::snprintf(text, sizeof text, "Speed toggle: %d%%", percent);
    links.messageBox(text);
    links.shortDelay();
}

HotkeyResult InputHandler::advancePortHotkey(int portNumber) {
    // References, so any change advancePort makes lands directly in the configuration, and the
    // description below shows the new state. Every port number other than 1 means port 2.
    int& kind = portNumber == 1 ? config.CONTROLPORT1 : config.CONTROLPORT2;
    int& mode = portNumber == 1 ? config.CONTROLPORT1MODE : config.CONTROLPORT2MODE;
    advancePort(kind, mode);
    char text[96];
    describePort(portNumber, kind, mode, text, sizeof text);
    // Only stores the text and its expiry, so repeated presses can step on without the delay that
    // follows a message box.
    showTimedMessage(text, kMessageTicks);
    return HotkeyResult::ChangedState;
}

// Leaving the name edit saves nothing but still returns ChangedState: the key counts as used, and
// F12 does not go on to the C64 key map.
HotkeyResult InputHandler::namedSnapshotSave() {
    String path;
    if (links.askSnapshotName(path)) {
        // No delay is needed after this box, as it stands while the save runs and the result box
        // follows it.
        links.messageBox("Freeze saving");
        const int written = links.saveSnapshot(path.c_str());
        links.messageBox(written ? "Freeze saved" : "Freeze save FAILED");
        links.shortDelay();
    }
    return HotkeyResult::ChangedState;
}

namespace {
// A message box and the short delay that follows every one here.
void box(InputLinks& links, const char* text) {
    links.messageBox(text);
    links.shortDelay();
}
}  // namespace

// The page's result is dropped, whereas plainCommand turns a 1 from the main menu into a quit. A
// page whose result matters must not be opened through here; the table opens no main menu.
HotkeyResult InputHandler::openPage(InputPage page, int device) {
    links.runPage(page, device);
    return HotkeyResult::RanScreen;
}

// The Sound and Video pages stop the sound before they open.
HotkeyResult InputHandler::openPageQuietly(InputPage page) {
    links.pauseSound();
    return openPage(page);
}

// The ChangedState result makes processFrameInput release all keys afterwards, so the reset
// machine goes on with idle ports and no C64 key held.
HotkeyResult InputHandler::resetHotkey(int hard) {
    links.pauseSound();
    if (hard)
        links.hardReset();
    else
        links.softReset();
    box(links, hard ? "Hard Reset" : "Soft Reset");
    return HotkeyResult::ChangedState;
}

// Drives that are not emulated open nothing; the key is still taken.
HotkeyResult InputHandler::openDrivePage(int device, int drivesNeeded) {
    // The table passes the device number minus 7 as drivesNeeded. With two drives, device 9 needs
    // 2 and opens, while device 10 needs 3 and does not.
    if (links.driveCount() >= drivesNeeded)
        links.runPage(keys.shift ? InputPage::DriveStatus : InputPage::DriveBrowser, device);
    return HotkeyResult::RanScreen;
}

// A screenshot and its box, which names the file, or says so when none was written.
HotkeyResult InputHandler::screenshotHotkey(Screenshot kind, const char* text) {
    links.pauseSound();
    const int number = links.saveScreenshot(kind);
    // File number 0 is valid; only a negative number means that nothing was written.
    if (number < 0) {
        box(links, "Screenshot FAILED");
    } else {
        // The longest text in the table has 25 characters; with ": vrn", ten digits and ".bmp"
        // that makes 44, which fits.
        char named[64];
        std::snprintf(named, sizeof named, "%s: vrn%d.bmp", text, number);
        box(links, named);
    }
    return HotkeyResult::ChangedState;
}

// Only raises the shared flag. Nothing is torn down here, and processFrameInput still handles the
// remaining events of its frame.
HotkeyResult InputHandler::quitHotkey() {
    links.pauseSound();
    quitRequest = 1;
    return HotkeyResult::ChangedState;
}

HotkeyResult InputHandler::insertDiskHotkey(int forward) {
    // When no image was inserted there is no box, but the key is still taken.
    if (links.insertDiskImage(8, forward))
        box(links, forward ? "Next disk inserted in device 8" : "Previous disk inserted in device 8");
    return HotkeyResult::ChangedState;
}

HotkeyResult InputHandler::togglePause() {
    links.pauseSound();
    paused = !paused;
    if (paused) {
        blendView = 0;
        box(links, "Pause on");
        links.grabFrame();
    } else {
        links.rebuildPalette();
        box(links, "Pause off");
    }
    return HotkeyResult::ChangedState;
}

HotkeyResult InputHandler::togglePalFilter() {
    // Mode 1 becomes 2 and every other value becomes 1, so a mode of 0 turns the filter on at the
    // first press.
    config.PALETTEMODE = config.PALETTEMODE == 1 ? 2 : 1;
    links.rebuildPalette();
    links.finishFrame();
    links.finishFrame();
    box(links, config.PALETTEMODE == 2 ? "PAL Filter off" : "PAL Filter on");
    return HotkeyResult::RanScreen;
}

// The member pointer lets WAV and AVI recording share these steps. The toggle's return value is
// not needed, because the text it fills in is what the user sees.
HotkeyResult InputHandler::toggleRecording(int (InputLinks::*toggle)(String&)) {
    links.pauseSound();
    String text;
    (links.*toggle)(text);
    box(links, text.c_str());
    return HotkeyResult::RanScreen;
}

// Every key is pressed with Alt; the host key codes are the keys' make codes.
const InputHandler::Hotkey InputHandler::HotkeyTable[] = {
    {ByCharacter, '0', AnyShift, [](InputHandler& h) { return h.openDrivePage(10, 3); }},
    {ByCharacter, '1', NoShift, [](InputHandler& h) { return h.openPage(InputPage::TapeBrowser, 1); }},
    {ByCharacter, '1', WithShift, [](InputHandler& h) { return h.openPage(InputPage::TapeStatus, 1); }},
    {ByCharacter, '8', AnyShift, [](InputHandler& h) { return h.openDrivePage(8, 1); }},
    {ByCharacter, '9', AnyShift, [](InputHandler& h) { return h.openDrivePage(9, 2); }},
    {ByCharacter, 'C', NoShift, [](InputHandler& h) { return h.openPage(InputPage::CartridgePage); }},
    {ByCharacter, 'C', WithShift, [](InputHandler& h) { return h.openPage(InputPage::CartridgeBrowser); }},
    {ByCharacter, 'E', AnyShift, [](InputHandler& h) { return h.openPage(InputPage::SpecialPage); }},
    {ByCharacter, 'F', AnyShift,
     [](InputHandler& h) {
         h.links.pauseSound();
         h.links.cartridgeFreeze();
         box(h.links, "Cartridge Freeze");
         return HotkeyResult::ChangedState;
     }},
    {ByCharacter, 'I', AnyShift, [](InputHandler& h) { return h.openPage(InputPage::InputPage); }},
    {ByCharacter, 'K', AnyShift,
     [](InputHandler& h) {
         // Pending keys wait in injectedKeys, which the releaseAllKeys after this hotkey leaves
         // alone, so sendInjectedKey can still send them in later frames.
         h.pickKeyStroke();
         return HotkeyResult::RanScreen;
     }},
    {ByCharacter, 'M', AnyShift, [](InputHandler& h) { return h.openPage(InputPage::Monitor); }},
    {ByCharacter, 'O', AnyShift, [](InputHandler& h) { return h.openPage(InputPage::OptionsPage); }},
    {ByCharacter, 'P', NoShift, [](InputHandler& h) { return h.togglePause(); }},
    {ByCharacter, 'P', WithShift, [](InputHandler& h) { return h.togglePalFilter(); }},
    {ByCharacter, 'Q', AnyShift, [](InputHandler& h) { return h.quitHotkey(); }},
    {ByCharacter, 'R', NoShift, [](InputHandler& h) { return h.resetHotkey(0); }},
    {ByCharacter, 'R', WithShift, [](InputHandler& h) { return h.resetHotkey(1); }},
    {ByCharacter, 'S', NoShift,
     [](InputHandler& h) { return h.openPageQuietly(InputPage::SoundPage); }},
    {ByCharacter, 'S', WithShift, [](InputHandler& h) { return h.toggleRecording(&InputLinks::toggleWavRecording); }},
    {ByCharacter, 'T', AnyShift, [](InputHandler& h) { return h.openPage(InputPage::StatePage); }},
    {ByCharacter, 'V', NoShift,
     [](InputHandler& h) { return h.openPageQuietly(InputPage::VideoPage); }},
    {ByCharacter, 'V', WithShift, [](InputHandler& h) { return h.toggleRecording(&InputLinks::toggleAviRecording); }},
    {ByCharacter, 'X', AnyShift, [](InputHandler& h) { return h.quitHotkey(); }},

    {ByKeyCode, 0x0C, AnyShift, [](InputHandler& h) { return h.openDrivePage(11, 4); }},  // right of 0
    {ByKeyCode, 0x3B, NoShift,  // F1
     [](InputHandler& h) { return h.screenshotHotkey(Screenshot::FourBit, "Save 16 color bitmap"); }},
    {ByKeyCode, 0x3B, WithShift,
     [](InputHandler& h) { return h.screenshotHotkey(Screenshot::TwentyFourBit, "Save PAL/RGB color bitmap"); }},
    {ByKeyCode, 0x3C, NoShift,  // F2
     [](InputHandler& h) { return h.screenshotHotkey(Screenshot::Blended, "Save 256 color bitmap"); }},
    {ByKeyCode, 0x3C, WithShift,
     [](InputHandler& h) { return h.screenshotHotkey(Screenshot::MenuScreen, "Save Menu bitmap"); }},
    {ByKeyCode, 0x3D, AnyShift,  // F3
     [](InputHandler& h) {
         h.links.pauseSound();
         // This entry matches with or without Shift, so the Shift state is handed on for
         // toggleSpeed to decide.
         h.toggleSpeed(h.keys.shift);
         return HotkeyResult::ChangedState;
     }},
    {ByKeyCode, 0x3E, AnyShift, [](InputHandler& h) { return h.quitHotkey(); }},        // F4
    {ByKeyCode, 0x3F, AnyShift, [](InputHandler& h) { return h.insertDiskHotkey(1); }},  // F5
    {ByKeyCode, 0x40, AnyShift, [](InputHandler& h) { return h.insertDiskHotkey(0); }},  // F6
    {ByKeyCode, 0x41, AnyShift,  // F7
     [](InputHandler& h) { return h.advancePortHotkey(1); }},
    {ByKeyCode, 0x42, AnyShift,  // F8
     [](InputHandler& h) { return h.advancePortHotkey(2); }},
    {ByKeyCode, 0x44, AnyShift,  // F10
     [](InputHandler& h) {
         h.links.pauseSound();
         // Device and mode must move together; swapping one alone would pair a port's device with
         // the other port's mode.
         std::swap(h.config.CONTROLPORT1, h.config.CONTROLPORT2);
         std::swap(h.config.CONTROLPORT1MODE, h.config.CONTROLPORT2MODE);
         h.showTimedMessage("Joystick ports switched", kMessageTicks);
         return HotkeyResult::ChangedState;
     }},
    {ByKeyCode, 0x57, AnyShift, [](InputHandler& h) { return h.openPage(InputPage::LoadStateBrowser); }},  // F11
    {ByKeyCode, 0x58, AnyShift,  // F12
     [](InputHandler& h) { return h.namedSnapshotSave(); }},
};

// The caller has already checked that Alt is down. Release codes have bit 0x80 set and match no
// code entry, so letting go of F1 (0xBB) takes no second screenshot.
HotkeyResult InputHandler::executeHotkey(int keyCode, int character) {
    const int shift = keys.shift ? 1 : 0;
    auto find = [&](HotkeyMatch match, int key) -> const Hotkey* {
        // The first match wins. Entries that share a key have opposite Shift rules, so table order
        // does not matter; a new entry must keep to that. For P with Shift held, the NoShift entry
        // fails and the WithShift one is returned.
        for (const Hotkey& k : HotkeyTable)
            if (k.match == match && k.key == key &&
                (k.shift == AnyShift || (k.shift == WithShift) == bool(shift)))
                return &k;
        return nullptr;
    };
    // The character first: only a key whose character is no hotkey is
    // looked up by its code.
    const Hotkey* hotkey = find(ByCharacter, character);
    // A character that matches but fails its Shift rule also ends up here. Character 0, which
    // stands for no character, is in no entry, so such keys are found by code alone.
    if (!hotkey)
        hotkey = find(ByKeyCode, keyCode);
    // On NoHotkey the caller leaves the code standing, and it goes on to the C64 key map even
    // though Alt is held.
    return hotkey ? hotkey->run(*this) : HotkeyResult::NoHotkey;
}
