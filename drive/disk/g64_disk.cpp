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
    const int count = image.halfTrackCount < halfTrackCount ? image.halfTrackCount : halfTrackCount;
    for (int h = 0; h < count; ++h) {
        const uint8_t* bytes = tracks[h];
        const uint32_t length = tracksLen[h];
        bool blank = true;
        for (uint32_t k = 0; k < length && blank; ++k) blank = bytes[k] == 0x55;
        if (blank) {
            // Never formatted nor written: the file keeps no record of it.
            image.freeTrack(h);
            image.freeSpeedMap(h);
            continue;
        }
        image.ensureTrack(h);
        G64Track& record = *image.trackRecords[h];
        record.length = length;
        std::memcpy(record.data, bytes, length);
        std::memset(record.data + length, 0, sizeof record.data - length);
    }
    if (!(headWrite && headEnable)) diskNeedSave = 0;
    return 1;
}
