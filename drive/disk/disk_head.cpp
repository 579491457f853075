// Placeholder bodies until the head's own work lands: a disk that never
// turns and holds nothing.
#include "drive/disk/disk_head.h"

#include <cstring>

DiskHead::DiskHead() {
    std::memset(tracks, 0x55, sizeof tracks);
    for (int h = 0; h < halfTrackCount; ++h) {
        tracksLen[h] = 7695;
        tracksSector[h] = 21;
        tracksCyclesData[h] = 26;
    }
    trackBuffer = tracks[0];
    trackLen = tracksLen[0];
}
void DiskHead::powerOn() { headcy = stepCy = idleTime; }
void DiskHead::headEvent(uint32_t, uint32_t) { headcy = idleTime; }
void DiskHead::stepperEvent() { stepCy = idleTime; }
void DiskHead::writePcr(uint32_t, uint32_t, uint32_t) {}
void DiskHead::writePortB(uint32_t, uint32_t, uint32_t) {}
bool DiskHead::diskChangeStep(uint32_t) { return false; }
void DiskHead::diskChangeStart() {}
void DiskHead::rebaseFrame(uint32_t) {}
int DiskHead::getHeadMode() const { return 2; }
void DiskHead::setWriteProtect(int on) { writeProtect = on ? 1 : 0; }
uint8_t* DiskHead::trackData(int halfTrack) { return tracks[halfTrack]; }
void DiskHead::insertD64(const uint8_t*, int) {}
void DiskHead::extractD64(uint8_t*, int) {}
int DiskHead::decodeSector(int, int, uint8_t*) const { return 21; }
int DiskHead::insertG64(const G64Image&) { return 1; }
int DiskHead::extractG64(G64Image&) { return 1; }
