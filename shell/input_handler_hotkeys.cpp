// The Alt hotkeys: pages, monitor, picker, pause, resets, screenshots, speed,
// disk swapping, the control-port commands and the named snapshot save.
#include <cstdio>

#include "shell/configuration.h"
#include "shell/input_handler.h"
#include "shell/key_translator.h"

String firstFreeFileName(const String& folder, const char* pattern, int emptyWhenFull) {
    char name[64];
    for (int i = 0; i < 1000; i++) {
        std::snprintf(name, sizeof name, pattern, i);
        String path = folder + String(name);
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return String(name);
        std::fclose(f);
    }
    if (emptyWhenFull)
        return String("");
    std::snprintf(name, sizeof name, pattern, 999);
    return String(name);
}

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
    links.setSpeed(maximum, percent, int((long long)links.cyclesPerFrame() * percent / 100));
    char text[40];
    if (maximum)
        std::snprintf(text, sizeof text, "Speed toggle: Maximum");
    else
        std::snprintf(text, sizeof text, "Speed toggle: %d%%", percent);
    links.messageBox(text);
    links.shortDelay();
}

void InputHandler::advancePortHotkey(int portNumber) {
    int& kind = portNumber == 1 ? config.CONTROLPORT1 : config.CONTROLPORT2;
    int& mode = portNumber == 1 ? config.CONTROLPORT1MODE : config.CONTROLPORT2MODE;
    advancePort(kind, mode);
    char text[96];
    describePort(portNumber, kind, mode, text, sizeof text);
    showTimedMessage(text, kMessageTicks);
}

void InputHandler::namedSnapshotSave() {
    String path;
    if (!links.askSnapshotName(path))
        return;
    links.messageBox("Freeze saving");
    const int written = links.saveSnapshot(path.c_str());
    links.messageBox(written ? "Freeze saved" : "Freeze save FAILED");
    links.shortDelay();
}

namespace {
// A message box and the short delay that follows every one here.
void box(InputLinks& links, const char* text) {
    links.messageBox(text);
    links.shortDelay();
}
}  // namespace

int InputHandler::executeHotkey(int keyCode, int character) {
    const int shift = keys.shift;
    auto drivePage = [&](int device, int drivesNeeded) {
        if (links.driveCount() >= drivesNeeded)
            links.runPage(shift ? InputPage::DriveStatus : InputPage::DriveBrowser, device);
        return 1;
    };
    auto page = [&](InputPage p) {
        links.runPage(p, 0);
        return 1;
    };
    // A screenshot and its box, which says so when no file was written.
    auto screenshot = [&](Screenshot kind, const char* text) {
        links.pauseSound();
        box(links, links.saveScreenshot(kind) ? text : "Screenshot FAILED");
        return 2;
    };

    switch (character) {
    case '0': return drivePage(10, 3);
    case '8': return drivePage(8, 1);
    case '9': return drivePage(9, 2);
    case '1':
        links.runPage(shift ? InputPage::TapeStatus : InputPage::TapeBrowser, 1);
        return 1;
    case 'C': return page(shift ? InputPage::CartridgeBrowser : InputPage::CartridgePage);
    case 'E': return page(InputPage::SpecialPage);
    case 'I': return page(InputPage::InputPage);
    case 'O': return page(InputPage::OptionsPage);
    case 'T': return page(InputPage::StatePage);
    case 'M': return page(InputPage::Monitor);
    case 'K':
        pickKeyStroke();
        return 1;
    case 'F':
        links.pauseSound();
        links.cartridgeFreeze();
        box(links, "Cartridge Freeze");
        return 2;
    case 'P':
        if (shift) {
            config.PALETTEMODE = config.PALETTEMODE == 1 ? 2 : 1;
            links.rebuildPalette();
            links.finishFrame();
            links.finishFrame();
            box(links, config.PALETTEMODE == 2 ? "PAL Filter off" : "PAL Filter on");
            return 1;
        }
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
        return 2;
    case 'Q':
    case 'X':
        links.pauseSound();
        quitRequest = 1;
        return 2;
    case 'R':
        links.pauseSound();
        if (shift) {
            links.hardReset();
            box(links, "Hard Reset");
        } else {
            links.softReset();
            box(links, "Soft Reset");
        }
        return 2;
    case 'S':
    case 'V': {
        links.pauseSound();
        if (!shift)
            return page(character == 'S' ? InputPage::SoundPage : InputPage::VideoPage);
        String text;
        if (character == 'S')
            links.toggleWavRecording(text);
        else
            links.toggleAviRecording(text);
        box(links, text.c_str());
        return 1;
    }
    default:
        break;
    }

    switch (keyCode) {
    case 0x0C: return drivePage(11, 4);  // the key right of 0
    case 0x3B:  // F1
        return screenshot(shift ? Screenshot::TwentyFourBit : Screenshot::FourBit,
                          shift ? "Save PAL/RGB color bitmap" : "Save 16 color bitmap");
    case 0x3C:  // F2
        return screenshot(shift ? Screenshot::MenuScreen : Screenshot::Blended,
                          shift ? "Save Menu bitmap" : "Save 256 color bitmap");
    case 0x3D:  // F3
        links.pauseSound();
        toggleSpeed(shift);
        return 2;
    case 0x3E:  // F4
        links.pauseSound();
        quitRequest = 1;
        return 2;
    case 0x3F:  // F5
    case 0x40:  // F6
        if (links.insertDiskImage(8, keyCode == 0x3F))
            box(links, keyCode == 0x3F ? "Next disk inserted in device 8" : "Previous disk inserted in device 8");
        return 2;
    case 0x41:  // F7
    case 0x42:  // F8
        advancePortHotkey(keyCode == 0x41 ? 1 : 2);
        return 2;
    case 0x44: {  // F10
        links.pauseSound();
        std::swap(config.CONTROLPORT1, config.CONTROLPORT2);
        std::swap(config.CONTROLPORT1MODE, config.CONTROLPORT2MODE);
        showTimedMessage("Joystick ports switched", kMessageTicks);
        return 2;
    }
    case 0x57:  // F11
        return page(InputPage::LoadStateBrowser);
    case 0x58:  // F12
        namedSnapshotSave();
        return 2;
    default:
        return 0;
    }
}
