// One Commodore 1541 disk drive (devices 8 to 11): a computer of its own with
// a 6502 (cpu1541.h), 2 KB of RAM, 16 KB of ROM, two 6522 VIAs (via6522.h),
// the disk mechanics (disk/disk_head.h) and the link to the C64's serial bus
// and parallel cable (bus_lines.h).
//
// The drive keeps its own time in drive cycles from the start of the current
// frame and runs just behind the C64 in slices: after every 6510 slice the
// machine calls runUntil, which runs it to 10 drive cycles before the drive
// time of the C64's cycle. Every timed activity is one of ten slots of a
// small scheduler; the processor counts its bus cycles down to the next one.
// C64 writes to the bus are queued with their drive time; C64 reads let the
// drive catch up first, or take its output from the log of changes it made
// after its stop time. A drive without activity for 250 frames sleeps.
#pragma once
#include <cstdint>

#include "drive/cpu1541.h"
#include "drive/disk/disk_head.h"
#include "drive/via6522.h"
#include "machine/nmos6502/cpu_registers.h"

struct SerialBus;
struct ParallelCable;
class StateWriter;
class StateReader;
class G64Image;

// One extra memory area of a drive, as read from the ROM set.
struct MemoryExpansionRecord {
    int kind;       // 0 RAM, 1 ROM, other values ignored
    int start;
    int length;
};

// The scheduler's slots (index into the handler table).
enum DriveEvent : uint32_t {
    EventStop, EventException, EventVia1Timer1, EventVia1Timer2, EventVia2Timer1,
    EventVia2Timer2, EventFrameWrap, EventHead, EventBusQueue, EventStepper,
    driveEventCount,
};

// Tags of the drive's map: 0 RAM, 1 ROM, $80 + r VIA1 register r, $90 + r
// VIA2 register r, and these.
constexpr uint32_t DriveTagRam = 0x00;
constexpr uint32_t DriveTagRom = 0x01;
constexpr uint32_t DriveTagVia1 = 0x80;
constexpr uint32_t DriveTagVia2 = 0x90;
constexpr uint32_t DriveTagMirror = 0xFD;     // $0800-$0FFF: the RAM again
constexpr uint32_t DriveTagNone = 0xFE;       // no device: reads 0, writes lost
constexpr uint32_t DriveTagWrap = 0xFF;       // $10000-$100FF: indexed addresses past $FFFF

constexpr uint32_t driveIdle = 0xFFFF;     // an idle slot

using DriveEventHandler = uint32_t (*)(C1541& drive);

// The C64's bus writes waiting for the drive to reach their time: serial
// lines, or a parallel byte with bit 8 set. The slot at writeIndex is free
// and holds the idle time, so an empty queue offers 0xFFFF to the scheduler.
struct BusWriteQueue {
    static constexpr uint32_t size = 4096;
    static constexpr uint32_t parallelEntry = 0x100;
    uint32_t writeIndex = 0;    // state tag "c64busoutListIndex1"
    uint32_t readIndex = 0;     // state tag "c64busoutListIndex2"
    uint32_t values[size] = {};
    uint32_t times[size] = {};
};

// A change of the drive's own output made after its stop time.
struct BusChange {
    uint32_t cycle;     // drive time of the change
    uint32_t frame;     // frameCounter at the change
    uint32_t value;     // the output as it was before the change
};

struct BusChangeLog {
    static constexpr uint32_t size = 16;
    BusChange records[size] = {};
    uint32_t count = 0;         // state tag "serialChangesIndex" / "parallellChangesIndex"
};

class C1541 {
public:
    // --- c1541.cpp: object, timing, registers, disk and status ---
    C1541(int driveIndex, SerialBus* serialBus, ParallelCable* parallelCable);
    ~C1541();       // releases the drive's serial output line (0xFF)
    C1541(const C1541&) = delete;
    C1541& operator=(const C1541&) = delete;
    void setCycleRatio(int c64CyclesPerFrame, int driveCyclesPerFrame);
    void seekDirectoryTrack();
    void setRegisters(const CpuRegisters& in);
    CpuRegisters* getRegisters(CpuRegisters* out);
    // The disk: a D64 image (kind: the track count, D64ErrorBlock when the
    // error bytes follow) or a G64 image inserted, or taken back out.
    void insertD64(const uint8_t* image, int kind);
    void extractD64(uint8_t* out, int kind);
    int insertG64(const G64Image& image);
    int extractG64(G64Image& image);
    uint16_t getCycle() const { return uint16_t(cycle); }
    int getHalfTrack() const { return int(disk.track); }
    int getHeadMode() const { return disk.getHeadMode(); }
    int isMotorOn() const { return int(disk.motorEnable); }
    int isDiskDirty() const { return int(disk.diskNeedSave); }
    int isWriteProtected() const { return int(disk.writeProtect); }
    void setWriteProtect(int on) { disk.setWriteProtect(on); }
    int isLedOn() const { return (vias[1].regs[ViaOrb] >> 3) & 1; }
    int isInactive() const { return inactiveTimer >= sleepFrames; }

