// The link between the C64 and a drive that runs behind it: C64 writes are
// queued with their drive time and applied by the BusQueue event; C64 reads
// let the drive catch up first, or, when it has run past the read's time,
// take its output from the log of the changes it made after its stop.
//
// Line values: bit 0 DATA, 1 CLK, 2 ATN, 3 + n drive n's ATN acknowledge;
// 1 = released, parties combine by AND.
#include "drive/c1541.h"

#include "drive/bus_lines.h"

namespace {

constexpr uint32_t queueMask = BusWriteQueue::size - 1;

// The C64's CIA2 port A output (bit 3 ATN, 4 CLK, 5 DATA out; 1 pulls low)
// as lines.
struct C64LineTable {
    uint8_t lines[256];
    constexpr C64LineTable() : lines() {
        for (int v = 0; v < 256; v++)
            lines[v] = uint8_t(0xF8 | ((v & 0x20) ? 0 : 1) | ((v & 0x10) ? 0 : 2) |
                               ((v & 0x08) ? 0 : 4));
    }
};
constexpr C64LineTable c64Lines;

// The inputs of both sides for each set of present drives: a present drive
// whose ATN acknowledge equals the ATN line pulls DATA low.
struct InputTables {
    uint8_t c64[16][256];
    uint8_t drive[16][256];
    constexpr InputTables() : c64(), drive() {
        for (int present = 0; present < 16; present++) {
            for (int v = 0; v < 256; v++) {
                int d = v;
                for (int k = 0; k < 4; k++)
                    if ((present >> k) & 1 && ((v >> 2) & 1) == ((v >> (3 + k)) & 1))
                        d &= ~1;
                c64[present][v] = uint8_t(0x3F | ((d & 1) << 7) | (((v >> 1) & 1) << 6));
                drive[present][v] = uint8_t(0x7A | (((v >> 2) & 1) ? 0 : 0x80) |
                                            (((v >> 1) & 1) ? 0 : 0x04) | ((d & 1) ? 0 : 0x01));
            }
        }
    }
};
constexpr InputTables inputTables;

}  // namespace

uint32_t C1541::c64InputOf(uint32_t lines) const {
    return inputTables.c64[serialBus->drivesPresent & 15][lines & 0xFF];
}

uint32_t C1541::driveInputOf(uint32_t lines) const {
    return inputTables.drive[serialBus->drivesPresent & 15][lines & 0xFF];
}

// Indexed by (NOT DDRB OR ORB) AND $1A: PB1 DATA OUT, PB3 CLK OUT, PB4 ATN
// acknowledge. A pin set to input counts as 1 and so pulls its line low.
void C1541::buildBusOutputTable() {
    for (uint32_t v = 0; v < 256; v++) {
        uint32_t lines = 0xFF & ~(1u << (3 + driveId));
        if (v & 0x02) lines &= ~1u;
        if (v & 0x08) lines &= ~2u;
        if (v & 0x10) lines |= 1u << (3 + driveId);
        busOutputTable[v] = lines;
    }
}

uint32_t C1541::otherDrivesOut() const {
    uint32_t lines = 0xFF;
    for (int k = 0; k < 4; k++)
        if (k != driveId)
            lines &= serialBus->serC1541Out[k];
    return lines;
}

void C1541::updateBusIn() {
    c1541BusIn = driveInputOf(periBusOut & c1541BusOut & c64BusOut);
}

void C1541::logChange(BusChangeLog& log, uint32_t now, uint32_t oldValue) {
    if (!(cpu.requests & RequestStop) || now == stoppedCycle || log.count >= BusChangeLog::size)
        return;
    log.records[log.count++] = {now, frameCounter, oldValue};
}

uint32_t C1541::outputAt(const BusChangeLog& log, uint32_t t, int f, uint32_t current) {
    uint32_t n = log.count < BusChangeLog::size ? log.count : BusChangeLog::size;
    for (uint32_t i = 0; i < n; i++) {
        const BusChange& r = log.records[i];
        if (int(r.frame) > f || (int(r.frame) == f && r.cycle > t))
            return r.value;
    }
    return current;
}

