// The per-frame input step: key events through the control ports, the
// hotkeys and plain commands to the key map; pause and single frames; the
// injected C64 keys of the picker; Page Up as RESTORE; timed messages.
#include "shell/input_handler.h"

#include "shell/configuration.h"
#include "shell/key_translator.h"

InputHandler::InputHandler(Configuration& config, KeyTranslator& keys, InputLinks& links)
    : quitRequest(links.quitFlag()), repaintRequest(links.repaintFlag()), config(config), keys(keys), links(links) {
    calibration[0] = {config.JOYSTICK1MINX, config.JOYSTICK1MAXX, config.JOYSTICK1MINY, config.JOYSTICK1MAXY,
                      config.JOYSTICK1DOWNX, config.JOYSTICK1UPX, config.JOYSTICK1DOWNY, config.JOYSTICK1UPY};
    calibration[1] = {config.JOYSTICK2MINX, config.JOYSTICK2MAXX, config.JOYSTICK2MINY, config.JOYSTICK2MAXY,
                      config.JOYSTICK2DOWNX, config.JOYSTICK2UPX, config.JOYSTICK2DOWNY, config.JOYSTICK2UPY};
    for (int s = 0; s < 3; s++)
        for (int k = 0; k < kKeySetBindings; k++)
            keySets[s][k] = ConfigTables::keySets[s][k];
    for (int j = 0; j < 2; j++)
        for (int k = 0; k < 8; k++)
            specialButtons[j][k] = ConfigTables::specialButtons[j][k];
    for (int64_t& t : keyChangeTime)
        t = INT64_MIN / 2;  // long ago
}

InputHandler::~InputHandler() = default;

void InputHandler::releaseAllKeys() {
    static const uint8_t kNoKeys[8] = {};
    links.setJoystick(0, 0);
    links.setJoystick(1, 0);
    links.setKeyMatrix(kNoKeys);
    portState[0] = portState[1] = 0;
    restoreHoldCount = 0;
    remoteLeftAlt = remoteRightAlt = 0;
}

void InputHandler::showTimedMessage(const String& text, int ticks) {
    messageExpiry = unsigned(links.frameTick() + ticks);
    if (messageExpiry == 0)
        messageExpiry = 1;
    message = text;
}

void InputHandler::drawTimedMessage() {
    if (messageExpiry == 0)
        return;
    if (int(unsigned(links.frameTick()) - messageExpiry) < 0)
        links.overlayMessage(message.c_str());
    else
        messageExpiry = 0;
}

void InputHandler::sendInjectedKey() {
    // Each action stays for two machine frames. The machine takes host input
    // at a cycle that moves from frame to frame, so a key held for only one
    // frame can be down for a millisecond and slip between two keyboard scans
    // of the KERNAL (60 a second); two frames always hold it through one.
    if (injectedCount <= 0 || paused)
        return;
    if (injectedWait > 0) {
        injectedWait--;
        return;
    }
    links.setKey(injectedKeys[0]);
    for (int i = 1; i < injectedCount; i++)
        injectedKeys[i - 1] = injectedKeys[i];
    injectedCount--;
    injectedWait = 1;
}

// The machine takes key changes at one cycle of each frame, and that cycle
// moves from frame to frame; the KERNAL looks at the keyboard 60 times a
// second. A press and its release sent in one frame would cancel out before
// any scan, and even in neighbouring frames they can land a few cycles
// apart. So a change of a C64 key goes out only when it reaches the machine
// at least a frame's length of cycles after that key's last change (more
// than the time between two scans); until then it waits, and the events
// behind it wait too, keeping their order. Fast typing is then taken at the
// pace the machine can read it, with nothing lost.
int InputHandler::keyChangeTooSoon(unsigned code) {
    // While paused the machine's cycles stand still, so nothing would ever
    // become due; the keys go to its lines as they come.
    const int key = mapKeyEvent(code);
    if (key < 0 || paused)
        return 0;
    // A reset or a loaded snapshot starts the machine's frames again: a
    // change from before it is no reason to wait.
    const int64_t since = links.keyEventTime() - keyChangeTime[key & 0x77];
    return since >= 0 && since < links.cyclesPerFrame();
}

