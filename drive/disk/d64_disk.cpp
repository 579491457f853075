// A D64 image onto the surface and back: its 256-byte sectors become GCR
// sectors in numerical order along each track (no interleave), every track
// starting 5,732 bytes further round than the one before, and the error
// block's codes plant their faults. Extracting decodes every sector again
// through the sync marks, as the drive would find it.
#include <algorithm>
#include <cstring>

#include "drive/disk/disk_head.h"
#include "drive/disk/gcr.h"

namespace {

constexpr int maxD64Tracks = DiskHead::halfTrackCount / 2;
constexpr uint32_t trackSkew = 5732;
constexpr uint32_t sectorArea = 400;    // an encoded sector with room for its gap
constexpr int idOffset = 91554;         // track 18 sector 0, bytes $A2 and $A3

int trackCountOf(int kind) { return std::min(kind & 0xFFFF, maxD64Tracks); }

// The error block goes with the two layouts that have one.
bool hasErrorBlock(int kind) {
    const int tracks = kind & 0xFFFF;
    return (kind & D64ErrorBlock) && (tracks == 35 || tracks == 40);
}

// The drive's DOS error a decode result stands for, as a D64 error code.
uint8_t errorCodeOf(int result) {
    switch (result) {
    case 0: return 1;
    case 20: return 2;
    case 21: return 3;
    case 22: return 4;
    case 23: return 5;
    case 27: return 9;
    default: return 1;
    }
}

}  // namespace

int DiskHead::d64SectorCount(int trackCount) {
    int n = 0;
    for (int i = 0; i < trackCount && i < maxD64Tracks; ++i) n += int(zoneOf(2 * i).sectors);
    return n;
}

int DiskHead::d64ImageSize(int kind) {
    const int sectors = d64SectorCount(trackCountOf(kind));
    return sectors * 256 + (hasErrorBlock(kind) ? sectors : 0);
}

int DiskHead::d64KindOfSize(size_t size) {
    for (int tracks : {35, 40})
        for (int kind : {tracks, tracks | D64ErrorBlock})
            if (size == size_t(d64ImageSize(kind))) return kind;
    return 0;
}

void DiskHead::insertD64(const uint8_t* image, int kind) {
    const int trackCount = trackCountOf(kind);
    const int sectorCount = d64SectorCount(trackCount);
    const bool errors = hasErrorBlock(kind);
    if (errors) std::memcpy(errorBytes, image + sectorCount * 256, size_t(sectorCount));
    id1 = id2 = 0;
    if (sectorCount * 256 > idOffset + 1) {
        id1 = image[idOffset];
        id2 = image[idOffset + 1];
    }

    // A G64 may have left other lengths behind: the sectors are laid out for
    // the zone's length, and a half-track beyond the image that a G64 gave
    // another length is blank again rather than a ring of the wrong size.
    for (int h = 0; h < halfTrackCount; ++h)
        if (tracksLen[h] != zoneOf(h).length) blankHalfTrack(h);

    int n = 0;
    for (int i = 0; i < trackCount; ++i) {
        const int h = 2 * i;
        const uint32_t length = tracksLen[h];
        const uint32_t sectors = zoneOf(h).sectors;
        std::memset(tracks[h], 0x55, length);
        std::memset(tracks[h + 1], 0x55, tracksLen[h + 1]);
        const uint32_t spacing = std::min((length - 75) / sectors, sectorArea);
        uint32_t at = (uint32_t(i) * trackSkew) % length;
        for (uint32_t s = 0; s < sectors; ++s, ++n) {
            uint8_t area[sectorArea];
            std::memset(area, 0x55, sizeof area);
            encodeSector(i, int(s), uint8_t(id1), uint8_t(id2), image + n * 256, area, errors ? errorBytes[n] : 0);
            // Across the end of the buffer the track goes on at its start.
            const uint32_t first = std::min(spacing, length - at);
            std::memcpy(tracks[h] + at, area, first);
            std::memcpy(tracks[h], area + first, spacing - first);
            at += spacing;
            if (at >= length) at -= length;
        }
    }
    diskChangeStart();
}

void DiskHead::extractD64(uint8_t* out, int kind) {
    const int trackCount = trackCountOf(kind);
    const bool errors = hasErrorBlock(kind);
    int n = 0;
    for (int i = 0; i < trackCount; ++i) {
        const int sectors = int(zoneOf(2 * i).sectors);
        for (int s = 0; s < sectors; ++s, ++n) {
            const int result = decodeSector(i, s, out + n * 256);
            if (errors) errorBytes[n] = errorCodeOf(result);
        }
    }
    if (errors) std::memcpy(out + n * 256, errorBytes, size_t(n));
    // Written while the head is writing: the next write-back takes the rest.
    if (!(headWrite && headEnable)) diskNeedSave = 0;
}

int DiskHead::decodeSector(int trackIndex, int sector, uint8_t* out) const {
    if (trackIndex < 0 || trackIndex >= maxD64Tracks) return 21;
    const int h = 2 * trackIndex;
    return decodeGcrSector(tracks[h], tracksLen[h], trackIndex, sector, out);
}
