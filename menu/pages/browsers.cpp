// The four file browsers: a drive's (devices 8-11), the tape's (device 1),
// Insert Cartridge and Load State. Each shows one host folder (folders with
// "..", files of a known type, the roots to pick from, then "."), walks the
// tree and acts on the selected file. One loop serves all four; a Browser
// says what differs.
#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/host_directory.h"
#include "machine/c64.h"
#include "media/cartridge/cartridge.h"
#include "media/tape/tap_file.h"
#include "media/tape/turbo_stream.h"
#include "menu/menu_handler.h"

namespace {

// The list covers screen rows 4 to 19, which leaves row 21 for the title and rows 23 and 24 for
// the hints.
constexpr int listColumn = 3, listTop = 4, listRows = 16;
constexpr int Stay = MenuPage::KeepOpen;

// The keys of one pass as the actions read them.
struct BrowserKeys {
    // function, enter and right come from the key code. character is the typed letter, or 0 when
    // there is none or when Ctrl or Alt is held.
    int function = 0, enter = 0, right = 0, character = 0;
    // Letters do not count here, so folder rows and the "." row react only to function keys, Enter
    // and Right.
    int any() const { return function || enter || right; }
    // The main action of a file row: F1, Enter, Right or its letter.
    int open(int letter) const { return function == 1 || enter || right || character == letter; }
    int key(int number, int letter) const { return function == number || (letter && character == letter); }
};

// What one browser does with its rows; 'reread' asks for the folder again.
struct Browser;
using BrowserAction = int (*)(MenuHandler& m, Browser& b, const FolderEntry& row, const BrowserKeys& keys);

struct Browser {
    // The run...Browser methods fill this struct by position, so the order of the fields matters.
    // The pointers lead to members of the MenuHandler, which outlive the Browser; folder and the
    // flags after it last for one run only.
    MenuPageId id;
    const char* title;
    int device;               // 1, 8-11; 0 for the cartridge and state browsers
    int mark;                 // the examine mark it sets and tests (0: none)
    String* folderField;      // programFolder, cartridgeFolder or stateFolder
    // The list, its folder and the cursor position are stored when the browser is left, so that
    // the next run can start where this one stopped.
    FolderEntryList* cache;
    String* cacheFolder;
    int* cacheSelected;
    int* cacheFirst;
    // Called for files and for the "." row only; runBrowser handles volumes and other folders
    // itself. Stay keeps the browser open, 0 goes back to the page before and 1 closes the whole
    // menu.
    BrowserAction act;
    // The hints of a row: up to four texts and the letters drawn in colour 15.
    void (*hints)(const FolderEntry& row, const char* out[4], int& letters);
    String folder;            // the folder shown
    int reread = 0;           // re-read the folder after this action
    int selectLeft = 0;       // after a re-read, select the folder left
    String folderLeft;
};

int isDot(const FolderEntry& row) { return row.kind == 1 && row.name == String("."); }
int isDotDot(const FolderEntry& row) { return row.kind == 1 && row.name == String(".."); }
// A file whose header has not been read yet counts as Other, and so do folders and volumes. Hints
// and actions therefore depend on readHeader having run for the selected row.
FileType typeOf(const FolderEntry& row) {
    return row.kind == 2 && row.imageType >= 0 ? FileType(row.imageType) : FileType::Other;
}
int isProgram(FileType t) { return t == FileType::Prg || t == FileType::P00; }

// The parent of a folder ending in "/": the path cut after the "/" before
// the closing one ("/home/" gives "/", and "home" as the folder left); a
// root stays as it is. 1 when it changed.
int parentFolder(String& folder, String& left) {
    const int n = folder.length();
    // Starting at n - 2 skips the closing "/". For "/a/b/" the loop stops at index 2, giving "b"
    // as the folder left and "/a/" as the new folder. "/" has nothing before its closing slash and
    // returns 0.
    for (int i = n - 2; i >= 0; i--) {
        if (folder[i] != '/') continue;
        const std::string text(folder.c_str());
        left = String(text.substr(size_t(i) + 1, size_t(n - i - 2)).c_str());
        folder = String(text.substr(0, size_t(i) + 1).c_str());
        return 1;
    }
    return 0;
}

void readHeader(MenuHandler& m, const String& folder, FolderEntry* row) {
    // Reads a file's header the first time it is wanted and keeps it in the row. Doing this for
    // the selected row only spares opening every file of a large folder. Null, folders, volumes
    // and rows already read are passed over.
    if (!row || row->kind != 2 || row->imageType >= 0) return;
    m.links.images().readImageHeader(folder + row->name, &row->header);
    row->imageType = int(row->header.fileType);
}

FolderEntry* selectedEntry(MenuHandler& m) {
    // Null for an empty list or a selection outside it; callers have to test for that.
    return m.selectedRow >= 0 && m.selectedRow < m.folderList.count() ? m.folderList.at(m.selectedRow) : nullptr;
}

// Selects a row and scrolls it into the 16 visible ones.
void selectRow(MenuHandler& m, int row) {
    m.selectedRow = row;
    // A row already in view leaves the window alone. Otherwise the row becomes the top one, unless
    // that would run past the end: in a list of 40, row 10 gives firstRow 10 and row 30 gives 24.
    if (row < m.firstRow || row >= m.firstRow + listRows)
        m.firstRow = std::max(0, std::min(row, m.rowCount - listRows));
}

void rereadFolder(MenuHandler& m, Browser& b) {
    // Reads b.folder into the shared list and selects the first row, or, after going up with
    // selectLeft set, the folder just left. If that name is not found the first row stays
    // selected.
    m.rowCount = std::max(0, m.readFolder(b.folder));
    m.selectedRow = m.firstRow = 0;
    if (b.selectLeft) {
        for (int i = 0; i < m.folderList.count(); i++) {
            const FolderEntry* row = m.folderList.at(i);
            // Files are skipped, so a file with the same name as the folder left is not selected
            // in its place.
            if (row->kind != 2 && row->name == b.folderLeft) {
                selectRow(m, i);
                break;
            }
        }
    }
    // The request serves one read only; the next one starts at the top again unless selectLeft is
    // set anew.
    b.selectLeft = 0;
    readHeader(m, b.folder, selectedEntry(m));
}

void paintBrowser(MenuHandler& m, Browser& b) {
    // Repaints the whole browser from folderList, selectedRow and firstRow. The selected row's
    // header must have been read before, or its title and the hints for its type are missing.
    TextScreen& screen = *m.textScreen;
    m.paintPageFrame(nullptr, 0, 0);
    m.printOnRow("Path:", 3, 2);
    m.printOnRow(b.folder.c_str(), 8, 2);
    for (int i = 0; i < listRows; i++) {
        const int e = m.firstRow + i;
        if (e >= m.folderList.count()) break;
        const FolderEntry* row = m.folderList.at(e);
        const String text = row->kind == 0 ? String("(Volume) ") + row->name
                          : row->kind == 1 ? String("(Dir) ") + row->name
                                           : row->name;
        m.printOnRow(text.c_str(), listColumn, listTop + i);
        // The reversed length includes the "(Dir) " or "(Volume) " prefix, as text already holds
        // it.
        if (e == m.selectedRow) m.reverseText(listColumn, listTop + i, text.length());
    }
    m.printOnRow("Title:", 3, 21);
    if (const FolderEntry* row = selectedEntry(m)) {
        if (row->kind == 2 && row->imageType >= 0) {
            // One byte more than the 24 copied, so the title ends in a zero even when all 24 are
            // used.
            char title[25] = {};
            std::memcpy(title, row->header.title, 24);
            if (typeOf(*row) == FileType::T64) m.printPetsciiOnRow(title, 9, 21);
            else m.printOnRow(title, 9, 21);
        }
        // Empty texts and no letters to begin with, so a hints function sets only what its row
        // offers.
        const char* hints[4] = {"", "", "", ""};
        int letters = 0;
        b.hints(*row, hints, letters);
        m.paintHints(23, hints[0], hints[1], hints[2], hints[3], letters);
    }
    screen.renderAll();
    screen.present();
}

// Runs one browser until it is left: 1 closes the whole menu.
int runBrowser(MenuHandler& m, Browser& b) {
    using namespace MenuKey;
    // Order matters on entry: the caller's list fields are saved before title, visible rows and
    // selection are overwritten, and the folder is copied so that walking the tree changes
    // folderField only at the end.
    m.resetKeyRepeat();
    const ParentListState parent = m.saveListState();
    m.pageTitle = String(b.title);
    b.folder = *b.folderField;
    m.visibleRows = listRows;
    m.selectedRow = m.firstRow = 0;
    // A cached list serves only the folder it lists.
    if (b.cache->count() && *b.cacheFolder == b.folder) {
        // The folder is not read again here. Files that have changed on the host since then show
        // up after a re-read, which Enter on the "." row asks for.
        m.folderList = *b.cache;
        m.rowCount = m.folderList.count();
        // The stored positions are clamped to the list; for an empty one both become 0.
        m.selectedRow = std::clamp(*b.cacheSelected, 0, std::max(0, m.rowCount - 1));
        m.firstRow = std::clamp(*b.cacheFirst, 0, std::max(0, m.rowCount - 1));
        readHeader(m, b.folder, selectedEntry(m));
    } else {
        rereadFolder(m, b);
    }
    paintBrowser(m, b);
    int examineAgain = 0;
    // The mark is still set when the browser was last left from an image's directory page. The
    // first pass then acts as if F1 had been pressed, provided the selected row still carries that
    // image's name.
    if (b.mark && b.device >= 0 && b.device < MenuHandler::deviceCount && m.examineMark[b.device] == b.mark) {
        const FolderEntry* row = selectedEntry(m);
        examineAgain = row && row->name == m.examinedImage[b.device];
    }
    int result = 0;
    for (;;) {
        m.waitPass();
        // Cleared in each pass, so a mark survives only when examine sets it and the browser ends
        // in the same pass.
        if (b.mark) m.examineMark[b.device] = 0;
        // Load State drops the marks of all devices, so a drive or tape browser opened afterwards
        // begins at its list and not at a directory page.
        if (b.id == MenuPageId::LoadState)
            for (int d = 1; d <= 11; d++) m.examineMark[d] = 0;
        int code = -1, character = -1;
        if (examineAgain) {
            code = F1;  // back to the directory page the browser was left from
            character = 0;
            examineAgain = 0;
        } else {
            m.links.nextKeyEvent(code, character);
        }
        int moved = m.navigateList(code);
        if (code == Esc || m.links.quitRequested()) {
            result = m.links.shiftHeld() ? 1 : 0;
            break;
        }
        // F9 opens the status page of the browser's own device and is then spent, so no row action
        // follows. Setting moved brings the list back onto the screen.
        if (code == F9 && !m.links.altHeld()) {
            if (b.id == MenuPageId::DriveBrowser) {
                m.runDriveStatusPage();
                moved = 1;
            } else if (b.id == MenuPageId::TapeBrowser) {
                if (m.runTapeStatusPage()) {
                    result = 1;
                    break;
                }
                moved = 1;
            }
            code = -1;
        }
        // With Alt held, a drive number opens the status page only for this browser's own drive,
        // and 1 only in the tape browser. The other device numbers do nothing and are not passed
        // to executeHotkey. Every Alt key is spent here, so none reaches the row actions.
        if (m.links.altHeld() && code >= 0 && !(code & Release)) {
            const int drive = driveNumber(code);
            if (drive || code == Key1) {
                if (drive && drive == b.device) {
                    m.runDriveStatusPage();
                    moved = 1;
                } else if (code == Key1 && b.id == MenuPageId::TapeBrowser) {
                    m.runTapeStatusPage();
                    moved = 1;
                }
            } else if (m.links.executeHotkey(code, character)) {
                moved = 1;
            }
            code = character = -1;  // spent
        }
        BrowserKeys keys;
        keys.enter = isEnter(code);
        keys.right = isRight(code);
        keys.function = functionNumber(code);
        // Ctrl with a letter or digit is the jump below, so no action may see that character as
        // its own letter.
        keys.character = m.links.ctrlHeld() || m.links.altHeld() ? 0 : std::max(0, character);
        if (m.links.ctrlHeld() && ((character >= '0' && character <= '9') || (character >= 'A' && character <= 'Z'))) {
            const char key[2] = {char(character), 0};
            int found = -1, volume = -1;
            for (int i = 0; i < m.folderList.count() && found < 0; i++) {
                const FolderEntry* row = m.folderList.at(i);
                // As in readFolder, a result of 0 or more means the first name does not sort after
                // the second. This finds the first file at or after the typed character: with
                // ALPHA and NOVA listed, Ctrl+M selects NOVA.
                if (row->kind == 2 && MenuHandler::compareNames(String(key), row->name) >= 0) found = i;
                if (row->kind == 0 && volume < 0) volume = i;
            }
            // No file sorts that late: go to the first volume instead, and stay put if there is
            // none.
            if (found < 0) found = volume;
            if (found >= 0) {
                selectRow(m, found);
                moved = 1;
            }
        }
        if (moved) {
            // Must come before painting, which takes title and hints from the header.
            readHeader(m, b.folder, selectedEntry(m));
            paintBrowser(m, b);
        }
        // Left goes up one folder from any row and selects the folder just left. At a root the
        // folder stays the same and is simply read again.
        if (isLeft(code)) {
            b.selectLeft = parentFolder(b.folder, b.folderLeft);
            rereadFolder(m, b);
            paintBrowser(m, b);
            continue;
        }
        const FolderEntry* row = selectedEntry(m);
        if (!row || !(keys.any() || keys.character)) continue;
        int ended = Stay;
        // Volumes, ".." and folders only change b.folder; the list follows with the re-read
        // further down. The "." row goes to the browser's own action instead.
        if (row->kind == 0 || (row->kind == 1 && !isDot(*row))) {
            if (keys.any()) {
                if (row->kind == 0) {
                    b.folder = row->name;
                } else if (isDotDot(*row)) {
                    // parentFolder has to stand first in the condition because it also changes the
                    // folder. The tape browser goes up as well, but starts at the top of the list.
                    b.selectLeft = parentFolder(b.folder, b.folderLeft) && b.id != MenuPageId::TapeBrowser;
                } else {
                    // The added "/" keeps the rule that a folder ends in one; parentFolder and the
                    // joined file paths depend on it.
                    b.folder = b.folder + row->name + String("/");
                }
                b.reread = 1;
            }
        } else {
            const FolderEntry copy = *row;  // the action may re-read the list
            ended = b.act(m, b, copy, keys);
        }
        // Done even when the browser is about to end, so the list stored in the cache already
        // contains a disk image just created.
        if (b.reread) {
            b.reread = 0;
            rereadFolder(m, b);
        }
        if (ended == Stay) paintBrowser(m, b);
        if (ended != Stay) {
            result = ended;
            break;
        }
    }
    *b.folderField = b.folder;
    *b.cache = m.folderList;
    *b.cacheFolder = b.folder;
    *b.cacheSelected = m.selectedRow;
    *b.cacheFirst = m.firstRow;
    // Has to follow the stores above: it puts the caller's selection and scroll position back over
    // the browser's own.
    m.restoreListState(parent);
    if (result == 0) m.blankScreen();
    return result;
}

// --- the drive browser ---

void driveHints(const FolderEntry& row, const char* h[4], int& letters) {
    const FileType t = typeOf(row);
    // These texts have to agree with the keys read in actDrive. On the "." row no letters are
    // marked, since only function keys work there.
    if (isDot(row)) {
        h[0] = "F1=Create New D64", h[1] = "F2=Create New G41", h[2] = "F3=Start Multiplay";
    } else if (t == FileType::D64 || t == FileType::G64) {
        h[0] = "F1=Examine", h[1] = "F2=Boot (Fast)", h[2] = "F3=Boot (Normal)", h[3] = "F4=Select Disk";
        // One bit for each hint: 15 marks the letters of all four, 3 those of the first two.
        letters = 15;
    } else if (t == FileType::T64) {
        h[0] = "F1=Examine", h[1] = "F2=Select Disk", letters = 3;
    } else if (isProgram(t)) {
        h[0] = "F1=Run (Fast)", h[1] = "F2=Select Disk", letters = 3;
    }
}

// Examines an image on its directory page: 1 leaves the menu, 0 (the page
// was left with Esc) ends the browser, Stay comes back to the list.
int examine(MenuHandler& m, Browser& b, const FolderEntry& row, int tapePage) {
    m.links.text(MenuText::LoadPath) = b.folder;
    // Mark and name are set before the page runs and stay set for results 1 and 2. The next run of
    // this device's browser finds them and opens the same image again.
    m.examineMark[b.device] = b.mark;
    m.examinedImage[b.device] = row.name;
    const int r = tapePage ? m.runTapeImagePage(b.folder, row.name) : m.runDiskImagePage(b.folder, row.name);
    if (r == 1) return 1;
    if (r == 2) return 0;
    // Any other result returns to the list, and without a mark the browser will not jump back to
    // the image later.
    m.examineMark[b.device] = 0;
    b.reread = 0;
    return Stay;
}

int createDisk(MenuHandler& m, Browser& b, int g41) {
    // Set first, so the list is read again however this ends, including when the user declines.
    b.reread = 1;
    // Asked before a name is chosen or a file is written, so a refusal leaves no new image behind.
    if (!m.mayReplaceDisk(b.device)) return Stay;
    String name;
    if (!m.askNewFileName(b.folder, g41 ? "vrn%d.g41" : "vrn%d.d64", name)) return Stay;
    const String path = b.folder + name;
    if (!m.createBlankDisk(path, g41)) return Stay;
    m.links.images().attachDiskImage(path, b.device);
    m.lastDevFileName[b.device] = name;
    return 1;
}

int actDrive(MenuHandler& m, Browser& b, const FolderEntry& row, const BrowserKeys& k) {
    ImageHandler& images = m.links.images();
    const int d = b.device;
    const String path = b.folder + row.name;
    if (isDot(row)) {
        if (k.function == 1) return createDisk(m, b, 0);
        if (k.function == 2) return createDisk(m, b, 1);
        if (k.function == 3) {
            m.startMultiPlay(d, b.folder, String(), 0);
            return 1;
        }
        // Enter, Right and the function keys not used above read the folder again.
        if (k.any()) b.reread = 1;
        return Stay;
    }
    const FileType t = typeOf(row);
    if (t == FileType::D64 || t == FileType::G64) {
        if (k.open('E')) return examine(m, b, row, 0);
        // 1 boots fast, 2 boots normally and 0 leaves only F4 or S, which attaches the disk
        // without starting it.
        const int boot = k.key(2, 'B') ? 1 : k.key(3, 'N') ? 2 : 0;
        if (!boot && !k.key(4, 'S')) return Stay;
        m.links.text(MenuText::LoadPath) = b.folder;
        // A refusal keeps the disk now in the drive and returns to the list; LoadPath has already
        // been set by then.
        if (!m.mayReplaceDisk(d)) return Stay;
        images.attachDiskImage(path, d);
        m.lastDevFileName[d] = row.name;
        if (boot) images.autostartDisk(path, d, boot == 1, 1);
        else if (images.emulMode[d] != 0) images.attachForFastLoad(path, 0, d);
        return 1;
    }
    if (t == FileType::T64) {
        if (k.open('E')) return examine(m, b, row, 1);
        if (!k.key(2, 'S')) return Stay;
        m.links.text(MenuText::LoadPath) = b.folder;
        images.attachForFastLoad(path, 0, d);
        return 1;
    }
    if (isProgram(t)) {
        // F1, Enter, Right or R starts the program, F2 or S only makes it ready to load. In both
        // cases the folder is attached to the drive as its host directory.
        const int run = k.open('R');
        if (!run && !k.key(2, 'S')) return Stay;
        m.links.text(MenuText::LoadPath) = b.folder;
        if (run) images.autostartProgram(path, 0, d, 1, 1);
        else images.attachForFastLoad(path, 0, d);
        images.attachHostDirectory(b.folder, d);
        return 1;
    }
    return Stay;
}

// --- the tape browser ---

void tapeHints(const FolderEntry& row, const char* h[4], int& letters) {
    const FileType t = typeOf(row);
    if (isDot(row)) {
        h[2] = "F3=Start Multiplay";
    } else if (t == FileType::D64 || t == FileType::T64) {
        h[0] = "F1=Examine", letters = 1;
    } else if (t == FileType::Tap) {
        // F3 gets no marked letter: actTape takes Start Multiplay from the function key alone.
        h[0] = "F1=Run", h[1] = "F2=Select Tape", h[2] = "F3=Start Multiplay", letters = 3;
    } else if (isProgram(t)) {
        h[0] = "F1=Run", h[1] = "F2=Select (Fast)", h[2] = "F3=Select (Turbo)", h[3] = "F4=Start Multiplay";
        letters = 7;
    }
}

int actTape(MenuHandler& m, Browser& b, const FolderEntry& row, const BrowserKeys& k) {
    ImageHandler& images = m.links.images();
    C64& machine = m.links.machine();
    const String path = b.folder + row.name;
    const FileType t = typeOf(row);
    // Shared by the "." row, which passes an empty file name, and by tape and program files. The 1
    // it returns closes the menu.
    auto multiPlay = [&](const String& file) {
        m.links.text(MenuText::LoadPath) = b.folder;
        m.startMultiPlay(1, b.folder, file, 0);
        return 1;
    };
    if (isDot(row)) {
        if (k.function == 3) return multiPlay(String());
        if (k.any()) b.reread = 1;
        return Stay;
    }
    if (t == FileType::D64) return k.open('E') ? examine(m, b, row, 0) : Stay;
    // The last argument of examine picks the directory page: the tape image page for a T64, the
    // disk image page for a D64.
    if (t == FileType::T64) return k.open('E') ? examine(m, b, row, 1) : Stay;
    if (t == FileType::Tap) {
        if (k.function == 3) return multiPlay(row.name);
        const int run = k.open('R');
        if (!run && !k.key(2, 'S')) return Stay;
        m.links.text(MenuText::LoadPath) = b.folder;
        if (run) {
            images.autostartProgram(path, 0, 1, 0, 1);
        } else {
            // Written before the attempt, so a failure replaces it with the reason.
            m.links.setStatusText((String("Attached tape image: ") + path).c_str());
            // The pulse data as far as the file holds it, never the header's word alone.
            String problem;
            if (!insertTapFile(machine.c2n, path, &problem)) {
                // The menu closes on a failure too, but lastDevFileName keeps its former name.
                m.links.setStatusText((String("Tape image NOT attached: ") + path + String(": ") + problem).c_str());
                return 1;
            }
        }
        m.lastDevFileName[1] = row.name;
        return 1;
    }
    if (isProgram(t)) {
        if (k.function == 4) return multiPlay(row.name);
        // Run wins over select and select over turbo. The three differ in how the program gets in:
        // started at once, prepared for fast loading on device 1, or turned into a tape for the
        // recorder by programToTape.
        const int run = k.open('R'), select = k.key(2, 'S'), turbo = k.key(3, 'T');
        if (!run && !select && !turbo) return Stay;
        m.links.text(MenuText::LoadPath) = b.folder;
        if (run) images.autostartProgram(path, 0, 1, 1, 1);
        else if (select) images.attachForFastLoad(path, 0, 1);
        else programToTape(machine.c2n, path, 0);
        return 1;
    }
    return Stay;
}

// --- Insert Cartridge and Load State ---

void cartridgeHints(const FolderEntry& row, const char* h[4], int&) {
    if (isDot(row)) h[2] = "F3=Start Multiplay";
    else if (typeOf(row) == FileType::Crt) h[0] = "F1=Run", h[1] = "F2=Insert";
}

int actCartridge(MenuHandler& m, Browser& b, const FolderEntry& row, const BrowserKeys& k) {
    ImageHandler& images = m.links.images();
    C64& machine = m.links.machine();
    if (isDot(row)) {
        if (k.function == 3) {
            m.startMultiPlay(0, b.folder, String(), 0);
            return 1;
        }
        if (k.any()) b.reread = 1;
        return Stay;
    }
    if (typeOf(row) != FileType::Crt) return Stay;
    const int run = k.open('R'), insert = k.key(2, 'I');
    if (!run && !insert) return Stay;
    const String path = b.folder + row.name;
    Cartridge::remove(machine);
    // Emptying the path also makes the test after attachCartridge work: if the same file was
    // inserted before, its old path would otherwise pass for a success.
    images.cartridgePath = String();  // the removed cartridge is no longer written back
    images.cartridgeName = String();
    images.attachCartridge(path);
    if (!(images.cartridgePath == path)) return Stay;  // not a cartridge: the status bar said why
    // The configuration is changed only after the cartridge has been accepted. A file that is
    // refused leaves these settings alone, though the former cartridge has been removed by then.
    m.links.text(MenuText::CartPath) = b.folder;
    m.links.text(MenuText::CartLoad) = path;
    m.links.setting(MenuSetting::CartEnable) = 1;
    // Insert goes back to the page before without a reset; Run resets the machine and closes the
    // menu.
    if (!run) return 0;
    machine.softReset();
    images.resetTraps();
    return 1;
}

void stateHints(const FolderEntry& row, const char* h[4], int&) {
    if (typeOf(row) == FileType::State) h[0] = "F1=Load";
}

int actLoadState(MenuHandler& m, Browser& b, const FolderEntry& row, const BrowserKeys& k) {
    if (isDot(row)) {
        if (k.any()) b.reread = 1;
        return Stay;
    }
    // F1, Enter, Right or L loads the state; afterwards the folder is kept as StatePath and the
    // menu closes.
    if (typeOf(row) != FileType::State || !k.open('L')) return Stay;
    m.loadStateFile(b.folder + row.name);
    m.links.text(MenuText::StatePath) = b.folder;
    return 1;
}

// Indexed by device number minus 8.
const char* const driveTitles[] = {"1541 Device 8", "1541 Device 9", "1541 Device 10", "1541 Device 11"};

}  // namespace

