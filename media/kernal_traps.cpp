// The KERNAL traps: LOAD served from an image or a host folder (fast
// loading, and the "$" listing of a folder), and printers 4-7 that append
// what the C64 prints to text files (OPEN, CHKOUT, CHROUT, CLRCHN, CLOSE).
// Whatever is declined (result 0) runs in ROM against the emulated hardware.
//
// Zero-page cells: $90 ST, $93 load/verify flag, $9A output device, $AE/$AF
// end of the last load, $B7 name length, $B8 logical file, $B9 secondary
// address, $BA device, $BB/$BC name address, $C3/$C4 tape load start.
// SAVE is never served.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "machine/c64.h"
#include "media/image_handler.h"

namespace {

constexpr uint16_t kernalLoad = 0xFFD5, kernalSave = 0xFFD8, kernalOpen = 0xFFC0, kernalClose = 0xFFC3;
constexpr uint16_t kernalChkout = 0xFFC9, kernalClrchn = 0xFFCC, kernalChrout = 0xFFD2;
constexpr int nameBytesRead = 32;     // name positions beyond these never match
constexpr size_t listingBuffer = 32768;
constexpr int lowestRunAddress = 0x0330;

bool isDiskImage(FileType t) { return t == FileType::D64 || t == FileType::G64; }
bool isProgramEntry(const DirEntryRecord& e) { return (e.cbmFileType & 0x1F) == 2; }

// The typed name matches, also after a drive prefix such as "0:".
bool nameMatches(int length, const uint8_t* name, const DirEntryRecord& entry) {
    if (matchCbmName(length, name, entry.name, 8)) return true;
    return length > 2 && name[1] == ':' && matchCbmName(length - 2, name + 2, entry.name, 8);
}

}  // namespace

void ImageHandler::closeZeroPage(uint8_t* zeroPage) {
    zeroPage[0x90] = 0;
    machine.writeRam(0x80, 0x80, zeroPage + 0x80);
}

int ImageHandler::finishLoad(CpuRegisters& r) {
    uint8_t end[2];
    machine.readRam(0xAE, 2, end);
    r.X = end[0];
    r.Y = end[1];
    r.A = 0;
    r.SR = 0x30;
    return 1;
}

int ImageHandler::onTrap(CpuRegisters* registers) {
    CpuRegisters& r = *registers;
    uint8_t zeroPage[256];
    machine.readRam(0, 256, zeroPage);
    switch (r.PC) {
    case kernalLoad: return trapLoad(r, zeroPage);
    case kernalSave: return 0;
    case kernalOpen: return trapOpen(r, zeroPage);
    case kernalClose: return trapClose(r);
    case kernalChkout: return trapChkout(r, zeroPage);
    case kernalClrchn: return trapClrchn(r, zeroPage);
    case kernalChrout: return trapChrout(r, zeroPage);
    default: return 0;
    }
}

int ImageHandler::trapLoad(CpuRegisters& r, uint8_t* zeroPage) {
    const int device = zeroPage[0xBA];
    const int length = zeroPage[0xB7];
    // The name as the KERNAL reads it through ($BB),Y: an address near the
    // top wraps to $0000.
    uint8_t name[256] = {};
    const uint32_t nameAddress = zeroPage[0xBB] | (zeroPage[0xBC] << 8);
    for (int i = 0; i < std::min(length, nameBytesRead); i++)
        machine.readRam((nameAddress + uint32_t(i)) & 0xFFFF, 1, &name[i]);
    if (device >= 8 && device <= 11) {
        if (emulMode[device] == EmulationImage) return loadFromImage(r, zeroPage, device, name, length, 1);
        if (emulMode[device] == EmulationHostFolder) return loadFromHostFolder(r, zeroPage, device, name, length);
        return 0;
    }
    if (device == 1) return loadFromTape(r, zeroPage, name, length);
    return 0;
}

int ImageHandler::loadFromImage(CpuRegisters& r, uint8_t* zeroPage, int device, const uint8_t* name,
                                int nameLength, int skipNonPrograms) {
    const String& path = emulPath[device];
    if (!path.length()) return 0;
    ImageHeader header;
    readImageHeader(path, &header);
    for (int i = 0; i < header.fileCount; i++) {
        DirEntryRecord entry;
        readImageEntry(path, i, &entry);
        const bool disk = isDiskImage(entry.fileType);
        if (skipNonPrograms && disk && !isProgramEntry(entry)) continue;
        if (!nameMatches(nameLength, name, entry)) continue;
        if (r.A != 0) return 0;  // VERIFY runs in ROM
        // A disk program over the system area is left to the drive.
        if (skipNonPrograms && entry.fileType == FileType::D64 && entry.startAddress < lowestRunAddress) return 0;
        closeZeroPage(zeroPage);
        if (injectProgram(path, i, zeroPage[0xB9], uint32_t(r.X | (r.Y << 8)), 1)) return finishLoad(r);
    }
    return 0;
}

