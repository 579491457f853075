// The surface and the head as a snapshot keeps them: the stepper phase, the
// geometry of the 84 half-tracks, the head's half-track, each half-track's
// bytes, then the head, motor and disk-change fields.
//
// A snapshot is outside input. A half-track length outside 1 to 7,928 is
// refused (the half-track keeps the length it had), a track record gives as
// many bytes as the half-track's length and no more, sectors and byte times always follow
// the zone table, a half-track or head state that does not exist is refused
// and the head's position stays inside its track. headFraction (optional:
// older files restart it at 0) is kept below one cycle; the D64 error bytes are not part of it and stay as they were.
#include <algorithm>

#include "drive/disk/disk_head.h"
#include "foundation/state_file.h"

namespace {

struct WordField {
    const char* tag;
    uint32_t DiskHead::*field;
};

// "trackIndex" comes first; "trackLen" and "headCycles" are the half-track's
// own and only read past.
const WordField headFields[] = {
    {"headEnable", &DiskHead::headEnable},
    {"headWrite", &DiskHead::headWrite},
    {"headState", &DiskHead::headState},
    {"headShift", &DiskHead::headShift},
    {"headCycles", &DiskHead::headCycles},
    {"headWriteData", &DiskHead::headWriteData},
    {"headOnes", &DiskHead::headOnes},
    {"headProtect", &DiskHead::headProtect},
    {"motorEnable", &DiskHead::motorEnable},
    {"id1", &DiskHead::id1},
    {"id2", &DiskHead::id2},
    {"diskChangeCount", &DiskHead::diskChangeCount},
    {"diskInserted", &DiskHead::diskInserted},
    {"diskNeedSave", &DiskHead::diskNeedSave},
};

// The longest run of 1 bits a mark can have started inside a byte with.
constexpr uint32_t maxHeadShift = 8;
// The disk-change sequence starts at this count.
constexpr uint32_t diskChangeStartCount = 50;

String trackTag(int halfTrack) { return String("tracks") + String(halfTrack); }

}  // namespace

void DiskHead::saveState(StateWriter& w) {
    w.writeUInt("stepMotor", stepMotor);
    w.writeUIntArray("tracksLen", tracksLen, halfTrackCount);
    w.writeUIntArray("tracksSector", tracksSector, halfTrackCount);
    w.writeUIntArray("tracksCyclesData", tracksCyclesData, halfTrackCount);
    w.writeUInt("track", track);
    for (int h = 0; h < halfTrackCount; ++h) w.writeBytes(trackTag(h), tracks[h], int(tracksLen[h]));
    w.writeUInt("trackIndex", trackIndex);
    w.writeUInt("trackLen", trackLen);
    for (const WordField& f : headFields) w.writeUInt(f.tag, this->*f.field);
    w.writeInt("headFraction", headFraction);
}

void DiskHead::loadState(StateReader& r) {
    r.readUInt("stepMotor", &stepMotor);
    stepMotor &= 3;

    uint32_t lengths[halfTrackCount];
    std::copy(tracksLen, tracksLen + halfTrackCount, lengths);
    r.readUIntArray("tracksLen", lengths, halfTrackCount);
    uint32_t ignored[halfTrackCount];
    r.readUIntArray("tracksSector", ignored, halfTrackCount);
    r.readUIntArray("tracksCyclesData", ignored, halfTrackCount);
    for (int h = 0; h < halfTrackCount; ++h) {
        if (lengths[h] >= 1 && lengths[h] <= uint32_t(maxTrackLength)) tracksLen[h] = lengths[h];
        tracksSector[h] = zoneOf(h).sectors;
        tracksCyclesData[h] = zoneOf(h).cyclesPerByte;
    }

    uint32_t halfTrack = track;
    r.readUInt("track", &halfTrack);
    if (halfTrack < uint32_t(halfTrackCount)) track = halfTrack;
    for (int h = 0; h < halfTrackCount; ++h) r.readBytes(trackTag(h), tracks[h], int(tracksLen[h]));

    r.readUInt("trackIndex", &trackIndex);
    uint32_t scratch;
    r.readUInt("trackLen", &scratch);
    const uint32_t stateBefore = headState;
    for (const WordField& f : headFields) r.readUInt(f.tag, &(this->*f.field));

    if (headState > HeadReadShifted) headState = stateBefore;
    if (headShift > maxHeadShift) headShift = 0;
    headWriteData &= 0xFF;
    diskChangeCount = std::min(diskChangeCount, diskChangeStartCount);
    headFraction = 0;
    r.readInt("headFraction", &headFraction, 0);
    if (headFraction < 0 || headFraction >= 32768) headFraction = 0;   // below one cycle
    trackBuffer = tracks[track];
    trackLen = tracksLen[track];
    headCycles = tracksCyclesData[track];
    if (trackIndex >= trackLen) trackIndex = 0;
}
