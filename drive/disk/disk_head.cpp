// The mechanics around the head: the surface's geometry, power-on, the head
// modes VIA2's PCR selects (CA2 high = head on, CB2 low = write), the
// stepper and motor of VIA2's port B, and the disk-change sequence the
// write-protect sensor shows.
#include "drive/disk/disk_head.h"

#include <cstring>

namespace {
constexpr uint32_t syncPin = 0x80;
constexpr uint32_t protectPin = 0x10;   // 0 = protected
constexpr uint32_t stepSettleCycles = 1000;
constexpr int firstMarkedHalfTrack = 71;
}  // namespace

const DiskHead::Zone& DiskHead::zoneOf(int halfTrack) {
    int z = 3;
    while (z > 0 && halfTrack < zones[z].firstHalfTrack) --z;
    return zones[z];
}

DiskHead::DiskHead()
    : portAPins(&unwiredLines[0]), portBPins(&unwiredLines[1]), byteReady(&unwiredLines[2]),
      portAOutput(&unwiredLines[3]) {
    for (int h = 0; h < halfTrackCount; ++h) blankHalfTrack(h);
    trackBuffer = tracks[0];
    trackLen = tracksLen[0];
}

void DiskHead::blankHalfTrack(int halfTrack) {
    if (halfTrack < 0 || halfTrack >= halfTrackCount) return;
    const Zone& zone = zoneOf(halfTrack);
    tracksLen[halfTrack] = zone.length;
    tracksSector[halfTrack] = zone.sectors;
    tracksCyclesData[halfTrack] = zone.cyclesPerByte;
    uint8_t* bytes = tracks[halfTrack];
    std::memset(bytes, 0x55, maxTrackLength);
    // The outer half-tracks a fresh disk already carries short marks on.
    if (halfTrack >= firstMarkedHalfTrack)
        for (int at = 0; at <= 3840; at += 256) bytes[at] = bytes[at + 1] = 0xFF;
}

void DiskHead::setTrackLength(int halfTrack, uint32_t length) {
    if (halfTrack < 0 || halfTrack >= halfTrackCount) return;
    // The stepper divides by it and the head wraps at it: never 0.
    tracksLen[halfTrack] = length < 1 ? 1 : length > uint32_t(maxTrackLength) ? maxTrackLength : length;
}

uint8_t* DiskHead::trackData(int halfTrack) {
    return halfTrack >= 0 && halfTrack < halfTrackCount ? tracks[halfTrack] : nullptr;
}

void DiskHead::powerOn() {
    moveHead(36);
    trackIndex = 0;
    stepMotor = headWrite = headEnable = motorEnable = 0;
    headFraction = 0;
    headShift = headOnes = 0;
    headState = HeadOff;
    writeProtect = 0;
    headcy = stepCy = idleTime;
}

void DiskHead::moveHead(uint32_t halfTrack) {
    track = halfTrack;
    trackBuffer = tracks[halfTrack];
    trackLen = tracksLen[halfTrack];
    headCycles = tracksCyclesData[halfTrack];
}

int DiskHead::getHeadMode() const {
    if (headState == HeadOff) return 2;
    return headState == HeadWrite ? 1 : 0;
}

// --- head modes ---

void DiskHead::enterWrite(uint32_t ora) {
    headWriteData = ora & 0xFF;
    headState = HeadWrite;
    // A protected disk takes no bytes, so it has nothing to save.
    if (!writeProtect) diskNeedSave = 1;
}

// A mode change replaces only the state: the head event keeps its time, so
// the new state acts at the byte boundary already scheduled.
void DiskHead::writePcr(uint32_t value, uint32_t oldPcr, uint32_t ora) {
    if ((value ^ oldPcr) & 0xE0) {
        if ((value & 0xE0) == 0xC0) {   // CB2 output low: write
            headWrite = 1;
            if (headEnable) enterWrite(ora);
        } else {
            if (headWrite && headEnable) {
                headOnes = 0;
                headState = HeadRead;
            }
            headWrite = 0;
        }
    }
    if ((value ^ oldPcr) & 0x0E) {
        if ((value & 0x0E) == 0x0E) {   // CA2 output high: head on
            headEnable = 1;
            if (headWrite) {
                enterWrite(ora);
            } else {
                headOnes = 0;
                headState = HeadRead;
            }
        } else {
            *portBPins |= syncPin;
            headEnable = 0;
            headState = HeadOff;
        }
    }
}

