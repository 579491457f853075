// The 1541 Status page of the drive currentDevice (8-11), and the question
// asked before a changed disk would be lost.
#include <memory>

#include "drive/c1541.h"
#include "drive/disk/g64_image.h"
#include "machine/c64.h"
#include "menu/menu_handler.h"

namespace {

// Paints the state of one drive and lets it be changed, looking the drive up afresh from
// currentDevice on each paint and action. runDriveStatusPage fills a MenuPage with the paint and
// act functions and hands it to runPage; item numbers tie table, enum and switches together. A new
// disk passes three gates before it is attached: the changed disk is dealt with, a name is asked,
// and the file is written. askSaveChangedDisk is a shared question, which the options page also
// asks before it removes drives.
const MenuItem driveStatusItems[] = {
    {2, 3, "Disk File", "", {}, 0},
    {2, 5, "Active", "", {}, 0},
    {2, 6, "Disk Motor", "", {}, 0},
    {2, 7, "Led Light", "", {}, 0},
    {2, 8, "Track", "", {}, 0},
    {2, 9, "Head Status", "", {}, 0},
    {2, 10, "Write Protect", "", {}, 0},
    {2, 12, "Create Empty .D64", "", {}, 0},
    {2, 13, "Create Empty .G41", "", {}, 0},
    {2, 15, "Emulation Mode", "", {}, 0},
};
constexpr int driveStatusCount = int(sizeof driveStatusItems / sizeof driveStatusItems[0]);
// The order must match driveStatusItems: these values index the table and are compared with
// selectedRow.
enum DriveStatusItem { DiskFile, Active, Motor, Led, Track, Head, WriteProtect, CreateD64, CreateG41, Emulation };
const char* const emulationNames[] = {"Normal", "Fast", "P00"};
const char* const titles[] = {"1541 Status Device 8", "1541 Status Device 9", "1541 Status Device 10",
                              "1541 Status Device 11"};

// Maps devices 8-11 to 0-3; anything else falls to 3, so the result can index titles without a
// check.
int driveIndex(const MenuHandler& m) { return m.currentDevice >= 8 && m.currentDevice <= 11 ? m.currentDevice - 8 : 3; }

C1541* currentDrive(MenuHandler& m) {
    C64& machine = m.links.machine();
    const int i = driveIndex(m);
    // The count is tested before the slot is read: with two drives, device 10 gives i = 2 and the
    // result is null, which callers must expect.
    return i < machine.getDriveCount() ? machine.drive[i] : nullptr;
}

const char* onOff(int on) { return on ? "On" : "Off"; }

void paintDriveStatusValues(MenuHandler& m) {
    m.paintValue(driveStatusItems[DiskFile].row, m.lastDevFileName[8 + driveIndex(m)].c_str());
    // Without a drive these rows get no value; file name and emulation mode are kept per device
    // and are painted anyway.
    if (C1541* drive = currentDrive(m)) {
        m.paintValue(driveStatusItems[Active].row, drive->isInactive() ? "No" : "Yes");
        m.paintValue(driveStatusItems[Motor].row, onOff(drive->isMotorOn()));
        m.paintValue(driveStatusItems[Led].row, onOff(drive->isLedOn()));
        // Half tracks count from 0, two to a track: 34 / 2 + 1 shows track 18, and so does 35.
        m.paintValue(driveStatusItems[Track].row, String(drive->getHalfTrack() / 2 + 1).c_str());
        const int head = drive->getHeadMode();
        m.paintValue(driveStatusItems[Head].row, head == 0 ? "Reading" : head == 1 ? "Writing" : "Off");
        m.paintValue(driveStatusItems[WriteProtect].row, onOff(drive->isWriteProtected()));
    }
    const int mode = m.links.images().emulMode[8 + driveIndex(m)];
    m.paintValue(driveStatusItems[Emulation].row, emulationNames[mode >= 0 && mode <= 2 ? mode : 0]);
    switch (m.selectedRow) {
        case WriteProtect: m.paintHints(23, "F1=Toggle"); break;
        case CreateD64: case CreateG41: m.paintHints(23, "F1=Create"); break;
        case Emulation: m.paintHints(23, "F1=Next", "F2=Previous"); break;
        default: break;
    }
}

int actDriveStatus(MenuHandler& m, MenuPass& pass) {
    const int device = 8 + driveIndex(m);
    if (m.selectedRow == DiskFile) m.remembered.driveStatus[device] = 0;
    if (!pass.anyKey()) return MenuPage::KeepOpen;
    C1541* drive = currentDrive(m);
    switch (m.selectedRow) {
        case WriteProtect:
            if (drive && (pass.first() || pass.left)) drive->setWriteProtect(!drive->isWriteProtected());
            break;
        case CreateD64: case CreateG41: {
            if (!drive || !(pass.first() || pass.left)) break;
            // Asked before the name, so an unanswered question ends the creation before a file is
            // written.
            if (!m.mayReplaceDisk(device)) break;
            const int g41 = m.selectedRow == CreateG41;
            String name;
            if (!m.askNewFileName(m.programFolder, g41 ? "vrn%d.g41" : "vrn%d.d64", name)) break;
            const String path = m.programFolder + name;
            if (!m.createBlankDisk(path, g41)) break;
            // Reached only after createBlankDisk reported success; a failure above leaves the
            // drive and its shown file name as they were.
            m.links.images().attachDiskImage(path, device);
            m.lastDevFileName[device] = name;
            return 1;
        }
        case Emulation: {
            int32_t& mode = m.links.images().emulMode[device];
            if (pass.first() || pass.second()) mode = stepWithin(mode, 0, 2, pass.first());
            break;
        }
        default: break;
    }
    return MenuPage::KeepOpen;
}

}  // namespace

