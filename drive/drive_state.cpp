// The drive's part of a snapshot, "CPU1541": the scheduler, the processor
// (cpu1541_state.cpp), both VIAs, the link's lines, the surface and head
// (disk/disk_state.cpp), the bus write queue and change logs, the cable
// switch, the extra memory areas. The machine writes one part per drive, in
// index order, inside its own section.
//
// A snapshot is outside input. Loading powers the drive on and takes each
// record found before the next drive's part, so a record missing here is
// never taken from there; a value that would index past the drive's
// structures is refused and the power-on value stays. What follows from
// other values is rebuilt rather than trusted: the earliest VIA timer of
// each chip, the frame length (the machine's timing), the memory map, the
// cable's port A handlers, the next event.
#include <cstring>
#include <iterator>
#include <vector>

#include "drive/bus_lines.h"
#include "drive/c1541.h"
#include "foundation/state_file.h"

namespace {

// The records that alone stand between a drive's header and its
// processor's header.
const char* const schedulerTags[] = {
    "eventcy", "stopcy", "exceptioncy", "via1cy", "via1data", "via2cy",
    "via2data", "wrapcy", "headcy", "stepCy", "cycle", "cyclesFrame",
};

struct ViaWord {
    const char* tag;
    int via;
    uint32_t VIA6522::*field;
    uint32_t mask;      // the bits the chip holds
};

const ViaWord viaTimerWords[] = {
    {"via1Timer1Mode", 0, &VIA6522::timer1Mode, 1},
    {"via1Timer2Mode", 0, &VIA6522::timer2Mode, 1},
    {"via2Timer1Mode", 1, &VIA6522::timer1Mode, 1},
    {"via2Timer2Mode", 1, &VIA6522::timer2Mode, 1},
    {"via1Timer1IrqL", 0, &VIA6522::timer1Underflow, 0xFFFFFFFF},
    {"via1Timer2IrqL", 0, &VIA6522::timer2Underflow, 0xFFFFFFFF},
    {"via2Timer1IrqL", 1, &VIA6522::timer1Underflow, 0xFFFFFFFF},
    {"via2Timer2IrqL", 1, &VIA6522::timer2Underflow, 0xFFFFFFFF},
    {"via1Timer1Latch", 0, &VIA6522::timer1Latch, 0xFFFF},
    {"via1Timer2Latch", 0, &VIA6522::timer2Latch, 0xFF},
    {"via2Timer1Latch", 1, &VIA6522::timer1Latch, 0xFFFF},
    {"via2Timer2Latch", 1, &VIA6522::timer2Latch, 0xFF},
    {"via1Timer2Counter", 0, &VIA6522::timer2Counter, 0xFFFF},
    {"via2Timer2Counter", 1, &VIA6522::timer2Counter, 0xFFFF},
};

// Line bytes of the link.
const struct {
    const char* tag;
    uint32_t C1541::*field;
} linkWords[] = {
    {"c64BusOut", &C1541::c64BusOut},   {"c1541BusOut", &C1541::c1541BusOut},
    {"periBusOut", &C1541::periBusOut}, {"c1541BusIn", &C1541::c1541BusIn},
    {"c64ParOut", &C1541::c64ParOut},   {"c1541ParOut", &C1541::c1541ParOut},
};

constexpr int viaBlockWords = 32;
const char* const viaBlockTags[2] = {"mos6522VIA1", "mos6522VIA2"};

void storeViaBlock(const VIA6522& via, uint32_t* words) {
    std::memcpy(words, via.regs, sizeof via.regs);
    words[16] = via.pinsB;
    words[17] = via.pinsA;
    std::memcpy(words + 18, via.spare, sizeof via.spare);
}

// The registers and pins are bytes on the chip.
void loadViaBlock(VIA6522& via, const uint32_t* words) {
    for (int r = 0; r < 16; r++)
        via.regs[r] = words[r] & 0xFF;
    via.pinsB = words[16] & 0xFF;
    via.pinsA = words[17] & 0xFF;
    std::memcpy(via.spare, words + 18, sizeof via.spare);
}

bool sameTag(const String& tag, const char* text) { return std::strcmp(tag.c_str(), text) == 0; }

bool isSchedulerTag(const String& tag) {
    for (const char* t : schedulerTags)
        if (sameTag(tag, t))
            return true;
    return false;
}

// Where this drive's records end, from just after its header: after its
// last record, "frameCounter", or before the next drive's header, which is
// any "CPU1541" but the processor's (that one follows scheduler records
// only), or where the records end.
uint64_t driveRecordsEnd(StateReader& r) {
    uint64_t at = r.tell();
    bool processorHeader = false, otherRecords = false;
    String tag;
    for (uint64_t start = at; r.walkRecord(&at, &tag); start = at) {
        if (sameTag(tag, "frameCounter"))
            return at;
        if (sameTag(tag, "CPU1541")) {
            if (processorHeader || otherRecords)
                return start;
            processorHeader = true;
        } else if (!isSchedulerTag(tag)) {
            otherRecords = true;
        }
    }
    return at;
}

}  // namespace