int MenuHandler::readFolder(const String& folder) {
    // Fills folderList with folders, then files of a known type, then the volumes, then ".", and
    // returns the number of rows. If the folder cannot be opened only the volumes are listed,
    // which still gives the user somewhere to go.
    folderList.clear();
    HostDirectory* listing = openHostDirectory(folder.c_str());
    if (listing) {
        int folders = 0;
        while (HostDirectoryEntry* entry = readHostDirectory(listing)) {
            const String name(entry->name);
            // The host's own "." is dropped because one is added as the last row below.
            if (name == String(".")) continue;
            auto* row = new FolderEntry;
            row->name = name;
            row->kind = entry->isDirectory ? 1 : 2;
            // The type is judged from the name here; the header is read later, when the row is
            // selected.
            if (row->kind == 2 && getFileType(name) == FileType::Other) {
                delete row;
                continue;
            }
            // Folders first, then files, each in name order (equal names keep
            // their arrival order).
            const int from = row->kind == 1 ? 0 : folders, to = row->kind == 1 ? folders : folderList.count();
            // folders is where the files begin. With 2 folders in the list, a new folder is placed
            // somewhere in 0 to 2 and a file at 2 or later.
            int at = from;
            while (at < to && compareNames(folderList.at(at)->name, name) >= 0) at++;
            // The list holds the row once insertAt succeeds; a row it does not take is deleted
            // here.
            if (!folderList.insertAt(row, at)) {
                delete row;
                continue;
            }
            // Counted only after the insertion has worked, or the border between folders and files
            // would be wrong for the rows that follow.
            if (row->kind == 1) folders++;
        }
    }
    // The volumes come as zero-terminated strings one after the other, closed by an empty one; the
    // step skips a name and its zero.
    for (const char* root = listHostDrives(); root && *root; root += std::strlen(root) + 1) {
        auto* row = new FolderEntry;
        row->name = String(root);
        row->kind = 0;
        if (!folderList.add(row)) delete row;
    }
    if (listing) {
        auto* dot = new FolderEntry;
        dot->name = String(".");
        dot->kind = 1;
        if (!folderList.add(dot)) delete dot;
        closeHostDirectory(listing);
    }
    return folderList.count();
}

