// The disk in a 1541 and the mechanics around it: 84 half-track buffers of
// GCR bytes as they stand on the surface, the read/write head as a small
// state machine timed to 1/32,768 of a cycle (one event per byte, never per
// bit), the stepper, the spindle motor and the disk-change sequence with its
// write-protect sensor.
//
// The head drives three lines of its drive: VIA2's port A pins (the byte
// under the head), VIA2's port B pins (bit 7 SYNC, 0 = mark under the head;
// bit 4 the write-protect sensor, 0 = protected) and the processor's
// overflow word (byte ready sets it to $80); it reads a fourth, VIA2's
// output register A, for the bytes it writes. The drive points the four
// pointers at them before the first event (until then they point at lines
// of the head's own that nothing reads). The head owns two slots of the
// drive's scheduler, headcy and stepCy (0xFFFF idle); after every call that
// can move them the drive recomputes its next event.
//
// Not emulated: the flux level (a byte is the unit; a zero byte reads as
// noise), the density bits of port B (the byte time is the half-track's)
// and the head's settling after a step.
#pragma once
#include <cstddef>
#include <cstdint>

class G64Image;
class StateWriter;
class StateReader;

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

    // One speed zone of the surface: from its first half-track on, every
    // half-track has this length, this many sectors and this byte time.
    struct Zone {
        int firstHalfTrack;
        uint32_t length;
        uint32_t sectors;
        uint32_t cyclesPerByte;
    };
    static constexpr Zone zones[4] = {
        {0, 7695, 21, 26},   // tracks 1-17
        {34, 7145, 19, 28},  // tracks 18-24
        {48, 6670, 18, 30},  // tracks 25-30
        {60, 6250, 17, 32},  // tracks 31-42
    };
    static const Zone& zoneOf(int halfTrack);

    DiskHead(const DiskHead&) = delete;     // 670 KB of surface, and lines of its own
    DiskHead& operator=(const DiskHead&) = delete;

    // disk_head.cpp
    DiskHead();     // zone geometry, every buffer $55, the marks on half-tracks 71-83
    void powerOn(); // head on half-track 36 at byte 0, off, motor off, slots idle, switch off
    void stepperEvent();                                    // at stepCy
    void writePcr(uint32_t value, uint32_t oldPcr, uint32_t ora);  // VIA2 register 12
    void writePortB(uint32_t value, uint32_t oldOrb, uint32_t now); // stepper and motor of VIA2 ORB
    // One step of the disk-change sequence at a frame wrap (now = the new
    // frame's time); true when the sensor fell from 1 to 0 in this step.
    bool diskChangeStep(uint32_t now);
    // Ends every insertion. The drive also clears its inactivity count.
    void diskChangeStart();
    void rebaseFrame(uint32_t cyclesFrame);     // headcy and stepCy into the next frame
    int getHeadMode() const;                    // 2 off, 1 writing, 0 reading or in a sync state
    // The user's switch: while on, the sensor reads protected once the disk
    // is in and the head writes nothing.
    void setWriteProtect(int on);
    uint8_t* trackData(int halfTrack);          // nullptr outside 0 to 83
    // Half-track h's length, kept within 1 to maxTrackLength.
    void setTrackLength(int halfTrack, uint32_t length);
    // Half-track h as a fresh disk has it: the zone's length, all $55, and on
    // 71-83 the marks.
    void blankHalfTrack(int halfTrack);

    // head_states.cpp
    // The head event at headcy (= now): the handler of headState. frameCounter
    // and now seed the noise a zero byte reads as.
    void headEvent(uint32_t now, uint32_t frameCounter);

    // d64_disk.cpp
    // image holds the sectors of the kind (683 or 768 of 256 bytes; other
    // track counts up to 42 by the same zone table) and, for 35 or 40 tracks
    // with D64ErrorBlock, one error byte per sector after them.
    void insertD64(const uint8_t* image, int kind);
    // out takes as many bytes as insertD64 reads for that kind.
    void extractD64(uint8_t* out, int kind);
    int decodeSector(int trackIndex, int sector, uint8_t* out) const;  // 0, 20, 21, 22, 23 or 27
    static int d64SectorCount(int trackCount);  // sectors of the first trackCount tracks
    static int d64ImageSize(int kind);          // bytes insertD64 reads for the kind
    static int d64KindOfSize(size_t size);      // the kind a file of that size holds, or 0

    // g64_disk.cpp
    int insertG64(const G64Image& image);
    int extractG64(G64Image& image);

    // disk_state.cpp: the surface and the head in the drive's state, from
    // "stepMotor" to "diskNeedSave" (the drive writes the head's and the
    // stepper's times with its scheduler and the switch near its end).
    void saveState(StateWriter& writer);
    void loadState(StateReader& reader);

    uint32_t* portAPins;
    uint32_t* portBPins;
    uint32_t* byteReady;
    const uint32_t* portAOutput;    // VIA2 ORA

    // The surface: half-track h's bytes at trackData(h), tracksLen[h] long
    // (tracks, after the head's words).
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

    uint8_t tracks[halfTrackCount][maxTrackLength];

private:
    // disk_head.cpp
    void moveHead(uint32_t halfTrack);
    void enterWrite(uint32_t ora);

    // head_states.cpp
    void advanceBits(uint32_t bits);
    void nextByte();
    void startSyncOrWait();
    void readByte(uint32_t now, uint32_t frameCounter);
    void syncStart();
    void syncByte();
    void syncEnd();
    void readShifted();
    void writeByte();

    // Port A pins, port B pins, byte ready and ORA until the drive wires the
    // head to its own.
    uint32_t unwiredLines[4] = {0xFF, 0xFF, 0, 0xFF};
};
