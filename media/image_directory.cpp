// Image directories and entry readers: what a host file is (its kind, a
// title, how many programs it holds) and what entry n inside it is, for
// program files, PC64 files, T64 archives, D64 and G64/G41 disk images; the
// CBM name match of the LOAD trap; the BASIC listing of a host folder.
//
// Every count, offset and link read from a file is checked against the
// bytes really there: a T64's entry count is clamped to its directory, its
// data offset to the file; a disk walk follows only links to sectors that
// exist (track 1-40, a sector of that track, inside the file) and never
// visits a sector twice.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "drive/disk/disk_head.h"
#include "drive/disk/g64_image.h"
#include "media/host_file.h"
#include "media/image_handler.h"

namespace {

// The program readers cap the data length at maxProgramBytes before adding it to a 16-bit load
// address, so an end address stays small even for a huge host file. The 28 header bytes of a P00
// include its load address at offset 26.
constexpr int prgHeaderSize = 2;
constexpr int p00HeaderSize = 28;
constexpr int t64HeaderSize = 64;
constexpr int t64EntrySize = 32;
constexpr int maxProgramBytes = 0x10000;

uint32_t le16(const uint8_t* p) { return uint32_t(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) { return le16(p) | (le16(p + 2) << 16); }

// The host file's own name: after the last ':', '/' or '\'.
String hostFileName(const String& path, bool upperCase) {
    const char* text = path.c_str();
    const char* start = text;
    for (const char* p = text; *p; p++)
        if (*p == ':' || *p == '/' || *p == '\\') start = p + 1;
    String name(start);
    // The cast to uint8_t matters: std::toupper is undefined for a negative char, which a name
    // byte above 0x7F can be.
    if (upperCase)
        for (int i = 0; i < name.length(); i++) name[i] = char(std::toupper(uint8_t(name[i])));
    return name;
}

int clampToInt(long long v) { return v > 0x7FFFFFFFLL ? 0x7FFFFFFF : v < 0 ? 0 : int(v); }

// The entry count of a T64 with that header and file size: the used-entry
// field (0 counts as 1), but never more entries than the file's directory
// holds.
int t64EntryCount(const uint8_t* header, long long fileSize) {
    // A 200-byte file has room for (200 - 64) / 32 = 4 entries, so a used field of 30 gives 4. A
    // file with no complete directory entry gives 0, even though a used field of 0 was raised to
    // 1.
    int used = int(le16(header + 36));
    if (used == 0) used = 1;
    long long slots = fileSize >= t64HeaderSize ? (fileSize - t64HeaderSize) / t64EntrySize : 0;
    return int(std::min<long long>(used, slots));
}

// Visits the non-empty slots of the directory chain from track 18 sector 1
// in order until visit returns true; false when the chain ended first.
template <class Visit>
bool walkDirectory(const DiskSectors& disk, Visit visit) {
    // One flag for each sector of a 40-track disk. A chain that links back to an earlier sector
    // ends at the flag instead of looping for ever.
    bool visited[768] = {};
    int track = 18, sector = 1;
    uint8_t buffer[256];
    // read() rejects an impossible link before absoluteSector() is called, which keeps number
    // within 0 to 767.
    while (disk.read(track, sector, buffer)) {
        int number = DiskSectors::absoluteSector(track, sector);
        if (visited[number]) break;
        visited[number] = true;
        for (int k = 0; k < 8; k++) {
            const uint8_t* slot = buffer + 32 * k;
            // Byte 2 of a slot is the file type, and 0 means an empty slot. Bytes 0 and 1 of the
            // sector's first slot hold the link to the next directory sector, so they are no part
            // of an entry.
            if (slot[2] != 0 && visit(slot)) return true;
        }
        track = buffer[0];
        sector = buffer[1];
        if (track == 0) break;
    }
    return false;
}

void fillProgramName(DirEntryRecord* out, const String& path) {
    String name = hostFileName(path, true);
    // The last four characters are dropped as the extension: "GAME.PRG" gives 8 - 4 = 4, so
    // "GAME". The clamp turns a name shorter than four characters into an empty one and keeps the
    // copy inside the 16-byte field.
    int n = std::clamp(name.length() - 4, 0, 16);
    std::memset(out->name, 0xA0, 16);
    std::memcpy(out->name, name.c_str(), size_t(n));
    out->nameLength = n;
}

void fillTitleFromName(ImageHeader* out, const String& path, bool upperCase) {
    String name = hostFileName(path, upperCase);
    int n = std::clamp(name.length() - 4, 0, 24);
    std::memset(out->title, ' ', 24);
    std::memcpy(out->title, name.c_str(), size_t(n));
}

void readDiskEntry(const DiskSectors& disk, int index, DirEntryRecord* out) {
    int seen = 0;
    const bool found = walkDirectory(disk, [&](const uint8_t* slot) {
        // The index counts non-empty slots only, just as readDiskHeader counts them, so 0 to
        // fileCount - 1 are the valid indexes. Returning true stops the walk at the wanted slot.
        if (seen++ != index) return false;
        out->cbmFileType = slot[2];
        out->track = slot[3];
        out->sector = slot[4];
        std::memcpy(out->name, slot + 5, 16);
        out->nameLength = 16;
        out->blocks = int32_t(le16(slot + 30));
        return true;
    });
    if (!found) return;
    uint8_t first[256];
    if (disk.read(out->track, out->sector, first)) {
        // Bytes 0 and 1 of the first data sector are its link, so the load address follows at 2.
        // The end is an estimate from the directory's block count, not from following the chain:
        // 10 blocks at 0x0801 give 0x0801 + 2540 = 0x11ED.
        out->startAddress = int32_t(le16(first + 2));
        out->endAddress = out->startAddress + 254 * out->blocks;
    }
}

void readDiskHeader(const DiskSectors& disk, ImageHeader* out) {
    uint8_t bam[256];
    if (disk.read(18, 0, bam)) {
        uint8_t* t = out->title;
        *t++ = 0xA2;
        // The title fills its 24 bytes exactly: a quote, 16 name bytes, a quote, a space and the 5
        // bytes from 0xA2 to 0xA6. Each carries bit 7, so 'A' (0x41) becomes 0xC1 and the 0xA0
        // padding stays unchanged.
        for (int i = 0; i < 16; i++) *t++ = bam[0x90 + i] | 0x80;
        *t++ = 0xA2;
        *t++ = 0xA0;
        for (int i = 0xA2; i <= 0xA6; i++) *t++ = bam[i] | 0x80;
    }
    int count = 0;
    // This visitor never returns true, so the walk covers the whole chain. It runs even when the
    // BAM sector could not be read.
    walkDirectory(disk, [&](const uint8_t*) {
        count++;
        return false;
    });
    out->fileCount = count;
}

}  // namespace

int d64SectorsOnTrack(int track) {
    if (track < 1 || track > 40) return 0;
    return track <= 17 ? 21 : track <= 24 ? 19 : track <= 30 ? 18 : 17;
}

int d64SectorOffset(int track, int sector) {
    if (track < 1 || track > 40) return -1;
    // Each base is the bytes per track times the track, plus a constant that corrects for the
    // zones before it. The first track of a new zone may use the old formula because only the
    // tracks before it count: track 18 gives 17 * 5376 = 91392, and 18 * 4864 + 3840 is the same.
    // The sector is not checked here.
    int base = track <= 18 ? (track - 1) * 5376
               : track <= 25 ? track * 4864 + 3840
               : track <= 31 ? track * 4608 + 10240
                             : track * 4352 + 18176;
    return base + 256 * sector;
}

// Meaningful only for a link that valid() accepts; track 18 sector 1 gives 91648 / 256 = 358.
int DiskSectors::absoluteSector(int track, int sector) { return d64SectorOffset(track, sector) / 256; }

bool DiskSectors::valid(int track, int sector) const {
    // d64SectorsOnTrack() gives 0 for a track outside 1 to 40, so this one test rejects bad tracks
    // as well as bad sectors.
    if (sector < 0 || sector >= d64SectorsOnTrack(track)) return false;
    // In a 35-track file of 174848 bytes, track 36 sector 0 would start at 174848, the very end,
    // and is refused.
    if (d64) return d64SectorOffset(track, sector) < d64->size();
    return gcr != nullptr;
}

bool DiskSectors::read(int track, int sector, uint8_t* out) const {
    // Clearing first means a refused link never leaves the previous sector's bytes in the caller's
    // buffer.
    std::memset(out, 0, 256);
    if (!valid(track, sector)) return false;
    if (d64)
        d64->readAt(d64SectorOffset(track, sector), out, 256);
    else
        gcr->readSector(out, track - 1, sector);  // an undecodable sector reads as what it gave
    return true;
}

int d64KindForFileSize(long long size) {
    // The range test comes before the narrowing to size_t, so a negative or very large size is
    // treated as unlisted.
    int kind = size >= 0 && size <= 0x7FFFFFFF ? DiskHead::d64KindOfSize(size_t(size)) : 0;
    return kind ? kind : 35;
}

int d64BytesOfKind(int kind) {
    // Only the four listed kinds reach d64ImageSize(); any other value, such as the 0 of a drive
    // that has had no disk, gets the 35-track size. Callers size their buffers by this result.
    for (int known : {35, 40, 35 | D64ErrorBlock, 40 | D64ErrorBlock})
        if (kind == known) return DiskHead::d64ImageSize(kind);
    return DiskHead::d64ImageSize(35);
}

int matchCbmName(int patternLength, const uint8_t* pattern, const uint8_t* name, int device) {
    for (int i = 0; i < patternLength; i++) {
        // A name has only 16 bytes, so this test must precede any use of name[i]. A longer pattern
        // can match only if its 17th character is '*'.
        if (i >= 16) {
            if (pattern[i] == '*') return 1;
            return 0;
        }
        if (name[i] == '~' && pattern[i] == 0xFF) continue;
        if (pattern[i] == '*') return 1;
        if (pattern[i] != name[i]) return 0;
    }
    if (patternLength >= 16) return 1;
    if (patternLength < 0) return 0;
    // The pattern ran out before the name field did, so the next name byte must have bit 7 set, as
    // the 0xA0 padding has. "GA" therefore does not match "GAME" on a drive but does on device 1.
    // The returns above keep this index within 0 to 15.
    return (name[patternLength] & 0x80) || device == 1;
}

void ImageHandler::readImageEntry(const String& path, int index, DirEntryRecord* out) {
    *out = DirEntryRecord{};
    // Set before the file is opened, so the kind is reported even when the file cannot be read;
    // readImageHeader leaves it at Other in that case.
    out->fileType = getFileType(path);
    HostFile file(path.c_str());
    if (!file.isOpen()) return;
    const long long size = file.size();
    switch (out->fileType) {
    case FileType::Prg: {
        uint8_t header[prgHeaderSize];
        file.readAt(0, header, sizeof header);
        out->startAddress = int32_t(le16(header));
        // A file shorter than its header makes this negative, and the end address then equals the
        // start.
        long long data = std::min<long long>(size - prgHeaderSize, maxProgramBytes);
        out->endAddress = out->startAddress + (data > 0 ? int32_t(data) : 0);
        // Rounds up, with the load address counted: 254 bytes are 1 block, 255 are 2.
        out->blocks = clampToInt((size + 253) / 254);
        fillProgramName(out, path);
        break;
    }
    case FileType::P00: {
        uint8_t header[p00HeaderSize];
        file.readAt(0, header, sizeof header);
        out->nameLength = 16;
        for (int i = 0; i < 16; i++) {
            uint8_t c = header[8 + i];
            // A length of 16 means no zero has been found yet, so only the first zero sets the
            // length.
            if (c == 0 && out->nameLength == 16) out->nameLength = i;
            out->name[i] = c ? c : 0xA0;
        }
        out->startAddress = int32_t(le16(header + 26));
        long long data = std::min<long long>(size - p00HeaderSize, maxProgramBytes);
        out->endAddress = out->startAddress + (data > 0 ? int32_t(data) : 0);
        // Counts only the bytes after the 28-byte header, rounded up: a 282-byte file is 1 block,
        // a 283-byte file is 2.
        out->blocks = clampToInt((size + 225) / 254);
        break;
    }
    case FileType::T64: {
        uint8_t header[t64HeaderSize];
        file.readAt(0, header, sizeof header);
        if (index < 0 || index >= t64EntryCount(header, size)) return;
        uint8_t entry[t64EntrySize];
        file.readAt(t64HeaderSize + (long long)t64EntrySize * index, entry, sizeof entry);
        out->startAddress = int32_t(le16(entry + 2));
        out->endAddress = int32_t(le16(entry + 4));
        // A program that runs to the top of memory has its 16-bit end wrapped: start 0xC000 with
        // end 0x0000 becomes 0x10000. Without this the length below would be zero or negative.
        if (out->endAddress <= out->startAddress) out->endAddress += 0x10000;
        long long offset = std::min<long long>(le32(entry + 8), size);
        out->archiveOffset = int32_t(offset);
        long long available = size - offset;
        // The end is pulled in when the archive holds fewer bytes than the entry claims: 0x0801 to
        // 0x1001 at offset 1000 of a 1500-byte file leaves 500 bytes, so the end becomes 0x09F5.
        if (available < out->endAddress - out->startAddress)
            out->endAddress = out->startAddress + int32_t(available);
        std::memcpy(out->name, entry + 16, 16);
        out->nameLength = 16;
        break;
    }
    case FileType::D64:
        readDiskEntry(DiskSectors(&file, nullptr), index, out);
        break;
    case FileType::G64: {
        G64Image image;
        // The image opens the path by itself; the HostFile above has already refused anything but
        // a plain file.
        image.load(path.c_str());
        readDiskEntry(DiskSectors(nullptr, &image), index, out);
        break;
    }
    default:
        break;
    }
}

void ImageHandler::readImageHeader(const String& path, ImageHeader* out) {
    *out = ImageHeader{};
    HostFile file(path.c_str());
    if (!file.isOpen()) return;  // fileType Other, no entries, empty title
    out->fileType = getFileType(path);
    switch (out->fileType) {
    case FileType::Prg:
    case FileType::State:
        out->fileCount = 1;
        fillTitleFromName(out, path, true);
        break;
    case FileType::Tap:
        out->fileCount = 1;
        fillTitleFromName(out, path, false);
        break;
    case FileType::P00: {
        uint8_t name[16];
        file.readAt(8, name, sizeof name);
        std::memset(out->title, ' ', 24);
        for (int i = 0; i < 16; i++) out->title[i] = name[i] ? name[i] : ' ';
        out->fileCount = 1;
        break;
    }
    case FileType::T64: {
        uint8_t header[t64HeaderSize];
        size_t got = file.readAt(0, header, sizeof header);
        out->fileCount = t64EntryCount(header, file.size());
        // Only title bytes really read are copied: a 50-byte file gives 10, and the rest of the
        // title stays zero.
        if (got > 40) std::memcpy(out->title, header + 40, std::min<size_t>(24, got - 40));
        break;
    }
    case FileType::D64:
        readDiskHeader(DiskSectors(&file, nullptr), out);
        break;
    case FileType::G64: {
        G64Image image;
        image.load(path.c_str());
        readDiskHeader(DiskSectors(nullptr, &image), out);
        break;
    }
    case FileType::Crt: {
        uint8_t header[64];
        file.readAt(0, header, sizeof header);
        // A file too short for the signature reads as zeros and fails here, which leaves no
        // entries and an empty title.
        if (std::memcmp(header, "C64 CARTRIDGE   ", 16) == 0) {
            out->fileCount = 1;
            std::memcpy(out->title, header + 32, 24);
        }
        break;
    }
    default:
        break;
    }
}

std::vector<uint8_t> hostFolderListing(const String& folderPath, const std::vector<DirEntryRecord>& entries,
                                       size_t limit) {
    // The bytes are a nonzero line link, line number 0, the reverse-on code and an opening quote.
    // No load address precedes them.
    std::vector<uint8_t> out = {0x04, 0x04, 0x00, 0x00, 0x12, 0x22};
    out.insert(out.end(), folderPath.c_str(), folderPath.c_str() + folderPath.length());
    out.push_back(0x22);
    out.push_back(0x00);
    // The 2 bytes are the end mark; if even the heading does not fit with it, the result is empty.
    if (out.size() + 2 > limit) return {};
    for (const DirEntryRecord& e : entries) {
        std::vector<uint8_t> line = {0x04, 0x04, uint8_t(e.blocks), uint8_t(e.blocks >> 8)};
        // The block count serves as the BASIC line number, so these spaces line up the names: 5
        // gets three, 50 two, 500 one and 1000 none.
        for (int below : {1000, 100, 10})
            if (e.blocks < below) line.push_back(' ');
        line.push_back(0x22);
        int n = std::clamp(int(e.nameLength), 0, 16);
        line.insert(line.end(), e.name, e.name + n);
        line.push_back(0x22);
        line.insert(line.end(), size_t(16 - n), ' ');
        for (char c : std::string_view(" PRG    ")) line.push_back(uint8_t(c));
        line.push_back(0x00);
        // Whole lines only, with room for the end.
        if (out.size() + line.size() + 2 > limit) break;
        out.insert(out.end(), line.begin(), line.end());
    }
    // A zero link ends the BASIC program; both size checks above kept room for it.
    out.push_back(0x00);
    out.push_back(0x00);
    return out;
}
