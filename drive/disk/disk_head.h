// The disk in a 1541 and the mechanics around it: 84 half-track buffers of
// GCR bytes as they stand on the surface, the read/write head as a small
// state machine timed to 1/32,768 of a cycle (one event per byte, never per
// bit), the stepper, the spindle motor and the disk-change sequence with its
// write-protect sensor.
//
// The head drives three lines of its drive: VIA2's port A pins (the byte
// under the head), VIA2's port B pins (bit 7 SYNC, 0 = mark under the head;
// bit 4 the write-protect sensor, 0 = protected) and the processor's
// overflow word (byte ready sets it to $80). The drive points the three
// pointers at them before the first event. The head owns two slots of the
// drive's scheduler, headcy and stepCy (0xFFFF idle); after every call that
// can move them the drive recomputes its next event.
#pragma once
#include <cstdint>

class G64Image;

enum HeadState : uint32_t {
    HeadOff = 0,
    HeadRead = 1,
    HeadSyncStart = 2,
    HeadSync = 3,
    HeadSyncEnd = 4,
    HeadWrite = 5,
    HeadReadShifted = 6,
};

// Layout of a D64 image: the track count (35 or 40) in the low 16 bits,
// D64ErrorBlock set when one error byte per sector follows the sectors.
constexpr int D64ErrorBlock = 0x10000;

class DiskHead {
public:
    static constexpr int halfTrackCount = 84;
    static constexpr int maxTrackLength = 7928;   // the longest track a G64 record holds
    static constexpr uint32_t idleTime = 0xFFFF;

    // disk_head.cpp
    DiskHead();     // zone geometry, every buffer $55, the marks on half-tracks 71-83
    void powerOn(); // head on half-track 36 at byte 0, off, motor off, slots idle
    // The head event at headcy (= now): the handler of headState. frameCounter
    // and now seed the noise a zero byte reads as.
    void headEvent(uint32_t now, uint32_t frameCounter);
    void stepperEvent();                                    // at stepCy
    void writePcr(uint32_t value, uint32_t oldPcr, uint32_t ora);  // VIA2 register 12
    void writePortB(uint32_t value, uint32_t oldOrb, uint32_t now); // stepper and motor of VIA2 ORB
    // One step of the disk-change sequence at a frame wrap (now = the new
    // frame's time); true when the sensor fell from 1 to 0 in this step.
    bool diskChangeStep(uint32_t now);
    void diskChangeStart();
    void rebaseFrame(uint32_t cyclesFrame);     // headcy and stepCy into the next frame
    int getHeadMode() const;                    // 2 off, 1 writing, 0 reading or in a sync state
    void setWriteProtect(int on);
    uint8_t* trackData(int halfTrack);

    // d64_disk.cpp
    void insertD64(const uint8_t* image, int kind);
    void extractD64(uint8_t* out, int kind);
    int decodeSector(int trackIndex, int sector, uint8_t* out) const;  // 0, 20, 21, 22, 23 or 27

    // g64_disk.cpp
    int insertG64(const G64Image& image);
    int extractG64(G64Image& image);

    uint32_t* portAPins = nullptr;
    uint32_t* portBPins = nullptr;
    uint32_t* byteReady = nullptr;

    // The surface: half-track h's bytes at trackData(h), tracksLen[h] long.
    uint8_t tracks[halfTrackCount][maxTrackLength];
    uint32_t tracksLen[halfTrackCount];
    uint32_t tracksSector[halfTrackCount];
    uint32_t tracksCyclesData[halfTrackCount];
    uint32_t id1 = 0, id2 = 0;
    uint8_t errorBytes[768] = {};

    // The head over it.
    uint32_t track = 0;
    uint8_t* trackBuffer = nullptr;
    uint32_t trackIndex = 0;
    uint32_t trackLen = 0;
    uint32_t headcy = idleTime;
    int32_t headFraction = 0;
    uint32_t stepCy = idleTime;
    uint32_t headEnable = 0, headWrite = 0, headState = HeadOff, headShift = 0;
    uint32_t headCycles = 26, headWriteData = 0xFF, headOnes = 0, headProtect = 0;
    uint32_t motorEnable = 0, stepMotor = 0;
    uint32_t diskChangeCount = 0, diskInserted = 0, diskNeedSave = 0;
    uint32_t writeProtect = 0;  // the user's switch
};
