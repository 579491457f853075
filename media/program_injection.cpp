// Program injection: one program from any supported file straight into C64
// memory, as the KERNAL's LOAD would leave it (end address in $AE/$AF). The
// working half of the LOAD trap.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "drive/disk/g64_image.h"
#include "machine/c64.h"
#include "media/host_file.h"
#include "media/image_handler.h"

namespace {

constexpr uint32_t addressSpace = 0x10000;

// A disk program's bytes along its chain of data sectors: 254 from each
// sector with a next link, the used bytes of the last; the load address
// skipped. Ends at a bad link, a sector seen before, or 64 KB.
std::vector<uint8_t> diskProgramBytes(const DiskSectors& disk, int track, int sector) {
    std::vector<uint8_t> bytes;
    bool visited[768] = {};
    uint8_t buffer[256];
    bool first = true;
    while (bytes.size() < addressSpace && disk.read(track, sector, buffer)) {
        int number = DiskSectors::absoluteSector(track, sector);
        if (visited[number]) break;
        visited[number] = true;
        int count = buffer[0] != 0 ? 254 : buffer[1] - 1;
        int from = 2;
        if (first) {
            count -= 2;
            from = 4;
            first = false;
        }
        if (count > 0) {
            count = int(std::min<size_t>(size_t(count), addressSpace - bytes.size()));
            bytes.insert(bytes.end(), buffer + from, buffer + from + count);
        }
        if (buffer[0] == 0) break;
        track = buffer[0];
        sector = buffer[1];
    }
    return bytes;
}

bool isProgramEntry(const DirEntryRecord& entry) { return (entry.cbmFileType & 0x1F) == 2; }

}  // namespace

int ImageHandler::injectProgram(const String& path, int index, int ownAddress, uint32_t loadAddress,
                                int throughMap) {
    DirEntryRecord entry;
    readImageEntry(path, index, &entry);
    uint32_t load = (ownAddress ? uint32_t(entry.startAddress) : loadAddress) & 0xFFFF;
    HostFile file(path.c_str());
    if (!file.isOpen()) return 0;
    std::vector<uint8_t> bytes;
    bool cutAtTop = true;  // PRG, P00 and T64 are cut at $FFFF; disk programs must fit
    switch (entry.fileType) {
    case FileType::Prg:
        bytes = file.readRange(2, addressSpace - 1);
        break;
    case FileType::P00:
        bytes = file.readRange(28, addressSpace - 1);
        break;
    case FileType::T64: {
        int length = entry.endAddress - entry.startAddress;
        if (length > 0) bytes = file.readRange(entry.archiveOffset, size_t(length));
        break;
    }
    case FileType::D64:
        if (!isProgramEntry(entry)) return 0;
        bytes = diskProgramBytes(DiskSectors(&file, nullptr), entry.track, entry.sector);
        cutAtTop = false;
        break;
    case FileType::G64: {
        if (!isProgramEntry(entry)) return 0;
        auto image = std::make_unique<G64Image>();
        image->load(path.c_str());
        bytes = diskProgramBytes(DiskSectors(nullptr, image.get()), entry.track, entry.sector);
        cutAtTop = false;
        break;
    }
    default:
        break;
    }
    // A file that loads nothing is not a load.
    if (bytes.empty()) return 0;
    // A program may end exactly at $FFFF (end address 0x10000).
    if (!cutAtTop && load + bytes.size() > addressSpace) return 0;
    uint32_t end = std::min<uint32_t>(load + uint32_t(bytes.size()), addressSpace);
    uint32_t count = end - load;
    const bool spansIo = end > 0xD010 && load < 0xD000;
    if (throughMap && !spansIo)
        machine.pokeMemory(load, count, bytes.data(), machine.getProcessorPort() & 7);
    else
        machine.writeRam(load, count, bytes.data());
    const uint8_t endBytes[2] = {uint8_t(end), uint8_t(end >> 8)};
    machine.writeRam(0xAE, 2, endBytes);
    if (!throughMap && end >= 0xD001 && end <= 0xD011) {
        uint8_t vic[0x11];
        machine.readRam(0xD000, end - 0xD000, vic);
        machine.writeVicRegisters(0xD000, end - 0xD000, vic);
    }
    return 1;
}