    // --- drive_scheduler.cpp: the slots, the dispatch and the catch-up ---
    void runUntil(int c64Cycle, int c64Frame);
    uint32_t dispatchEvents();
    void selectNextEvent();
    // The Stop slot against the earliest other slot (both kept up to date
    // by selectNextEvent): what arming and dropping the Stop cost, twice in
    // every catch-up run.
    void placeStop() {
        if (stopcy < nextOtherTime || (stopcy == nextOtherTime && !nextOtherBeforeStop)) {
            eventcy = stopcy;
            eventHandler = stopEvent;
        } else {
            eventcy = nextOtherTime;
            eventHandler = nextOtherHandler;
        }
    }
    void requestInterruptCheck(uint32_t countdown);
    uint32_t reschedule(uint32_t countdown);
    // The processor's early stop: the Stop is dropped and the drive's time
    // becomes now; returns the new countdown.
    uint32_t dropStop(uint32_t countdown);
    // Arms the Stop slot at stop (a time of this frame or beyond) and runs
    // the processor there; the change logs start empty. Inline: every serial
    // read of the C64 comes here.
    void runTo(uint32_t stop) {
        stopcy = stop;
        placeStop();
        serialChanges.count = 0;
        parallelChanges.count = 0;
        // A slot left in the past (only odd loaded values can do that) is
        // served at the next cycle instead of after a wrap of the countdown.
        uint32_t countdown = eventcy - cycle;
        if (countdown == 0 || countdown > 0x7FFFFFFF)
            countdown = 1;
        uint32_t left = cpu.run(countdown);
        cycle = eventcy - left;
    }
    // The stop time for drive time t of C64 frame f when the drive is behind
    // it (false when it is already there or past it): t in the same frame,
    // in an older frame one or two frames on (a drive three or more frames
    // behind restarts its count two back).
    bool stopTimeFor(uint32_t t, int f, uint32_t* stop) {
        int behind = f - int(frameCounter);
        if (behind == 0) {
            *stop = t;
            return t > cycle;
        }
        if (behind < 0)
            return false;
        if (behind == 1) {
            *stop = t + cyclesFrame;
        } else {
            *stop = t + 2 * cyclesFrame;
            if (behind > 2)
                frameCounter = uint32_t(f - 2);
        }
        return true;
    }
    static uint32_t stopEvent(C1541& d);
    static uint32_t exceptionEvent(C1541& d);
    static uint32_t frameWrapEvent(C1541& d);
    static uint32_t headEvent(C1541& d);
    static uint32_t stepperEvent(C1541& d);

    // --- serial_link.cpp: the serial bus and the parallel cable ---
    void readSerialBus(int c64Cycle, int c64Frame);
    void writeSerialBus(int c64Cycle, int c64Frame);
    void readParallel(int c64Cycle, int c64Frame);
    void writeParallel(int c64Cycle, int c64Frame);
    void setParallelCable(int on);
    static uint32_t busQueueEvent(C1541& d);
    void queueBusWrite(uint32_t value, uint32_t time);
    void applyBusWrite(uint32_t value, uint32_t now);
    // The AND of the other drives' published outputs.
    uint32_t otherDrivesOut() const;
    void updateBusIn();                         // c1541BusIn from the three outputs
    // A VIA1 output write at now: logged when it lies after the stop.
    void logChange(BusChangeLog& log, uint32_t now, uint32_t oldValue);
    // The output valid at (t, f) from the log, or current when none lies after.
    static uint32_t outputAt(const BusChangeLog& log, uint32_t t, int f, uint32_t current);
    void buildBusOutputTable();
    uint32_t c64InputOf(uint32_t lines) const;
    uint32_t driveInputOf(uint32_t lines) const;

