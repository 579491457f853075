// A program from a host file as a turbo tape: the least of the program
// readers this needs (PRG, P00, one T64 entry, one D64 file by its
// directory slot), each bounded by the 64 KB a program can have. Files come
// from anywhere: a chain that loops or leaves the image, a directory slot
// that is not there or a T64 entry whose end lies before its start inserts
// nothing; a D64 chain longer than 64 KB is cut off there.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "drive/disk/disk_head.h"
#include "foundation/path_names.h"
#include "media/tape/c2n.h"
#include "media/tape/turbo_stream.h"

namespace {

// The program block: header, then the load address at 190-191 while the
// program is read (the header's spaces go over it), then the program.
constexpr int loadAddressAt = turboHeaderSize - 2;
constexpr size_t blockSize = size_t(turboHeaderSize) + turboMaxProgram;
constexpr size_t maxProgramRead = 65535;    // load address and program, as LOAD reads them

struct Program {
    std::vector<uint8_t> block = std::vector<uint8_t>(blockSize, 0x20);
    uint16_t start = 0;
    int length = -1;            // program bytes; -1: nothing to insert
    uint8_t name[16];
    Program() { std::memset(name, ' ', sizeof name); }
};

size_t readAt(FILE* f, long offset, uint8_t* out, size_t count) {
    if (offset < 0 || std::fseek(f, offset, SEEK_SET) != 0) return 0;
    return std::fread(out, 1, count, f);
}

// Load address and program from offset on: PRG (0) and P00 (26).
void readLoadFile(FILE* f, long offset, Program& p) {
    const size_t n = readAt(f, offset, p.block.data() + loadAddressAt, maxProgramRead);
    if (n < 2) return;
    p.start = uint16_t(p.block[loadAddressAt] | p.block[loadAddressAt + 1] << 8);
    p.length = int(n - 2);
}

void nameFromPath(const String& path, Program& p) {
    String folder, file;
    splitPath(path, folder, file);
    const int n = std::min(std::max(file.length() - 4, 0), 16);
    std::memcpy(p.name, file.c_str(), size_t(n));
}

void readP00(FILE* f, Program& p) {
    uint8_t name[16];
    if (readAt(f, 8, name, 16) != 16) return;
    for (int i = 0; i < 16; i++) p.name[i] = name[i] ? name[i] : ' ';
    readLoadFile(f, 26, p);
}

void readT64(FILE* f, long index, Program& p) {
    uint8_t entry[32];
    if (index < 0 || index > 0xFFFF || readAt(f, 64 + 32 * index, entry, 32) != 32) return;
    const uint16_t start = uint16_t(entry[2] | entry[3] << 8);
    const uint16_t end = uint16_t(entry[4] | entry[5] << 8);
    const uint32_t offset = uint32_t(entry[8]) | uint32_t(entry[9]) << 8 | uint32_t(entry[10]) << 16 |
                            uint32_t(entry[11]) << 24;
    if (end < start || offset > 0x7FFFFFFF) return;
    std::memcpy(p.name, entry + 16, 16);
    p.start = start;
    p.length = int(readAt(f, long(offset), p.block.data() + turboHeaderSize, size_t(end - start)));
}

// A D64 image in memory: sectors by track and sector, as far as the file
// holds them.
struct D64View {
    std::vector<uint8_t> bytes;
    const uint8_t* sector(int track, int sector) const {
        if (track < 1 || track > 40) return nullptr;
        const int first = DiskHead::d64SectorCount(track - 1);
        if (sector < 0 || sector >= DiskHead::d64SectorCount(track) - first) return nullptr;
        const size_t at = size_t(first + sector) * 256;
        return at + 256 <= bytes.size() ? bytes.data() + at : nullptr;
    }
    // Each sector once: a chain that comes back to one loops.
    std::vector<bool> seen = std::vector<bool>(size_t(DiskHead::d64SectorCount(40)), false);
    bool firstVisit(int track, int sector) {
        const size_t k = size_t(DiskHead::d64SectorCount(track - 1) + sector);
        if (seen[k]) return false;
        seen[k] = true;
        return true;
    }
    void forget() { std::fill(seen.begin(), seen.end(), false); }
};

// The directory slot `index` counting every slot with a file type byte.
const uint8_t* findSlot(D64View& disk, long index) {
    long count = 0;
    int track = 18, sector = 1;
    while (track) {
        const uint8_t* s = disk.sector(track, sector);
        if (!s || !disk.firstVisit(track, sector)) return nullptr;
        for (int k = 0; k < 8; k++) {
            const uint8_t* slot = s + 32 * k;
            if (slot[2] && count++ == index) return slot;
        }
        track = s[0];
        sector = s[1];
    }
    return nullptr;
}

void readD64(FILE* f, long index, Program& p) {
    D64View disk;
    disk.bytes.resize(size_t(DiskHead::d64ImageSize(40 | D64ErrorBlock)));
    disk.bytes.resize(readAt(f, 0, disk.bytes.data(), disk.bytes.size()));
    const uint8_t* slot = findSlot(disk, index);
    if (!slot || slot[3] == 0) return;
    for (int i = 0; i < 16; i++) p.name[i] = slot[5 + i] & 0x80 ? ' ' : slot[5 + i];
    disk.forget();
    uint8_t* out = p.block.data() + loadAddressAt;
    const uint8_t* const end = p.block.data() + p.block.size();
    int track = slot[3], sector = slot[4];
    while (track && out < end) {
        const uint8_t* s = disk.sector(track, sector);
        if (!s || !disk.firstVisit(track, sector)) return;
        // The last sector's second byte is the index of its last byte.
        const int last = s[0] ? 255 : s[1];
        const size_t count = std::min<size_t>(size_t(std::max(last - 1, 0)), size_t(end - out));
        std::memcpy(out, s + 2, count);
        out += count;
        track = s[0];
        sector = s[1];
    }
    const size_t n = size_t(out - (p.block.data() + loadAddressAt));
    if (n < 2) return;
    p.start = uint16_t(p.block[loadAddressAt] | p.block[loadAddressAt + 1] << 8);
    p.length = int(n - 2);
}

}  // namespace

int programToTape(C2N& deck, const String& path, int entryIndex) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    Program p;
    switch (getFileType(path)) {
    case FileType::Prg:
        nameFromPath(path, p);
        readLoadFile(f, 0, p);
        break;
    case FileType::P00: readP00(f, p); break;
    case FileType::T64: readT64(f, entryIndex, p); break;
    case FileType::D64: readD64(f, entryIndex, p); break;
    default: break;
    }
    std::fclose(f);
    if (p.length < 0) return 1;
    uint8_t* h = p.block.data();
    std::memset(h, ' ', turboHeaderSize);
    const uint16_t endAddress = uint16_t(p.start + p.length);
    h[0] = uint8_t(p.start);
    h[1] = uint8_t(p.start >> 8);
    h[2] = uint8_t(endAddress);
    h[3] = uint8_t(endAddress >> 8);
    h[4] = 3;
    std::memcpy(h + 5, p.name, 16);
    deck.insertTurboProgram(h, turboHeaderSize + p.length);
    return 1;
}