int C1541::saveState(StateWriter& w) {
    w.writeInt("CPU1541", 1);
    const uint32_t scheduler[] = {
        eventcy, stopcy, exceptioncy,
        vias[0].earliestUnderflow, EventVia1Timer1 + vias[0].earliestTimer,
        vias[1].earliestUnderflow, EventVia2Timer1 + vias[1].earliestTimer,
        wrapcy, disk.headcy, disk.stepCy, cycle, cyclesFrame,
    };
    for (size_t k = 0; k < std::size(schedulerTags); k++)
        w.writeUInt(schedulerTags[k], scheduler[k]);
    cpu.saveState(w);
    w.writeUInt("irqvia1", vias[0].irqOut);
    w.writeUInt("irqvia2", vias[1].irqOut);
    w.writeUInt("nmirestore", nmiRestore);
    for (const ViaWord& f : viaTimerWords)
        w.writeUInt(f.tag, vias[f.via].*f.field);
    for (const auto& f : linkWords)
        w.writeUInt(f.tag, this->*f.field);
    for (int v = 0; v < 2; v++) {
        uint32_t words[viaBlockWords];
        storeViaBlock(vias[v], words);
        w.writeUIntArray(viaBlockTags[v], words, viaBlockWords);
    }
    disk.saveState(w);
    w.writeUInt("inactiveTimer", inactiveTimer);
    w.writeUIntArray("c64busoutList", busQueue.values, int(BusWriteQueue::size));
    w.writeUIntArray("c64busoutListCy", busQueue.times, int(BusWriteQueue::size));
    w.writeUInt("c64busoutListIndex1", busQueue.writeIndex);
    w.writeUInt("c64busoutListIndex2", busQueue.readIndex);
    w.writeChangeRecords("serialChanges", serialChanges.records, int(BusChangeLog::size));
    w.writeUInt("serialChangesIndex", serialChanges.count);
    w.writeChangeRecords("parallellChanges", parallelChanges.records, int(BusChangeLog::size));
    w.writeUInt("parallellChangesIndex", parallelChanges.count);
    w.writeUInt("stoppedCycle", stoppedCycle);
    w.writeInt("driveId", driveId);
    w.writeInt("enableParallell", parallelCableOn);
    w.writeInt("memoryExpansionSize", memoryExpansionSize);
    if (memoryExpansionSize > 0)
        w.writeMemoryExpansion("memoryExpansion", memoryExpansion, memoryExpansionSize);
    w.writeUInt("writeProtect", disk.writeProtect);
    w.writeUInt("frameCounter", frameCounter);
    return 1;
}