// A write that finds the queue full lets the drive reach the oldest entry
// first (an REU transfer to a fixed $DD00 writes once a cycle for a long
// time); a write whose time the drive then passed applies at once.
void C1541::queueBusWrite(uint32_t value, uint32_t time) {
    BusWriteQueue& q = busQueue;
    q.readIndex &= queueMask;
    q.writeIndex &= queueMask;
    if (((q.writeIndex + 1) & queueMask) == q.readIndex) {
        uint32_t oldest = q.times[q.readIndex];
        if (oldest != driveIdle && oldest > cycle) {
            runTo(oldest);
            serialBus->serC1541Out[driveId] =
                serialChanges.count ? serialChanges.records[0].value : c1541BusOut;
        }
        if (((q.writeIndex + 1) & queueMask) == q.readIndex) {
            applyBusWrite(q.values[q.readIndex], cycle);
            q.readIndex = (q.readIndex + 1) & queueMask;
            selectNextEvent();
        }
        if (time <= cycle) {
            applyBusWrite(value, cycle);
            selectNextEvent();
            return;
        }
    }
    uint32_t w = q.writeIndex;
    q.values[w] = value;
    q.times[w] = time;
    // Into an empty queue: the new oldest entry, which runs first of all
    // the events due at its time.
    if (w == q.readIndex && time <= nextOtherTime) {
        nextOtherTime = time;
        nextOtherHandler = busQueueEvent;
        nextOtherBeforeStop = true;
        placeStop();
    }
    q.writeIndex = (w + 1) & queueMask;
    q.times[q.writeIndex] = driveIdle;
}

// CA1 sees the inverted ATN line: with PCR bit 0 set ATN pulled low raises
// it, with bit 0 clear its release does.
void C1541::applyBusWrite(uint32_t value, uint32_t now) {
    if (value & BusWriteQueue::parallelEntry) {
        c64ParOut = value & 0xFF;
        raiseViaFlag(0, ViaFlagCb1, now);
        return;
    }
    if (value == c64BusOut)
        return;
    if ((value ^ c64BusOut) & 4) {
        bool atnLow = !(value & 4);
        bool risingEdge = vias[0].regs[ViaPcr] & 1;
        if (atnLow == risingEdge)
            raiseViaFlag(0, ViaFlagCa1, now);
    }
    c64BusOut = value;
    updateBusIn();
}

uint32_t C1541::busQueueEvent(C1541& d) {
    uint32_t now = d.eventcy;
    BusWriteQueue& q = d.busQueue;
    uint32_t i = q.readIndex & queueMask;
    if (i != (q.writeIndex & queueMask)) {
        d.applyBusWrite(q.values[i], now);
        q.readIndex = (i + 1) & queueMask;
    } else {
        q.times[i] = driveIdle;
    }
    d.selectNextEvent();
    return now;
}

namespace {

// The drive times of the C64's accesses: reads look at the drive about one
// drive cycle before the access, writes take effect one after it. Both are
// floor(c * drive cycles / C64 cycles) for c one before or after the
// access: the cycle table's entries, which reach 256 cycles past the frame.
int driveTimeAt(const C1541& d, int c) {
    if (c >= 0 && uint32_t(c) < d.c64CyclesFrame + 256)
        return C1541::cycleTable[c];
    return int(double(c) * d.cyclesFrame / d.c64CyclesFrame);
}

int serialReadTime(const C1541& d, int c, int* f) {
    int t = driveTimeAt(d, c - 1);
    if (t < 0) {
        t += int(d.cyclesFrame);
        --*f;
    }
    return t;
}

int serialWriteTime(const C1541& d, int c, int* f) {
    int t = driveTimeAt(d, c + 1);
    if (t > int(d.cyclesFrame)) {
        t -= int(d.cyclesFrame);
        ++*f;
    }
    return t;
}

uint32_t tableEntry(int c) {
    if (c < 0) c = 0;
    if (c >= C1541::cycleTableSize) c = C1541::cycleTableSize - 1;
    return C1541::cycleTable[c];
}

int parallelReadTime(const C1541& d, int c, int* f) {
    uint32_t e = tableEntry(c);
    if (e == 0) {
        --*f;
        return int(d.cyclesFrame) - 1;
    }
    return int(e) - 1;
}

int parallelWriteTime(int c) { return int(tableEntry(c)) + 1; }

}  // namespace

