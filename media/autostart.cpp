// Autostart: reset the machine, wait 100 frames while the C64 starts up,
// type LOAD "name",device(,1) into the keyboard buffer ($0277-$0280, count
// in $C6) and, when asked, RUN; plus the per-frame work (the autostart's
// next step, the periodic disk write-back).
//
// Steps 0-99 wait; 100 types L O A D and the quote (and sets a D64's drive
// seeking the directory); 101 waits for the buffer to empty; 102 types the
// name one character per frame ('*' for a disk, nothing for the tape, and
// '*' in place of anything that cannot be typed inside quotes); 103 waits;
// 104 types the quote, comma, device (and ",1") and RETURN; 105 waits; 106
// inserts a TAP into the deck and types RUN.
#include "drive/c1541.h"
#include "machine/c64.h"
#include "media/image_handler.h"
#include "media/tape_and_cartridge.h"

namespace {

constexpr int lowestRunAddress = 0x0330;
constexpr int saveBackFrames = 50;
constexpr uint8_t keyReturn = 0x0D;

bool isDiskImage(FileType t) { return t == FileType::D64 || t == FileType::G64; }

// A byte that can stand inside the quotes of a typed LOAD: a printable
// character other than the quote itself.
bool typeableInQuotes(uint8_t c) { return c >= 0x20 && c <= 0x7E && c != '"'; }

// The $0330 rule needs a load address: a TAP entry has none.
bool loadsBelowSystemArea(const DirEntryRecord& entry) {
    return entry.fileType != FileType::Tap && entry.startAddress < lowestRunAddress;
}

}  // namespace

void ImageHandler::typeKey(uint8_t petscii) {
    uint8_t count = 0;
    machine.readRam(0xC6, 1, &count);
    if (count >= 10) return;
    machine.writeRam(0x0277 + count, 1, &petscii);
    count++;
    machine.writeRam(0xC6, 1, &count);
}

void ImageHandler::autostartProgram(const String& path, int index, int device, int fast, int autoRunFlag) {
    if (device != 1 && (device < 8 || device > 11)) return;
    machine.hardReset();
    installTrapList();
    rlFileName = path;
    rlFast = fast;
    rlIndex = index;
    rlDevice = device;
    readImageEntry(path, index, &autostartEntry);
    emulMode[device] = fast ? EmulationImage : EmulationOff;
    autoRun = autoRunFlag && !loadsBelowSystemArea(autostartEntry);
    emulPath[device] = path;
    emulIndex[device] = index;
    mode = 1;
    step = 0;
    nameCharacter = 0;
    FileType type = getFileType(path);
    if (type == FileType::T64 || type == FileType::Tap)
        setStatus((String("Attached tape image: ") + path).c_str());
}

void ImageHandler::autostartDisk(const String& path, int device, int fast, int autoRunFlag) {
    if (device < 8 || device > 11) return;
    machine.hardReset();
    installTrapList();
    rlFileName = path;
    rlIndex = 0;
    rlDevice = device;
    rlFast = fast;
    ImageHeader header;
    readImageHeader(path, &header);
    for (;;) {
        readImageEntry(path, rlIndex, &autostartEntry);
        if (!isDiskImage(autostartEntry.fileType) || (autostartEntry.cbmFileType & 0x1F) == 2 ||
            rlIndex + 1 >= header.fileCount)
            break;
        rlIndex++;
    }
    emulMode[device] = fast ? EmulationImage : EmulationOff;
    autoRun = autoRunFlag && !loadsBelowSystemArea(autostartEntry);
    emulPath[device] = path;
    emulIndex[device] = 0;
    step = 0;
    mode = 2;
    nameCharacter = 0;
}

void ImageHandler::advanceFrame() {
    if (settings.diskSaveMode == 2 && ++saveBackCounter >= saveBackFrames) {
        saveBackCounter = 0;
        for (int device = 8; device < 8 + machine.getDriveCount(); device++) saveDiskImage(device);
    }
    advanceAutostart();
}

void ImageHandler::advanceAutostart() {
    if (mode != 1 && mode != 2) return;
    uint8_t waiting = 0;
    machine.readRam(0xC6, 1, &waiting);
    const bool tape = mode == 1 && autostartEntry.fileType == FileType::Tap;
    switch (step) {
    case 100:
        if (driveExists(rlDevice) && autostartEntry.fileType == FileType::D64)
            machine.drive[rlDevice - 8]->seekDirectoryTrack();
        nameCharacter = 0;
        for (uint8_t c : {'L', 'O', 'A', 'D', '"'}) typeKey(c);
        step = 101;
        break;
    case 101:
    case 103:
        if (waiting == 0) step++;
        break;
    case 102:
        if (rlDevice == 1) {
            step = 103;
        } else if (mode == 2) {
            typeKey('*');
            step = 103;
        } else if (nameCharacter >= 16 || autostartEntry.name[nameCharacter] == 0xA0 ||
                   nameCharacter >= autostartEntry.nameLength) {
            if (nameCharacter == 0) typeKey('*');  // a nameless entry: the first program
            step = 103;
        } else if (!typeableInQuotes(autostartEntry.name[nameCharacter])) {
            typeKey('*');
            step = 103;
        } else {
            typeKey(autostartEntry.name[nameCharacter++]);
        }
        break;
    case 104:
        typeKey('"');
        typeKey(',');
        if (rlDevice >= 10) typeKey('1');
        typeKey(uint8_t('0' + rlDevice % 10));
        if (rlDevice != 1) {
            typeKey(',');
            typeKey('1');
        }
        typeKey(keyReturn);
        step = 105;
        break;
    case 105:
        if (tape ? waiting == 0 : waiting <= 1) step = 106;
        break;
    case 106:
        if (tape) {
            String problem;
            if (!insertTapeFile(machine, rlFileName, &problem))
                setStatus((String("Tape not inserted: ") + problem).c_str());
        }
        if (autoRun) {
            const uint8_t run[] = {'R', 'U', 'N', keyReturn};
            for (uint8_t c : run) typeKey(c);
        }
        mode = 0;
        break;
    default:
        if (step < 0 || step > 106) mode = 0;
        else step++;
        break;
    }
}