int C1541::loadState(StateReader& r) {
    int32_t version = 0;
    if (!r.readInt("CPU1541", &version, 1))
        return 0;
    r.boundSearch(driveRecordsEnd(r));
    powerOn();

    // The next event, the earliest timers and the frame length are rebuilt
    // below; their records are read past.
    uint32_t derived = 0;
    uint32_t* const schedulerFields[] = {
        &derived, &stopcy, &exceptioncy, &derived, &derived, &derived,
        &derived, &derived, &disk.headcy, &disk.stepCy, &cycle, &derived,
    };
    for (size_t k = 0; k < std::size(schedulerTags); k++)
        r.readUInt(schedulerTags[k], schedulerFields[k]);
    // A run ends inside its frame; the processor's first countdown is the
    // next event's time minus this one, and every event lies within a frame.
    if (cycle > cyclesFrame)
        cycle = 0;
    cpu.loadState(r);
    r.readUInt("irqvia1", &vias[0].irqOut);
    r.readUInt("irqvia2", &vias[1].irqOut);
    r.readUInt("nmirestore", &derived);     // never raised in the drive
    for (VIA6522& via : vias)
        via.irqOut &= 1;
    for (const ViaWord& f : viaTimerWords) {
        uint32_t& field = vias[f.via].*f.field;
        r.readUInt(f.tag, &field);
        field &= f.mask;
    }
    for (const auto& f : linkWords) {
        r.readUInt(f.tag, &(this->*f.field));
        this->*f.field &= 0xFF;
    }
    for (int v = 0; v < 2; v++) {
        uint32_t words[viaBlockWords];
        storeViaBlock(vias[v], words);
        if (r.readUIntArray(viaBlockTags[v], words, viaBlockWords))
            loadViaBlock(vias[v], words);
        vias[v].recomputeEarliest();
    }
    disk.loadState(r);
    r.readUInt("inactiveTimer", &inactiveTimer);

    // The queue as a whole: both indexes inside it, or it stays empty.
    r.readUIntArray("c64busoutList", busQueue.values, int(BusWriteQueue::size));
    r.readUIntArray("c64busoutListCy", busQueue.times, int(BusWriteQueue::size));
    uint32_t writeIndex = 0, readIndex = 0;
    r.readUInt("c64busoutListIndex1", &writeIndex);
    r.readUInt("c64busoutListIndex2", &readIndex);
    if (writeIndex >= BusWriteQueue::size || readIndex >= BusWriteQueue::size)
        writeIndex = readIndex = 0;
    busQueue.writeIndex = writeIndex;
    busQueue.readIndex = readIndex;
    busQueue.times[writeIndex] = driveIdle;     // the free slot

    auto readLog = [&](const char* recordsTag, const char* countTag, BusChangeLog& log) {
        r.readChangeRecords(recordsTag, log.records, int(BusChangeLog::size));
        uint32_t count = 0;
        r.readUInt(countTag, &count);
        log.count = count <= BusChangeLog::size ? count : 0;
    };
    readLog("serialChanges", "serialChangesIndex", serialChanges);
    readLog("parallellChanges", "parallellChangesIndex", parallelChanges);
    r.readUInt("stoppedCycle", &stoppedCycle);

    int32_t loadedId = 0;   // the drive keeps its own place on the bus
    r.readInt("driveId", &loadedId, 0);
    int32_t cable = parallelCableOn;
    r.readInt("enableParallell", &cable, 0);
    int32_t areaCount = 0;
    r.readInt("memoryExpansionSize", &areaCount, 0);
    if (areaCount > 0 && areaCount <= maxMemoryAreas) {
        std::vector<MemoryExpansionRecord> areas(static_cast<size_t>(areaCount));
        if (r.readMemoryExpansion("memoryExpansion", areas.data(), areaCount)) {
            // Each area reduced to its part inside the 64 K, as the map would
            // use it; one with nothing inside is dropped.
            int kept = 0;
            for (const MemoryExpansionRecord& a : areas) {
                uint32_t from, to;
                if (clipMemoryArea(a.start, a.length, &from, &to))
                    areas[size_t(kept++)] = {a.kind, int(from), int(to - from + 1)};
            }
            setMemoryExpansion(areas.data(), kept);
        }
    }
    r.readUInt("writeProtect", &disk.writeProtect);
    disk.writeProtect &= 1;
    r.readUInt("frameCounter", &frameCounter);
    // The catch-up subtracts it from the machine's frame number as an int.
    frameCounter &= 0x7FFFFFFF;
    r.leaveBound();

    buildMemoryMap();
    setParallelCable(cable);
    serialBus->serC1541Out[driveId] = c1541BusOut;
    selectNextEvent();
    return 1;
}