void C1541::readSerialBus(int c64Cycle, int c64Frame) {
    int f = c64Frame;
    uint32_t t = uint32_t(serialReadTime(*this, c64Cycle, &f));
    periBusOut = otherDrivesOut();
    uint32_t c64Side = c64Lines.lines[serialBus->serC64Out & 0xFF];
    uint32_t stop;
    uint32_t out = c1541BusOut;
    if (stopTimeFor(t, f, &stop)) {
        runTo(stop);
        out = serialChanges.count ? serialChanges.records[0].value : c1541BusOut;
        serialBus->serC64In = c64InputOf(c64Side & out & periBusOut);
    } else if (serialChanges.count) {
        out = outputAt(serialChanges, t, f, c1541BusOut);
        serialBus->serC64In = c64InputOf(c64Side & out & periBusOut);
    } else {
        serialBus->serC64In = c64InputOf(c64BusOut & periBusOut & c1541BusOut);
    }
    serialBus->serC1541Out[driveId] = out;
    inactiveTimer = 0;
}

// The queued time of drive time t in C64 frame f: the drive's own frame
// count decides how many frames on it lies; false when the drive is past it.
static bool queueTimeFor(const C1541& d, uint32_t t, int f, uint32_t* time) {
    int ahead = f - int(d.frameCounter);
    if (ahead == 0 && t > d.cycle) {
        *time = t;
        return true;
    }
    if (ahead <= 0)
        return false;
    *time = t + (ahead == 1 ? 1 : 2) * d.cyclesFrame;
    return true;
}

void C1541::writeSerialBus(int c64Cycle, int c64Frame) {
    int f = c64Frame;
    uint32_t t = uint32_t(serialWriteTime(*this, c64Cycle, &f));
    uint32_t lines = c64Lines.lines[serialBus->serC64Out & 0xFF];
    uint32_t time;
    if (queueTimeFor(*this, t, f, &time)) {
        queueBusWrite(lines, time);
    } else {
        // Already past: applied at once, without an ATN edge for VIA1.
        c64BusOut = lines;
        updateBusIn();
    }
    inactiveTimer = 0;
}

void C1541::readParallel(int c64Cycle, int c64Frame) {
    int f = c64Frame;
    uint32_t t = uint32_t(parallelReadTime(*this, c64Cycle, &f));
    periBusOut = otherDrivesOut();
    uint32_t stop;
    if (stopTimeFor(t, f, &stop)) {
        runTo(stop);
        parallelCable->parC64In = parallelChanges.count ? parallelChanges.records[0].value : c1541ParOut;
    } else {
        parallelCable->parC64In = outputAt(parallelChanges, t, f, c1541ParOut);
    }
    if (parallelCable->parC64OutFlag) {
        parallelCable->parC64OutFlag = 0;
        raiseViaFlag(0, ViaFlagCb1, cycle);
        selectNextEvent();
    }
    inactiveTimer = 0;
}

void C1541::writeParallel(int c64Cycle, int c64Frame) {
    uint32_t t = uint32_t(parallelWriteTime(c64Cycle));
    uint32_t time;
    if (queueTimeFor(*this, t, c64Frame, &time)) {
        queueBusWrite(parallelCable->parC64Out | BusWriteQueue::parallelEntry, time);
        parallelCable->parC64OutFlag = 0;
    } else {
        c64ParOut = parallelCable->parC64Out & 0xFF;
        if (parallelCable->parC64OutFlag) {
            parallelCable->parC64OutFlag = 0;
            raiseViaFlag(0, ViaFlagCb1, cycle);
            selectNextEvent();
        }
    }
    inactiveTimer = 0;
}

// Opcode fetches from the port A registers keep the plain read.
void C1541::setParallelCable(int on) {
    parallelCableOn = on ? 1 : 0;
    DriveReadHandler* read = cpu.readHandlers;
    DriveWriteHandler* write = cpu.writeHandlers;
    read[DriveTagVia1 + ViaOra] = on ? via1ReadOraCable : viaReadHandlers[0][ViaOra];
    read[DriveTagVia1 + ViaOraNoHandshake] =
        on ? via1ReadOraNoHandshakeCable : viaReadHandlers[0][ViaOraNoHandshake];
    write[DriveTagVia1 + ViaOra] = on ? via1WriteOraCable : viaWriteHandlers[0][ViaOra];
    write[DriveTagVia1 + ViaDdra] = on ? via1WriteDdraCable : viaWriteHandlers[0][ViaDdra];
    write[DriveTagVia1 + ViaOraNoHandshake] =
        on ? via1WriteOraNoHandshakeCable : viaWriteHandlers[0][ViaOraNoHandshake];
}
