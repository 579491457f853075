// The directory pages of a disk image (D64, G64/G41) and of a tape archive
// (T64) as the C64 lists them, starting or attaching single files; and the
// swap to the next or previous disk image of the attached one's folder.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "machine/c64.h"
#include "media/tape/turbo_stream.h"
#include "menu/menu_handler.h"

namespace {

// The list fills rows 3 to 20, which keeps it clear of the key hints on row 23.
constexpr int dirColumn = 5, dirTop = 3, dirRows = 18;
// What actDisk and actTape return when the page goes on. Another value ends the loop in
// runDirectoryPage and becomes its result.
constexpr int Stay = MenuPage::KeepOpen;
// Indexed by the low four bits of the type byte, so all sixteen values need an entry, and each has
// three characters because diskEntryLine copies exactly three.
const char* const cbmTypeNames[16] = {"DEL", "SEQ", "PRG", "USR", "REL", "?  ", "?  ", "?  ",
                                      "?  ", "?  ", "?  ", "?  ", "?  ", "?  ", "?  ", "?  "};

// A zero byte ends a String: show it as a blank.
char visible(uint8_t byte) { return byte ? char(byte) : ' '; }

// "0 " + the 24-byte title + two blanks.
String diskHeaderLine(const ImageHeader& header) {
    char line[29];
    line[0] = '0';
    line[1] = ' ';
    for (int i = 0; i < 24; i++) line[2 + i] = visible(header.title[i]);
    line[26] = line[27] = ' ';
    line[28] = 0;
    return String(line);
}

// Blocks, the quoted name, the open and locked marks and the type: 28 columns.
String diskEntryLine(const DirEntryRecord& e) {
    char line[29];
    std::memset(line, ' ', 28);
    line[28] = 0;
    char blocks[16];
    std::snprintf(blocks, sizeof blocks, "%d", e.blocks);
    // At most five digits are copied, so the quote at column 5 keeps its place, and no terminator
    // is copied, so the blanks behind the number stay: 12 blocks give "12" and three blanks.
    std::memcpy(line, blocks, std::min<size_t>(5, std::strlen(blocks)));
    line[5] = '"';
    int closed = 0;
    for (int i = 0; i < 16; i++) {
        const uint8_t byte = e.name[i];
        // The first 0xA0 ends the name and becomes the closing quote. A name of four letters fills
        // columns 6 to 9, the quote goes to 10, and the remaining 0xA0 bytes lose their high bit
        // below and show as blanks (0x20).
        if (!closed && byte == 0xA0) {
            line[6 + i] = '"';
            closed = 1;
        } else {
            line[6 + i] = closed ? visible(byte & 0x7F) : visible(byte);
        }
    }
    // A name of all 16 characters has no padding to turn into a quote, so the quote goes behind
    // it.
    if (!closed) line[22] = '"';
    // Bit 7 set means properly closed, bit 6 means locked: 0x82 shows "PRG", 0x02 shows "*PRG" and
    // 0xC2 shows "PRG<".
    if (!(e.cbmFileType & 0x80)) line[23] = '*';
    std::memcpy(line + 24, cbmTypeNames[e.cbmFileType & 15], 3);
    if (e.cbmFileType & 0x40) line[27] = '<';
    return String(line);
}

String tapeHeaderLine(const ImageHeader& header) {
    char line[25];
    for (int i = 0; i < 24; i++) line[i] = visible(header.title[i]);
    line[24] = 0;
    return String(line);
}

String tapeEntryLine(const DirEntryRecord& e) {
    char line[40];
    for (int i = 0; i < 16; i++) line[i] = visible(e.name[i]);
    // The mask limits each address to five hex digits, one more than the usual four, so an end
    // address of 0x10000 still shows in full. The longest text is 16 + 12 characters and the
    // terminator, within the 40 bytes.
    std::snprintf(line + 16, sizeof line - 16, " %.4X %.4X", unsigned(e.startAddress) & 0xFFFFF,
                  unsigned(e.endAddress) & 0xFFFFF);
    return String(line);
}

// What painting and the key actions share while one page runs. The path is folder and name joined
// without a separator, so the folder has to bring its own.
struct DirectoryPage {
    int tape;  // the T64 page
    String folder, name, path;
    // Borrowed from the MenuHandler, which keeps one list for disks and one for tapes; the page
    // refills it on opening.
    DirectoryLineList* lines;
};

// Draws the whole page anew from firstRow and selectedRow. Row 0 of the list is the header, marked
// by kind -1, so file entries start at row 1.
void paintDirectory(MenuHandler& m, DirectoryPage& p) {
    const int device = m.currentDevice;
    m.paintPageFrame(nullptr, 0, 0);
    for (int i = 0; i < dirRows; i++) {
        const int e = m.firstRow + i;
        if (e >= p.lines->count()) break;
        const DirectoryLine* line = p.lines->at(e);
        if (line->kind == -1) m.printOnRow(line->text.c_str(), dirColumn, dirTop + i);
        else m.printPetsciiOnRow(line->text.c_str(), dirColumn, dirTop + i);
        if (e == m.selectedRow) m.reverseText(dirColumn, dirTop + i, line->text.length());
    }
    const int header = m.selectedRow == 0;
    // Kind 2 is PRG. The tape page gives this kind to all its entries.
    const int program = !header && m.selectedRow < p.lines->count() && p.lines->at(m.selectedRow)->kind == 2;
    // Devices 8 to 11 are disk drives; the page treats another device as the tape side, where
    // files can be run or selected but no disk inserted.
    const int drive = device >= 8 && device <= 11;
    if (!p.tape) {
        if (drive && header) m.paintHints(23, "F1=Select Disk", "F2=Boot (Fast)", "F3=Boot (Normal)", "", 7);
        else if (drive && program)
            m.paintHints(23, "F1=Run (Fast)", "F2=Run (Normal)", "F3=Select Disk", "F4=Start Multiplay", 7);
        else if (drive) m.paintHints(23, "", "", "F3=Select Disk", "", 4);
        else if (program)
            m.paintHints(23, "F1=Run", "F2=Select (Fast)", "F3=Select (Turbo)", "F4=Start Multiplay", 7);
    } else {
        if (drive && header) m.paintHints(23, "F1=Select Disk", "F2=Boot (Fast)", "", "", 3);
        else if (drive) m.paintHints(23, "F1=Run (Fast)", "F2=Select Disk", "F3=Start Multiplay", "", 3);
        else if (!header)
            m.paintHints(23, "F1=Run", "F2=Select (Fast)", "F3=Select (Turbo)", "F4=Start Multiplay", 7);
    }
    m.textScreen->renderAll();
    m.textScreen->present();
}

// Inserts the page's disk into the drive (after the changed-disk question):
// 0 when the old disk must stay.
int insertDisk(MenuHandler& m, DirectoryPage& p, int device) {
    // A refusal leaves drive and remembered name as they were, and the caller keeps the page open.
    if (!m.mayReplaceDisk(device)) return 0;
    m.links.images().attachDiskImage(p.path, device);
    m.lastDevFileName[device] = p.name;
    return 1;
}

// The keys: function 1-4 with Enter and Right as F1, and the letter.
struct DirectoryKeys {
    int function, character;
    // The test for a letter comes first because character is 0 when nothing usable was typed; a
    // key without a letter would otherwise match it.
    int key(int number, int letter) const { return function == number || (letter && character == letter); }
};

// Row 0 is the header, so the file index is one less than the selected row: row 3 is file 2.
int actDisk(MenuHandler& m, DirectoryPage& p, const DirectoryLine& line, const DirectoryKeys& k) {
    ImageHandler& images = m.links.images();
    const int device = m.currentDevice, index = m.selectedRow - 1;
    const int header = line.kind == -1, program = line.kind == 2;
    if (device >= 8 && device <= 11) {
        // Handled before insertDisk, so this way neither asks the changed-disk question nor
        // attaches the image here.
        if (!header && k.function == 4) {
            m.startMultiPlay(device, p.folder, p.name, index);
            return 1;
        }
        int boot = 0, run = 0, select = 0;
        if (header) {
            // Boot and run hold 1 for fast and 2 for normal; the calls below turn that into their
            // fast argument by comparing with 1.
            select = k.key(1, 'S'), boot = k.key(2, 'B') ? 1 : k.key(3, 'N') ? 2 : 0;
        } else {
            // A file that is no program leaves run at 0, so F1 and F2 do nothing on it, while F3
            // can still select the disk.
            run = program && k.key(1, 'R') ? 1 : program && k.key(2, 'N') ? 2 : 0;
            select = k.key(3, 'S');
        }
        // Keys without a meaning leave before insertDisk, or a stray letter would bring up the
        // changed-disk question.
        if (!boot && !run && !select) return Stay;
        if (!insertDisk(m, p, device)) return Stay;
        if (boot) images.autostartDisk(p.path, device, boot == 1, 1);
        else if (run) images.autostartProgram(p.path, index, device, run == 1, 1);
        else if (images.emulMode[device] != 0) images.attachForFastLoad(p.path, header ? 0 : index, device);
        return 1;
    }
    // Outside the drives there is no disk to select or boot, so the header has no action and files
    // are started as device 1.
    if (header) return Stay;
    if (k.function == 4) {
        m.startMultiPlay(1, p.folder, p.name, index);
        return 1;
    }
    if (!program) return Stay;
    // The letters move with the hints: S goes with F2 here, but with F3 on a drive.
    if (k.key(1, 'R')) images.autostartProgram(p.path, index, 1, 1, 1);
    else if (k.key(2, 'S')) images.attachForFastLoad(p.path, index, 1);
    else if (k.key(3, 'T')) programToTape(m.links.machine().c2n, p.path, index);
    else return Stay;
    return 1;
}

// The tape counterpart of actDisk. It never calls insertDisk, so the drive's disk stays and no
// question is asked, and it needs no program test because all entries here have kind 2.
int actTape(MenuHandler& m, DirectoryPage& p, const DirectoryLine& line, const DirectoryKeys& k) {
    ImageHandler& images = m.links.images();
    const int device = m.currentDevice, index = m.selectedRow - 1;
    const int header = line.kind == -1;
    if (device >= 8 && device <= 11) {
        if (header) {
            if (k.key(1, 'S')) images.attachForFastLoad(p.path, 0, device);
            else if (k.key(2, 'B')) images.autostartDisk(p.path, device, 1, 1);
            else return Stay;
            return 1;
        }
        if (k.key(1, 'R')) images.autostartProgram(p.path, index, device, 1, 1);
        else if (k.key(2, 'S')) images.attachForFastLoad(p.path, index, device);
        else if (k.function == 3) m.startMultiPlay(device, p.folder, p.name, index);
        else return Stay;
        return 1;
    }
    if (header) return Stay;
    if (k.key(1, 'R')) images.autostartProgram(p.path, index, 1, 1, 1);
    else if (k.key(2, 'S')) images.attachForFastLoad(p.path, index, 1);
    else if (k.key(3, 'T')) programToTape(m.links.machine().c2n, p.path, index);
    else if (k.function == 4) m.startMultiPlay(1, p.folder, p.name, index);
    else return Stay;
    return 1;
}

// Results: 0 back to the browser, 1 close the menu, 2 leave the browser too.
int runDirectoryPage(MenuHandler& m, int tape, const String& folder, const String& name) {
    using namespace MenuKey;
    // Indexes the per-device arrays below, so it must lie between 0 and deviceCount - 1.
    const int device = std::clamp(m.currentDevice, 0, MenuHandler::deviceCount - 1);
    m.resetKeyRepeat();
    // The page overwrites the browser's row count, selection and first row, so each way out has to
    // restore this state.
    const ParentListState parent = m.saveListState();
    m.blankScreen();
    DirectoryPage p{tape, folder, name, folder + name, tape ? &m.tapeImageLines : &m.diskImageLines};
    String& lastPath = tape ? m.tapeImagePath[device] : m.diskImagePath[device];
    int& savedSelected = tape ? m.tapeImageSelected[device] : m.diskImageSelected[device];
    int& savedFirst = tape ? m.tapeImageFirstRow[device] : m.diskImageFirstRow[device];
    // Must be compared before lastPath is overwritten: reopening the same image returns to its old
    // row, another image starts at the header.
    const int samePath = lastPath == p.path;
    lastPath = p.path;
    m.pageTitle = name;
    ImageHandler& images = m.links.images();
    p.lines->clear();
    ImageHeader header;
    images.readImageHeader(p.path, &header);
    // A disk image of unknown type goes straight back to the browser, with its list state
    // restored. The tape page has no such check.
    if (!tape && header.fileType == FileType::Other) {
        m.restoreListState(parent);
        m.blankScreen();
        return 0;
    }
    auto* top = new DirectoryLine;
    top->text = tape ? tapeHeaderLine(header) : diskHeaderLine(header);
    // The list owns a line once add succeeds; otherwise it is still ours to delete.
    if (!p.lines->add(top)) delete top;
    for (int i = 0; i < header.fileCount; i++) {
        auto* line = new DirectoryLine;
        images.readImageEntry(p.path, i, &line->entry);
        // The low four bits drop the closed and locked marks, so 0x82 and 0xC2 both give 2. The
        // result is never -1, which stays unique to the header.
        line->kind = tape ? 2 : line->entry.cbmFileType & 15;
        line->text = tape ? tapeEntryLine(line->entry) : diskEntryLine(line->entry);
        if (!p.lines->add(line)) delete line;
    }
    m.rowCount = p.lines->count();
    m.visibleRows = dirRows;
    // The saved row may lie beyond a list that has become shorter: row 12 in a list of 9 rows
    // becomes 8. The inner max keeps the upper bound from falling below 0 when the list is empty.
    m.selectedRow = samePath ? std::clamp(savedSelected, 0, std::max(0, m.rowCount - 1)) : 0;
    m.firstRow = samePath ? std::clamp(savedFirst, 0, std::max(0, m.rowCount - 1)) : 0;
    paintDirectory(m, p);
    int result = 0;
    for (;;) {
        m.waitPass();
        int code = -1, character = -1;
        m.links.nextKeyEvent(code, character);
        const int moved = m.navigateList(code);
        if (code == Esc || m.links.quitRequested()) {
            // Esc alone leaves the browser too; with Shift held it closes the whole menu.
            result = m.links.shiftHeld() ? 1 : 2;
            break;
        }
        int repaint = moved;
        if (!tape && code == F9 && !m.links.altHeld()) {
            if (device == 1) m.runTapeStatusPage();
            else m.runDriveStatusPage();
            repaint = 1;
            // The key is used up, so that the tests further down do not see it again.
            code = -1;
        }
        if (m.links.altHeld() && code >= 0 && !(code & Release)) {
            const int drive = driveNumber(code);
            // Alt with a drive number or 1 never reaches the hotkeys; only the number of this
            // page's own drive does something, and only for a disk image.
            if (drive || code == Key1) {
                if (!tape && drive && drive == device) {
                    m.runDriveStatusPage();
                    repaint = 1;
                }
            } else if (m.links.executeHotkey(code, character)) {
                repaint = 1;
            }
            // Cleared even when no hotkey matched, or Alt+S would go on to select the disk.
            code = character = -1;
        }
        if (repaint) paintDirectory(m, p);
        if (isLeft(code)) {
            result = 0;
            break;
        }
        // On the disk page a key that moved the bar ends its pass here and cannot start an action
        // as well.
        if (!tape && moved) continue;
        // Enter and Right count as F1. A missing character (-1) and one typed with Ctrl both
        // become 0, which matches no letter.
        DirectoryKeys keys{isEnter(code) || isRight(code) ? 1 : functionNumber(code),
                           m.links.ctrlHeld() ? 0 : std::max(0, character)};
        if (!keys.function && !keys.character) continue;
        if (m.selectedRow < 0 || m.selectedRow >= p.lines->count()) continue;
        const DirectoryLine line = *p.lines->at(m.selectedRow);
        const int ended = tape ? actTape(m, p, line, keys) : actDisk(m, p, line, keys);
        if (ended != Stay) {
            result = ended;
            break;
        }
        paintDirectory(m, p);
    }
    // Must be saved before restoreListState puts the browser's own rows back into these fields.
    savedSelected = m.selectedRow;
    savedFirst = m.firstRow;
    m.restoreListState(parent);
    if (result == 0) m.blankScreen();
    return result;
}

// The disk image after (step 1) or before (-1) the attached one in its own
// folder's browser order; never wraps.
int swapDisk(MenuHandler& m, int device, int step) {
    if (device < 8 || device > 11) return 0;
    C64& machine = m.links.machine();
    // Drives count from 0 here: with two drives, device 10 gives 2 and is refused.
    if (device - 8 >= machine.getDriveCount()) return 0;
    ImageHandler& images = m.links.images();
    const String attached = images.lastD64Name[device];
    if (!attached.length()) return 0;
    String folder, file;
    MenuHandler::splitPath(attached, folder, file);
    // The list of the image's own folder: the browser's cache only when it
    // lists that folder.
    FolderEntryList& cache = m.deviceFolderLists[device];
    const int cached = cache.count() && m.deviceListFolder[device] == folder;
    FolderEntryList list;
    if (cached) {
        list = cache;
    } else {
        // readFolder works on the handler's folderList, which the browser may be showing, so that
        // list is set aside and put back afterwards.
        FolderEntryList shown = m.folderList;
        m.readFolder(folder);
        list = m.folderList;
        m.folderList = shown;
    }
    int at = -1;
    // An exact match is tried over the whole list first; only then does compareNames decide, so a
    // name it merely treats as equal cannot win over the exact one.
    for (int i = 0; i < list.count() && at < 0; i++)
        if (list.at(i)->kind == 2 && list.at(i)->name == file) at = i;
    for (int i = 0; i < list.count() && at < 0; i++)
        if (list.at(i)->kind == 2 && MenuHandler::compareNames(list.at(i)->name, file) == 0) at = i;
    if (at < 0) return 0;
    // Walks from the attached image in the direction of step, over folders and other files, and
    // falls through to the final 0 at either end of the list.
    for (int i = at + step; i >= 0 && i < list.count(); i += step) {
        FolderEntry* row = list.at(i);
        if (row->kind != 2) continue;
        // A negative type means the header has not been read yet. It is read only for rows the
        // walk reaches, which spares opening every image in the folder.
        if (row->imageType < 0) {
            images.readImageHeader(folder + row->name, &row->header);
            row->imageType = int(row->header.fileType);
        }
        if (row->imageType != int(FileType::D64) && row->imageType != int(FileType::G64)) continue;
        // The walk worked on a copy, so the cache is updated here, before the question below, and
        // keeps the headers even if the disk must stay.
        if (cached) cache = list;  // keep the headers read
        if (!m.mayReplaceDisk(device)) return 0;
        const String path = folder + row->name;
        images.attachDiskImage(path, device);
        m.lastDevFileName[device] = row->name;
        if (images.emulMode[device] != 0) images.attachForFastLoad(path, 0, device);
        return 1;
    }
    return 0;
}

}  // namespace

int MenuHandler::runDiskImagePage(const String& folder, const String& name) {
    return runDirectoryPage(*this, 0, folder, name);
}

int MenuHandler::runTapeImagePage(const String& folder, const String& name) {
    return runDirectoryPage(*this, 1, folder, name);
}

// Both return 1 when another image was attached, and 0 when there was none, the drive was not
// usable or the old disk had to stay.
int MenuHandler::insertNextDiskImage(int device) { return swapDisk(*this, device, 1); }
int MenuHandler::insertPreviousDiskImage(int device) { return swapDisk(*this, device, -1); }
