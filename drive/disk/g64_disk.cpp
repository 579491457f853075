// A G64 image onto the surface and back: whole half-tracks, copy-protection
// marks and all. The image's speed zones do not change the drive's timing;
// each half-track keeps the byte time of its zone.
#include <cstring>

#include "drive/disk/disk_head.h"
#include "drive/disk/g64_image.h"

int DiskHead::insertG64(const G64Image& image) {
    for (int h = 0; h < halfTrackCount; ++h) {
        const G64Track* record = image.trackRecords[h].get();
        // A record of no bytes holds no track: the half-track stays blank.
        if (record && record->length > 0) {
            setTrackLength(h, record->length);
            std::memcpy(tracks[h], record->data, tracksLen[h]);
        } else {
            std::memset(tracks[h], 0x55, tracksLen[h]);
        }
    }
    diskChangeStart();
    return 1;
}

int DiskHead::extractG64(G64Image& image) {
    bool blank[halfTrackCount];
    bool beyondImage = false;
    for (int h = 0; h < halfTrackCount; ++h) {
        const uint8_t* bytes = tracks[h];
        blank[h] = true;
        for (uint32_t k = 0; k < tracksLen[h] && blank[h]; ++k) blank[h] = bytes[k] == 0x55;
        if (!blank[h] && h >= image.halfTrackCount) beyondImage = true;
    }
    // A file of fewer entries grows to all of them rather than lose what the
    // drive wrote further out.
    if (beyondImage) image.halfTrackCount = halfTrackCount;
    const int count = image.halfTrackCount < halfTrackCount ? image.halfTrackCount : halfTrackCount;
    for (int h = 0; h < count; ++h) {
        if (blank[h]) {
            // Never formatted nor written: the file keeps no record of it.
            image.freeTrack(h);
            image.freeSpeedMap(h);
            continue;
        }
        image.ensureTrack(h);
        G64Track& record = *image.trackRecords[h];
        const uint32_t length = tracksLen[h];
        record.length = length;
        std::memcpy(record.data, tracks[h], length);
        std::memset(record.data + length, 0, sizeof record.data - length);
    }
    if (!(headWrite && headEnable)) diskNeedSave = 0;
    return 1;
}
