// A G64 (or G41) file: "GCR-1541", a version byte, the number N of
// half-track entries, the largest track size, then N track offsets and N
// speed entries (0-3 a constant zone, more a speed map's offset), then the
// records: a 16-bit length and the track bytes, and 1,982-byte speed maps.
// Everything little-endian. The file is outside input: N is kept within
// the 84 slots, a record within 1 to 7,928 bytes and the file's end, and
// whatever is missing reads as zeros. The signature is not checked.
#include "drive/disk/g64_image.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "drive/disk/gcr.h"
#include "foundation/path_names.h"

namespace {

constexpr int headerSize = 12;

uint32_t little32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

void putLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) out.push_back(uint8_t(value >> (8 * k)));
}

// An open file read at any offset; the bytes beyond its end read as zeros.
class FileBytes {
public:
    explicit FileBytes(FILE* f) : file(f) {
        if (fseeko(file, 0, SEEK_END) == 0) size = ftello(file);
        if (size < 0) size = 0;
    }
    // count bytes from offset; those the file does not hold stay 0.
    void read(uint64_t offset, uint8_t* out, size_t count) const {
        std::memset(out, 0, count);
        if (offset >= uint64_t(size)) return;
        const uint64_t available = uint64_t(size) - offset;
        if (count > available) count = size_t(available);
        if (fseeko(file, off_t(offset), SEEK_SET) != 0) return;
        const size_t got = std::fread(out, 1, count, file);
        (void)got;  // a short read leaves zeros
    }
    bool holds(uint64_t offset) const { return offset < uint64_t(size); }

private:
    FILE* file;
    off_t size = 0;
};

// Only slots the image has.
bool isSlot(const G64Image& image, int i) {
    return i >= 0 && i < image.halfTrackCount && i < G64Image::slotCount;
}

}  // namespace

G64Image::G64Image() = default;

int G64Image::load(const char* path) {
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return 0;
    struct stat info;
    if (fstat(fileno(f), &info) != 0 || !S_ISREG(info.st_mode)) {  // a folder, a device
        std::fclose(f);
        return 0;
    }
    const FileBytes file(f);
    for (int i = 0; i < slotCount; ++i) {
        trackRecords[i].reset();
        speedMaps[i].reset();
        speedZones[i] = 0;
    }

    uint8_t header[headerSize];
    file.read(0, header, sizeof header);
    version = header[8];
    const int count = header[9] < 1 ? 1 : header[9] > slotCount ? slotCount : header[9];
    halfTrackCount = count;
    maxTrackSize = header[10] | header[11] << 8;

    uint8_t tables[8 * slotCount];
    file.read(headerSize, tables, size_t(8 * count));
    for (int i = 0; i < count; ++i) {
        const uint32_t trackOffset = little32(tables + 4 * i);
        const uint32_t speed = little32(tables + 4 * (count + i));
        if (trackOffset && file.holds(trackOffset)) {
            uint8_t length[2];
            file.read(trackOffset, length, 2);
            uint32_t bytes = length[0] | length[1] << 8;
            if (bytes > uint32_t(trackSize)) bytes = trackSize;
            // A record of no bytes is no track.
            if (bytes > 0) {
                auto record = std::make_unique<G64Track>();
                record->length = bytes;
                file.read(uint64_t(trackOffset) + 2, record->data, bytes);
                trackRecords[i] = std::move(record);
            }
        }
        if (speed < 4) {
            speedZones[i] = int(speed);
        } else if (file.holds(speed)) {
            speedMaps[i] = std::make_unique<uint8_t[]>(speedMapSize);
            file.read(speed, speedMaps[i].get(), speedMapSize);
        }
    }
    std::fclose(f);
    return 1;
}

int G64Image::save(const char* path) const {
    if (!path) return 0;
    const int count = halfTrackCount < 1 ? 1 : halfTrackCount > slotCount ? slotCount : halfTrackCount;
    std::vector<uint8_t> out;
    const char signature[] = "GCR-1541";
    out.insert(out.end(), signature, signature + 8);
    out.push_back(uint8_t(version));
    out.push_back(uint8_t(count));
    putLittle(out, uint32_t(trackSize), 2);     // what every record below holds

    uint32_t next = uint32_t(headerSize + 8 * count);
    for (int i = 0; i < count; ++i) {
        putLittle(out, trackRecords[i] ? next : 0, 4);
        if (trackRecords[i]) next += 2 + trackSize;
    }
    for (int i = 0; i < count; ++i) {
        putLittle(out, speedMaps[i] ? next : uint32_t(speedZones[i]), 4);
        if (speedMaps[i]) next += speedMapSize;
    }
    for (int i = 0; i < count; ++i) {
        if (!trackRecords[i]) continue;
        const G64Track& record = *trackRecords[i];
        putLittle(out, record.length > uint32_t(trackSize) ? trackSize : record.length, 2);
        out.insert(out.end(), record.data, record.data + trackSize);
    }
    for (int i = 0; i < count; ++i)
        if (speedMaps[i]) out.insert(out.end(), speedMaps[i].get(), speedMaps[i].get() + speedMapSize);
    return replaceFile(String(path), out.data(), out.size()) ? 1 : 0;
}

void G64Image::ensureTrack(int i) {
    if (isSlot(*this, i) && !trackRecords[i]) trackRecords[i] = std::make_unique<G64Track>();
}

void G64Image::freeTrack(int i) {
    if (isSlot(*this, i)) trackRecords[i].reset();
}

void G64Image::freeSpeedMap(int i) {
    if (!isSlot(*this, i) || !speedMaps[i]) return;
    speedZones[i] = speedMaps[i][0] & 3;
    speedMaps[i].reset();
}

int G64Image::readSector(uint8_t* out, int trackIndex, int sector) const {
    const int h = 2 * trackIndex;
    if (trackIndex < 0 || h >= slotCount || !trackRecords[h]) return -1;
    const G64Track& record = *trackRecords[h];
    const uint32_t length = record.length > uint32_t(trackSize) ? trackSize : record.length;
    return decodeGcrSector(record.data, length, trackIndex, sector, out);
}