// --- stepper and motor ---

void DiskHead::writePortB(uint32_t value, uint32_t oldOrb, uint32_t now) {
    if ((value ^ oldOrb) & 3) {
        // The rotor settles for a while; only the phase it holds then counts.
        stepCy = now + stepSettleCycles;
        stepMotor = value & 3;
    }
    if ((value ^ oldOrb) & 4) {
        headFraction = 0;
        if (value & 4) {
            motorEnable = 1;
            if (diskInserted) headcy = now + headCycles;
        } else {
            motorEnable = 0;
            headcy = idleTime;
        }
    }
}

void DiskHead::stepperEvent() {
    uint32_t to = track;
    if (stepMotor == ((track + 1) & 3)) {
        if (track < uint32_t(halfTrackCount - 1)) to = track + 1;
    } else if (stepMotor == ((track - 1) & 3) && track > 0) {
        to = track - 1;
    }
    if (to != track) {
        const uint32_t oldLen = trackLen ? trackLen : 1;
        moveHead(to);
        // The disk turns on: the head lands at the same angle.
        trackIndex = uint32_t(uint64_t(trackIndex) * trackLen / oldLen);
        if (trackIndex >= trackLen) trackIndex = 0;
        if (headState == HeadReadShifted) {
            headState = HeadRead;
            headShift = 0;
        }
    }
    stepCy = idleTime;
}

// --- disk change ---

void DiskHead::diskChangeStart() {
    *portBPins |= syncPin;
    diskChangeCount = 50;
    diskInserted = 0;
    diskNeedSave = 0;
    headcy = stepCy = idleTime;
    headFraction = 0;
    headShift = 0;
    if (headState == HeadReadShifted) {
        headState = HeadRead;
        headOnes = 0;
    }
    headProtect = 0;
    moveHead(track < uint32_t(halfTrackCount) ? track : 36);
    if (trackIndex >= trackLen) trackIndex = 0;
}

bool DiskHead::diskChangeStep(uint32_t now) {
    if (diskChangeCount == 0) return false;
    const uint32_t before = *portBPins & protectPin;
    switch (diskChangeCount) {
    case 50: *portBPins &= ~protectPin; break;  // the disk's edge covers the sensor
    case 45: *portBPins |= protectPin; break;
    case 10: *portBPins &= ~protectPin; break;
    case 1:
        // Seated: the sensor sees the disk's notch, or the user's switch.
        if (writeProtect)
            *portBPins &= ~protectPin;
        else
            *portBPins |= protectPin;
        diskInserted = 1;
        if (motorEnable) {
            headcy = now + headCycles;
            headFraction = 0;
            trackIndex = 0;
            headOnes = 0;
            headShift = 0;
            // The head takes up the mode its lines select.
            headState = !headEnable ? HeadOff : headWrite ? HeadWrite : HeadRead;
        }
        break;
    default: break;
    }
    --diskChangeCount;
    return before && !(*portBPins & protectPin);
}

void DiskHead::setWriteProtect(int on) {
    writeProtect = on ? 1 : 0;
    if (diskChangeCount) return;    // the sequence sets the sensor when the disk is in
    if (writeProtect)
        *portBPins &= ~protectPin;
    else
        *portBPins |= protectPin;
}

void DiskHead::rebaseFrame(uint32_t cyclesFrame) {
    if (headcy != idleTime && headcy >= cyclesFrame) headcy -= cyclesFrame;
    if (stepCy != idleTime && stepCy >= cyclesFrame) stepCy -= cyclesFrame;
}