    // --- memory_map.cpp: the tag map, ROM, power-on and monitor access ---
    void buildMemoryMap();
    void loadRom(int address, int length, const uint8_t* bytes);
    void setMemoryExpansion(const MemoryExpansionRecord* records, int count);
    // The part of an area inside $0000-$FFFF; false when nothing of it is.
    static bool clipMemoryArea(int start, int length, uint32_t* from, uint32_t* to);
    void powerOn();
    void reset();
    void peekMemory(int address, int count, uint8_t* out) const;
    void pokeMemory(int address, int count, const uint8_t* bytes);
    uint8_t peekVia(int v, uint32_t r) const;

    // --- drive_state.cpp: the drive's part of a snapshot ---
    // The records of "CPU1541" in their fixed order; the machine calls them
    // for each drive in index order inside its own section.
    int saveState(StateWriter& writer);
    // 0 without a change when the reader's next drive header is missing;
    // else the drive powers on, takes every record found before the next
    // drive's part (values outside its structures are refused) and 1.
    int loadState(StateReader& reader);

    // --- via6522.cpp: interrupt flags and the timer events ---
    void raiseViaFlag(int v, uint32_t bits, uint32_t now);
    void clearViaFlags(int v, uint32_t bits);
    void dropViaIrqWhenIdle(int v);
    template <int V, int T> static uint32_t viaTimerEvent(C1541& d);

    static constexpr uint32_t sleepFrames = 250;
    // A ROM set gives a few extra areas; a loaded state more than this is refused.
    static constexpr int maxMemoryAreas = 64;
    static constexpr int cycleTableSize = 19656 + 256;
    // C64 cycle of the frame to drive cycle, shared by all drives and rebuilt
    // by the last setCycleRatio.
    static uint16_t cycleTable[cycleTableSize];

    // The scheduler's slots (0xFFFF idle; the VIA times and the head's and
    // stepper's slots are kept with their owners).
    uint32_t eventcy = 0;               // the next due event's time
    uint32_t stopcy = driveIdle;
    uint32_t exceptioncy = driveIdle;
    uint32_t wrapcy = 19950;            // always cyclesFrame
    DriveEventHandler eventHandler = nullptr;
    // The earliest slot but Stop, and whether it runs before a Stop due at
    // the same time (BusQueue and FrameWrap do).
    uint32_t nextOtherTime = driveIdle;
    DriveEventHandler nextOtherHandler = nullptr;
    bool nextOtherBeforeStop = false;
    DriveEventHandler eventHandlers[driveEventCount];
    uint32_t cycle = 0;                 // where the last run ended
    uint32_t cyclesFrame = 19950;       // drive cycles per C64 frame
    uint32_t c64CyclesFrame = 19656;
    uint32_t stoppedCycle = 0;          // when the Stop event last fired

    // What every catch-up run and serial read touches sits here, next to the
    // scheduler's words and before the large arrays: the link's lines
    // (bit 0 DATA, 1 CLK, 2 ATN, 3 + n drive n's ATN acknowledge;
    // 1 = released), the change logs and the frame and sleep counts.
    SerialBus* const serialBus;
    ParallelCable* const parallelCable;
    uint32_t c64BusOut = 7;             // the C64's lines as applied here
    uint32_t c1541BusOut = 0xFF;        // this drive's own lines
    uint32_t periBusOut = 7;            // the other drives' lines
    uint32_t c1541BusIn = 0xFF;         // VIA1 port B inputs as the drive reads them
    uint32_t c64ParOut = 0xFF;          // the C64's cable byte as applied here
    uint32_t c1541ParOut = 0xFF;        // NOT DDRA OR ORA of VIA1
    uint32_t inactiveTimer = 0;         // frames without activity, up to 250
    uint32_t frameCounter = 1;
    int driveId;
    int32_t parallelCableOn = 0;        // state tag "enableParallell"
    BusChangeLog serialChanges;
    BusChangeLog parallelChanges;       // state tag "parallellChanges"

    CPU1541 cpu;
    VIA6522 vias[2];                    // VIA1, VIA2
    uint32_t nmiRestore = 0;            // the state record "nmirestore": always 0
    DiskHead disk;
    BusWriteQueue busQueue;
    uint32_t busOutputTable[256];       // VIA1 port B output to lines

    uint8_t tagMap[0x10000 + 0x100];
    MemoryExpansionRecord* memoryExpansion = nullptr;
    int memoryExpansionSize = 0;
};