void InputHandler::takeKeyEvent(int& code, int& character) {
    if (heldCode < 0) {
        KeyEvent e;
        keys.nextKeyEvent(&e);
        heldCode = e.code;
        heldCharacter = e.character;
    }
    if (heldCode >= 0 && keyChangeTooSoon(unsigned(heldCode))) {
        code = character = -1;
        return;
    }
    code = heldCode;
    character = heldCharacter;
    heldCode = -1;
}

void InputHandler::mapKeyAndRestore(unsigned code) {
    const int key = mapKeyEvent(code);
    if (key >= 0) {
        links.setKey(key);
        keyChangeTime[key & 0x77] = links.keyEventTime();
    }
    // A short tap of Page Up is RESTORE; a longer hold does nothing.
    if (code == 0xE049) {
        if (restoreHoldCount == 0)
            restoreHoldCount = 1;
    } else if (code == 0xE0C9) {
        if (restoreHoldCount >= 1 && restoreHoldCount <= 9)
            links.pressRestore();
        restoreHoldCount = 0;
    }
}

void InputHandler::quickSave() {
    links.messageBox("Freeze saving");
    const int written = links.saveSnapshot("freeze.c64");
    links.messageBox(written ? "Freeze saved" : "Freeze save FAILED");
    links.shortDelay();
}

void InputHandler::quickLoad() {
    links.messageBox("Freeze loading");
    const int read = links.loadSnapshot("freeze.c64");
    links.messageBox(read ? "Freeze loaded" : "Freeze load FAILED");
    links.shortDelay();
}

int InputHandler::plainCommand(int code) {
    switch (code) {
    case 0x58:  // F12
        quickSave();
        break;
    case 0x57:  // F11
        quickLoad();
        break;
    case 0x43:  // F9: the menu on the page used last
    case 0x44:  // F10: the main menu
        if (links.runPage(code == 0x43 ? InputPage::LastMenuPage : InputPage::MainMenu, 0) == 1) {
            quitRequest = 1;
            code = 0;
        }
        releaseAllKeys();
        break;
    case 0x46:  // Scroll Lock
        links.setScreenMode();
        break;
    case 0xE1:  // the release code of key 0x61
        quitRequest = 1;
        break;
    case 0xE037:  // Print Screen
        links.saveScreenshot(Screenshot::FourBit);
        break;
    default:
        break;
    }
    return code;
}

void InputHandler::processFrameInput() {
    if (restoreHoldCount)
        restoreHoldCount++;
    for (int turn = 0; turn < 10; turn++) {
        int code, character;
        takeKeyEvent(code, character);
        if (code < 0 && turn > 0)
            break;
        if (code < 0)
            code = character = 0;
        if (character < 0)
            character = 0;
        if (turn == 0 && code == 0)
            sendInjectedKey();

        if (paused) {
            if (character == 'I') {
                blendView = !blendView;
                if (blendView) {
                    links.grabBlendedFrames();
                    links.rebuildBlendPalette();
                } else {
                    links.rebuildPalette();
                }
                code = 0;
            } else if (character == 'N') {
                links.runOneFrame();
                if (blendView)
                    links.grabNextBlendedFrame();
                else
                    links.grabFrame();
                code = 0;
            }
        }

        if (updateJoystickPorts(code)) code = 0;
        if (updateMousePorts(code)) code = 0;
        if (updatePaddlePorts(code)) continue;

        if (code) {
            if (keys.alt) {
                if (executeHotkey(code, character) != HotkeyResult::NoHotkey) {
                    releaseAllKeys();
                    code = 0;
                }
            } else {
                code = plainCommand(code);
            }
        }
        if (code)
            mapKeyAndRestore(unsigned(code));
    }
}
