// The Options page: the machine-wide settings. The drive switches, the drive
// count, the disk-saving mode and the RAM pattern act at once; speed, system
// and ROM set are working values applied with F3 or Enter, which also closes
// the menu.
#include <algorithm>

#include "drive/c1541.h"
#include "machine/c64.h"
#include "media/cartridge/cartridge.h"
#include "menu/menu_handler.h"

namespace {

// Combines settings that reach the machine directly with three working values kept in the
// MenuHandler: optionsSpeed, systemMode and romSet. runOptionsPage loads these on opening, and
// actOptions steps them and writes them out when they are applied. A system or ROM-set change ends
// in restartMachine. A new drive count goes through changeDriveCount, which gives up if the
// question about a changed disk is left open. With drive emulation off, the three drive rows show
// no value and ignore their keys.
const MenuItem optionsItems[] = {
    {2, 3, "Video...", "Alt+V", {}, 0},
    {2, 5, "Sound...", "Alt+S", {}, 0},
    {2, 7, "Input...", "Alt+I", {}, 0},
    {2, 9, "1541 Emulation", "", {}, 0},
    {3, 10, "Drives", "", {}, 0},
    {3, 11, "Parallel cable", "", {}, 0},
    {3, 12, "Saving", "", {}, 0},
    {2, 14, "Speed", "Alt+F3", {}, 0},
    {2, 16, "System", "", {}, 0},
    {2, 18, "Rom Set", "", {}, 0},
    {2, 20, "Reset Memory Pattern", "", {}, 0},
};
constexpr int optionsCount = int(sizeof optionsItems / sizeof optionsItems[0]);
// Same order as optionsItems. Video, Sound and Input must stay first: they index the page list in
// actOptions, which also tests item >= Emulation.
enum OptionsItem { Video, Sound, Input, Emulation, Drives, Cable, Saving, Speed, System, RomSetItem, Pattern };

const char* const savingNames[] = {"Disabled", "Ask at diskchange", "Continously"};
const char* const systemNames[] = {"PAL (63x312)", "NTSC (65x263)", "NTSC (64x262)"};
const char* const patternNames[] = {"Normal", "00 FF...", "00 FF...FF 00", "Zeroes"};
constexpr int maximumSpeedPercent = 10000;

// The speed keys accelerate while they follow each other within 100 ms.
struct SpeedKeys {
    // Percent moved by a press; grows during a run of presses, whichever way they go.
    int step = 1;
    unsigned accelerateUntil = 0;
} speedKeys;

const char* onOff(int on) { return on ? "On" : "Off"; }

void paintOptionsValues(MenuHandler& m) {
    C64& machine = m.links.machine();
    const int emulation = machine.getDriveEmulation();
    m.paintValue(optionsItems[Emulation].row, onOff(emulation));
    if (emulation) {
        m.paintValue(optionsItems[Drives].row, String(machine.getDriveCount()).c_str());
        m.paintValue(optionsItems[Cable].row, onOff(machine.getParallelCable()));
        const int saving = m.links.setting(MenuSetting::DiskSaveMode);
        if (saving >= 0 && saving <= 2) m.paintValue(optionsItems[Saving].row, savingNames[saving]);
    }
    m.paintValue(optionsItems[Speed].row, (String(m.optionsSpeed) + String(" %")).c_str());
    m.paintValue(optionsItems[System].row, systemNames[m.systemMode >= 1 && m.systemMode <= 2 ? m.systemMode : 0]);
    const int sets = m.links.romSetCount();
    // An index outside the list shows as Unknown instead of being looked up.
    m.paintValue(optionsItems[RomSetItem].row,
                 m.romSet >= 0 && m.romSet < sets ? m.links.romSetName(m.romSet).c_str() : "Unknown");
    const int pattern = machine.getResetMemoryPattern();
    m.paintValue(optionsItems[Pattern].row, patternNames[pattern >= 0 && pattern <= 2 ? pattern : 3]);

    switch (m.selectedRow) {
        case Video: case Sound: case Input: m.paintHints(23, "F1=Control"); break;
        case Emulation: m.paintHints(23, "F1=Toggle"); break;
        case Drives: case Saving: if (emulation) m.paintHints(23, "F1=Next", "F2=Previous"); break;
        case Cable: if (emulation) m.paintHints(23, "F1=Toggle"); break;
        case Speed: m.paintHints(23, "F1=Plus 1", "F2=Minus 1", "F3=Apply", "F4=Toggle"); break;
        case System: case RomSetItem: m.paintHints(23, "F1=Next", "F2=Previous", "F3=Apply"); break;
        default: m.paintHints(23, "F1=Next", "F2=Previous"); break;
    }
}

const MenuShortcut optionsShortcuts[] = {
    {0, 'V', Video, 1}, {0, 'S', Sound, 1}, {0, 'I', Input, 1}, {MenuKey::F3, 0, Speed, 4}};

void powerOnDrives(C64& machine, int from) {
    for (int i = from; i < machine.getDriveCount(); i++)
        if (machine.drive[i]) machine.drive[i]->powerOn();
}

// The hard reset after a system or ROM-set change, as at power-on.
void restartMachine(MenuHandler& m) {
    C64& machine = m.links.machine();
    // Drives first, then the machine, then the cartridge signal; the traps are reset last, after
    // the restart.
    powerOnDrives(machine, 0);
    machine.hardReset();
    Cartridge::handleSignal(m.links.machine(), CartridgePowerOn);
    m.links.images().resetTraps();
}

void changeDriveCount(MenuHandler& m, int count) {
    C64& machine = m.links.machine();
    const int old = machine.getDriveCount();
    if (count == old) return;
    // A drive that goes takes its disk with it: ask about each changed one
    // first, and keep every drive when a question was not answered.
    for (int i = count; i < old; i++) {
        // Drive i is device 8 + i: going from 4 drives to 2 asks about devices 10 and 11. This
        // runs before a drive is removed, so a return here leaves the count unchanged, though an
        // earlier disk may already have been saved.
        if (machine.drive[i] && machine.drive[i]->isDiskDirty() && m.askSaveChangedDisk(8 + i)) return;
    }
    machine.setDriveCount(count);
    m.links.setting(MenuSetting::DriveCount) = count;
    if (count > old) {
        // The ROMs are loaded after the count is raised and before the added drives are powered
        // on. Going from 2 to 4 powers on indexes 2 and 3 alone.
        m.links.loadRomSet();
        powerOnDrives(machine, old);
    }
}

int stepSpeed(MenuHandler& m, int direction) {
    const unsigned now = m.links.tick();
    if (now > speedKeys.accelerateUntil) speedKeys.step = 1;
    else speedKeys.step = std::min(maximumSpeedPercent, speedKeys.step + speedKeys.step / 20 + 1);
    speedKeys.accelerateUntil = now + 5;
    // Clamped so that the speed never reaches 0: from 5 down by a step of 8, -3 becomes 1.
    return std::clamp(m.optionsSpeed + direction * speedKeys.step, 1, maximumSpeedPercent);
}

int actOptions(MenuHandler& m, MenuPass& pass) {
    C64& machine = m.links.machine();
    const int item = m.selectedRow;
    const int emulation = machine.getDriveEmulation();
    // The sub-page items are remembered further down, when they are opened; passing over them
    // leaves the old value.
    if (item >= Emulation) m.remembered.options = item;
    switch (item) {
        case Video: case Sound: case Input: {
            if (!pass.anyAction()) break;
            m.remembered.options = m.optionsReopenItem = item;
            int (MenuHandler::*const pages[])() = {&MenuHandler::runVideoPage, &MenuHandler::runSoundPage,
                                                    &MenuHandler::runInputPage};
            if ((m.*pages[item])()) return 1;
            break;
        }
        case Emulation:
            if (pass.first() || pass.left) machine.setDriveEmulation(!emulation);
            break;
        case Drives: {
            if (!emulation) break;
            const int n = machine.getDriveCount();
            // Counts 1-4 in a ring: forward from 4, 4 % 4 + 1 = 1; backward from 1, (1 + 2) % 4 +
            // 1 = 4.
            if (pass.first()) changeDriveCount(m, n % 4 + 1);
            else if (pass.second()) changeDriveCount(m, (n + 2) % 4 + 1);
            break;
        }
        case Cable:
            if (emulation && (pass.first() || pass.left)) machine.setParallelCable(!machine.getParallelCable());
            break;
        case Saving: {
            if (!emulation) break;
            int& mode = m.links.setting(MenuSetting::DiskSaveMode);
            if (pass.first()) mode = mode >= 2 ? 0 : mode + 1;
            else if (pass.second()) mode = mode <= 0 ? 2 : mode - 1;
            break;
        }
        case Speed:
            if (pass.function == 4) {
                // Any speed other than 100 goes to 100 first: 250 becomes 100, then 500.
                m.optionsSpeed = m.optionsSpeed == 100 ? 500 : 100;
            } else if (pass.function == 3 || pass.enter) {
                m.links.setSpeedPercent(m.optionsSpeed);
                return 1;
            } else if (pass.function == 1 || pass.right) {
                m.optionsSpeed = stepSpeed(m, 1);
            } else if (pass.second()) {
                m.optionsSpeed = stepSpeed(m, -1);
            }
            break;
        case System:
            if (pass.function == 1 || pass.right) {
                m.systemMode = m.systemMode >= 2 ? 0 : m.systemMode + 1;
            } else if (pass.second()) {
                m.systemMode = m.systemMode <= 0 ? 2 : m.systemMode - 1;
            } else if (pass.function == 3 || pass.enter) {
                // The display is cleared before the mode changes, and the restart follows the
                // change, so the machine comes up in the new system.
                m.links.clearDisplay();
                machine.setSystemMode(SystemMode(m.systemMode));
                m.links.setting(MenuSetting::SystemMode) = m.systemMode;
                restartMachine(m);
                // Comes after the mode change, since clock and cycles per frame are read from the
                // machine; the cast keeps the fraction of the frame rate.
                m.links.setFrameRate(double(machine.getSystemFrequency()) / machine.getCyclesPerFrame());
                return 1;
            }
            break;
        case RomSetItem: {
            const int sets = m.links.romSetCount();
            if (pass.function == 1 || pass.right) {
                // Wraps at both ends. With no sets the index becomes 0 or -1; both paint as
                // Unknown and fail the range check on applying.
                m.romSet = m.romSet + 1 >= sets ? 0 : m.romSet + 1;
            } else if (pass.second()) {
                m.romSet = m.romSet <= 0 ? sets - 1 : m.romSet - 1;
            } else if (pass.function == 3 || pass.enter) {
                // An index out of range changes nothing, but the page still closes. Otherwise
                // index and folder are stored before loading, and loading comes before the
                // restart, so the machine starts on the new ROMs.
                if (m.romSet >= 0 && m.romSet < sets) {
                    m.links.setting(MenuSetting::RomSetIndex) = m.romSet;
                    m.links.text(MenuText::RomPath) = m.links.romSetFolder(m.romSet);
                    m.links.loadRomSet();
                    restartMachine(m);
                }
                return 1;
            }
            break;
        }
        default: {
            int& pattern = m.links.setting(MenuSetting::ResetMemoryPattern);
            if (pass.first()) pattern = pattern >= 3 ? 0 : pattern + 1;
            else if (pass.second()) pattern = pattern <= 0 ? 3 : pattern - 1;
            else break;
            // The setting was stepped in place above; this passes the same number to the machine.
            // Other keys have left through the break and change neither.
            machine.setResetMemoryPattern(pattern);
            break;
        }
    }
    return MenuPage::KeepOpen;
}

}  // namespace

int MenuHandler::runOptionsPage() {
    // The working values are read afresh at each opening, so steps that were not applied are
    // dropped.
    romSet = links.setting(MenuSetting::RomSetIndex);
    systemMode = links.machine().getSystemMode();
    optionsSpeed = links.speedPercent();
    speedKeys = SpeedKeys{};
    MenuPage page{MenuPageId::Options, "Options", optionsItems, optionsCount};
    page.remembered = &remembered.options;
    page.reopenSlot = &optionsReopenItem;
    page.paintValues = paintOptionsValues;
    page.ownAltLetter = 'O';
    page.setShortcuts(optionsShortcuts);
    page.act = actOptions;
    return runPage(page);
}