int ImageHandler::loadFromHostFolder(CpuRegisters& r, uint8_t* zeroPage, int device, const uint8_t* name,
                                     int nameLength) {
    if (loadFromImage(r, zeroPage, device, name, nameLength, 0)) return 1;
    std::vector<DirEntryRecord> candidates;
    for (HostFileEntry& e : hostFileLists[device]) {
        if (e.kind != 2) continue;
        const String path = emulDirPath[device] + e.name;
        if (!e.headerKnown) {
            readImageHeader(path, &e.header);
            e.headerKnown = 1;
        }
        if (e.header.fileType != FileType::Prg && e.header.fileType != FileType::P00) continue;
        DirEntryRecord entry;
        readImageEntry(path, 0, &entry);
        candidates.push_back(entry);
        if (!nameMatches(nameLength, name, entry)) continue;
        if (r.A != 0) return 0;
        closeZeroPage(zeroPage);
        if (injectProgram(path, 0, zeroPage[0xB9], uint32_t(r.X | (r.Y << 8)), 1)) return finishLoad(r);
    }
    if (nameLength != 1 || name[0] != '$') return 0;
    // The folder as a directory listing, cut to whole lines that fit in the
    // buffer and below $10000.
    const uint32_t load = uint32_t(r.X | (r.Y << 8));
    std::vector<uint8_t> listing =
        hostFolderListing(emulDirPath[device], candidates, std::min<size_t>(listingBuffer, 0x10000 - load));
    if (listing.empty()) return 0;
    closeZeroPage(zeroPage);
    machine.writeRam(load, uint32_t(listing.size()), listing.data());
    const uint32_t end = load + uint32_t(listing.size());
    const uint8_t endBytes[2] = {uint8_t(end), uint8_t(end >> 8)};
    machine.writeRam(0xAE, 2, endBytes);
    return finishLoad(r);
}

int ImageHandler::loadFromTape(CpuRegisters& r, uint8_t* zeroPage, const uint8_t* name, int nameLength) {
    const String& path = emulPath[1];
    if (emulMode[1] == EmulationOff || !path.length()) return 0;
    ImageHeader header;
    readImageHeader(path, &header);
    if (header.fileCount <= 0) return 0;
    if (emulIndex[1] < 0 || emulIndex[1] >= header.fileCount) emulIndex[1] = 0;
    auto keepStart = [&] {
        zeroPage[0xC3] = r.X;
        zeroPage[0xC4] = r.Y;
        zeroPage[0x93] = r.A;  // VERIFY on tape is served as a load
    };
    if (nameLength == 0) {
        if (emulMode[1] == EmulationImage) keepStart();
        closeZeroPage(zeroPage);
        if (!injectProgram(path, emulIndex[1], 1, 0, 0)) return 0;
        if (emulMode[1] == EmulationImage) emulIndex[1] = (emulIndex[1] + 1) % header.fileCount;
        return finishLoad(r);
    }
    if (emulMode[1] != EmulationImage) return 0;
    for (int n = 0; n < header.fileCount; n++) {
        const int k = (emulIndex[1] + n) % header.fileCount;
        DirEntryRecord entry;
        readImageEntry(path, k, &entry);
        if (!matchCbmName(nameLength, name, entry.name, 1)) continue;
        keepStart();
        closeZeroPage(zeroPage);
        if (injectProgram(path, k, 1, 0, 0)) return finishLoad(r);
    }
    return 0;
}

int ImageHandler::trapOpen(CpuRegisters& r, uint8_t* zeroPage) {
    const int device = zeroPage[0xBA];
    if (device < 4 || device > 7 || emulMode[device] != EmulationImage) return 0;
    const int logicalFile = zeroPage[0xB8];
    // A second OPEN of the same logical file replaces the first.
    closeChannel(logicalFile);
    FILE* file = std::fopen(lastD64Name[device].c_str(), "ab");
    if (!file) {
        installTrapList();
        return 0;
    }
    channelFile[logicalFile] = file;
    channelDevice[logicalFile] = device;
    channelSecondary[logicalFile] = zeroPage[0xB9];
    openChannelCount++;
    closeZeroPage(zeroPage);
    installTrapList();
    r.A = 0;
    r.SR = 0x30;
    return 1;
}

int ImageHandler::trapClose(CpuRegisters& r) {
    const int logicalFile = r.A;
    if (!channelFile[logicalFile]) return 0;
    closeChannel(logicalFile);
    installTrapList();
    r.A = 0;
    r.SR = 0x30;
    return 1;
}

int ImageHandler::trapChkout(CpuRegisters& r, uint8_t* zeroPage) {
    const int logicalFile = r.X;
    if (!channelFile[logicalFile]) return 0;
    outputChannel = logicalFile;
    installTrapList();
    zeroPage[0x9A] = uint8_t(channelDevice[logicalFile]);
    closeZeroPage(zeroPage);
    r.A = 0;
    r.SR = 0x30;
    return 1;
}

int ImageHandler::trapClrchn(CpuRegisters& r, uint8_t* zeroPage) {
    if (outputChannel == -1) return 0;
    outputChannel = -1;
    installTrapList();
    zeroPage[0x9A] = 3;  // the screen
    closeZeroPage(zeroPage);
    r.A = 0;
    r.SR = 0x30;
    return 1;
}

int ImageHandler::trapChrout(CpuRegisters& r, uint8_t* zeroPage) {
    if (outputChannel < 0 || !channelFile[outputChannel]) return 0;
    std::fputc(r.A, channelFile[outputChannel]);
    std::fflush(channelFile[outputChannel]);
    closeZeroPage(zeroPage);
    r.SR = 0x30;
    return 1;
}