int MenuHandler::createBlankDisk(const String& path, int g41) {
    // A new disk never replaces a file that is there, whatever name was typed.
    if (pathExists(path)) return 0;
    if (!g41) return links.images().createBlankD64(path);
    auto image = std::make_unique<G64Image>();
    return image->save(path.c_str());
}

int MenuHandler::runDriveStatusPage() {
    const int device = 8 + driveIndex(*this);
    MenuPage page{MenuPageId::DriveStatus, titles[driveIndex(*this)], driveStatusItems, driveStatusCount};
    page.remembered = &remembered.driveStatus[device];
    page.paintValues = paintDriveStatusValues;
    page.ownAltLetter = 'S';
    page.act = actDriveStatus;
    return runPage(page);
}

// Returns 1 when the drive's disk may go: no such drive, nothing changed, or the question settled,
// even with No. Only an unanswered question gives 0.
int MenuHandler::mayReplaceDisk(int device) {
    C64& machine = links.machine();
    const int i = device - 8;
    if (i < 0 || i >= machine.getDriveCount() || !machine.drive[i] || !machine.drive[i]->isDiskDirty()) return 1;
    return askSaveChangedDisk(device) ? 0 : 1;
}

// Returns 1 only if quitting cut the question short; 0 means the caller may go on, not that the
// disk was saved. Mode 0 drops the changes silently, mode 2 saves without asking, other values
// ask.
int MenuHandler::askSaveChangedDisk(int device) {
    ImageHandler& images = links.images();
    const int mode = links.setting(MenuSetting::DiskSaveMode);
    if (device < 8 || device > 11) return 0;
    if (mode == 0) return 0;
    if (mode == 2) {
        images.saveDiskImage(device);
        return 0;
    }
    blankScreen();
    printOnRow("The current disk has been changed", 0, 0);
    printOnRow("and must be saved to system, otherwise", 0, 2);
    printOnRow("the data will get lost. Do you want", 0, 4);
    printOnRow("to save the current disk?", 0, 6);
    printOnRow((String("FILENAME: ") + images.lastD64Name[device]).c_str(), 0, 8);
    const String labels[2] = {String("Yes"), String("No")};
    CellPos positions[2];
    positions[0].set(13, 11);
    positions[1].set(13, 13);
    int choice = 0, unanswered = 0;
    paintItemLabels(labels, positions, 2, choice);
    // Ends on Enter, Right or a quit request; other keys leave the question standing. Quitting
    // skips the save, and the flag tells the caller to keep the disk.
    for (;;) {
        links.waitNextFrame();
        if (links.quitRequested()) {
            unanswered = 1;
            break;
        }
        if (links.takeRepaintRequest()) links.presentScreen();
        const int code = links.nextKeyCode();
        if (MenuKey::isEnter(code) || MenuKey::isRight(code)) {
            if (choice == 0) images.saveDiskImage(device);
            break;
        }
        if (MenuKey::isUp(code) || MenuKey::isDown(code)) {
            choice ^= 1;
            textScreen->clearRect(0, 11, 40, 3);
            paintItemLabels(labels, positions, 2, choice);
        }
    }
    blankScreen();
    return unanswered;
}