// Network play asks about a changed disk itself before it attaches one.
void MenuHandler::startMultiPlay(int device, const String& folder, const String& file, int index) {
    links.startMultiPlay(device, folder, file, index);
}

int MenuHandler::runDriveBrowser() {
    // Any device outside 8 to 11 falls back to 11, which keeps the title index within 0 to 3.
    const int device = currentDevice >= 8 && currentDevice <= 11 ? currentDevice : 11;
    // programFolder is shared with the tape browser, so a folder chosen in one is where the other
    // starts. List and cursor position are kept for each device.
    Browser b{MenuPageId::DriveBrowser, driveTitles[device - 8], device, 1, &programFolder,
              &deviceFolderLists[device], &deviceListFolder[device], &deviceSelected[device],
              &deviceFirstRow[device], actDrive, driveHints, String(), 0, 0, String()};
    return runBrowser(*this, b);
}

int MenuHandler::runTapeBrowser() {
    currentDevice = 1;
    Browser b{MenuPageId::TapeBrowser, "Tape Device 1", 1, 2, &programFolder, &deviceFolderLists[1],
              &deviceListFolder[1], &deviceSelected[1], &deviceFirstRow[1], actTape, tapeHints, String(), 0, 0, String()};
    return runBrowser(*this, b);
}

int MenuHandler::runCartridgeBrowser() {
    // Device 0 and mark 0 switch off the return to an examined image, which only the drive and
    // tape browsers use.
    Browser b{MenuPageId::InsertCartridge, "Insert Cartridge", 0, 0, &cartridgeFolder, &cartridgeFolderList,
              &cartridgeListFolder, &cartridgeSelected, &cartridgeFirstRow, actCartridge, cartridgeHints, String(), 0, 0, String()};
    return runBrowser(*this, b);
}

int MenuHandler::runLoadStateBrowser() {
    // Has its own folder, list and position, so loading a state does not disturb where the other
    // browsers stood.
    Browser b{MenuPageId::LoadState, "Load State", 0, 0, &stateFolder, &stateFolderList, &stateListFolder,
              &stateSelected, &stateFirstRow, actLoadState, stateHints, String(), 0, 0, String()};
    return runBrowser(*this, b);
}
