// The 1541 disk drive as the machine sees it (devices 8 to 11). This is the
// least a drive needs to be for the C64 to run without disks: a drive that
// never drives the serial bus or the parallel cable (both read released,
// 0xFF), has no disk and sleeps. The full drive comes with its own work.
#pragma once
#include <cstdint>

struct SerialBus;
struct ParallelCable;
class StateWriter;
class StateReader;
class G64Image;

// One extra memory area of a drive, as read from the ROM set.
struct MemoryExpansionRecord {
    int kind;       // 0 RAM, 1 ROM
    int start;
    int length;
};

class C1541 {
public:
    C1541(int driveIndex, SerialBus* serialBus, ParallelCable* parallelCable);
    ~C1541();       // releases the drive's serial output line (0xFF)
    C1541(const C1541&) = delete;
    C1541& operator=(const C1541&) = delete;

    void setCycleRatio(int c64CyclesPerFrame, int driveCyclesPerFrame);
    void powerOn();
    void reset();

    // The catch-up with the machine's time (c64Cycle of frame c64Frame).
    void runUntil(int c64Cycle, int c64Frame);
    void readSerialBus(int c64Cycle, int c64Frame);
    void writeSerialBus(int c64Cycle, int c64Frame);
    void readParallel(int c64Cycle, int c64Frame);
    void writeParallel(int c64Cycle, int c64Frame);
    void setParallelCable(int on);
    uint16_t getCycle() const;

    void peekMemory(int address, int count, uint8_t* out) const;
    void pokeMemory(int address, int count, const uint8_t* bytes);
    void loadRom(int address, int length, const uint8_t* bytes);
    void setMemoryExpansion(const MemoryExpansionRecord* records, int count);

    // The disk: a D64 image (kind: the track count, D64ErrorBlock when the
    // error bytes follow) or a G64 image inserted, or taken back out.
    void insertD64(const uint8_t* image, int kind);
    void extractD64(uint8_t* out, int kind);
    int insertG64(const G64Image& image);
    int extractG64(G64Image& image);

    int isDiskDirty() const { return 0; }
    int isLedOn() const { return 0; }
    int isInactive() const { return 1; }
    int getHeadMode() const { return 2; }
    int getHalfTrack() const { return 36; }

    int driveIndex;
    SerialBus* serialBus;
    ParallelCable* parallelCable;
    int c64CyclesPerFrame = 19656;
    int driveCyclesPerFrame = 19950;
    int parallelCableOn = 0;
    int frame = 0;
    uint32_t driveCycle = 0;
};
