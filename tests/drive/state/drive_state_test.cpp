// The drive's part of a snapshot ("CPU1541"): a drive saved in the middle
// of its work and loaded into another goes on exactly as the original does;
// the records keep their order and sizes; what is not stored stays; a
// record missing from one drive is not taken from the next; hostile values
// are refused or clipped, and the drive still runs.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/state_file.h"
#include "tests/support/drive_clock.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_roms.h"

using drivetest::DriveClock;

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t loadWord(const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
void storeWord(Bytes& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; k++) b[at + size_t(k)] = uint8_t(v >> (8 * k));
}

// The records of a state file as they stand.
struct Record {
    std::string tag;
    size_t at;          // where the record starts
    uint32_t length;    // its payload's
};
std::vector<Record> recordsOf(const Bytes& b) {
    std::vector<Record> out;
    for (size_t at = 0; at + 32 <= b.size();) {
        char tag[29] = {};
        std::memcpy(tag, &b[at], 28);
        uint32_t length = loadWord(b, at + 28);
        out.push_back({tag, at, length});
        at += 32 + length;
    }
    return out;
}
// The nth record of that tag (n counts from 0).
const Record* findRecord(const std::vector<Record>& records, const std::string& tag, int n = 0) {
    for (const Record& r : records)
        if (r.tag == tag && n-- == 0) return &r;
    return nullptr;
}
Bytes withoutRecord(const Bytes& b, const std::string& tag) {
    const std::vector<Record> records = recordsOf(b);
    const Record* r = findRecord(records, tag);
    EXPECT_NE(r, nullptr) << tag;
    if (!r) return b;
    Bytes out(b.begin(), b.begin() + long(r->at));
    out.insert(out.end(), b.begin() + long(r->at + 32 + r->length), b.end());
    return out;
}
// Word k of the first record of that tag set to value.
Bytes withWord(const Bytes& b, const std::string& tag, size_t k, uint32_t value) {
    Bytes out = b;
    const std::vector<Record> records = recordsOf(b);
    const Record* r = findRecord(records, tag);
    EXPECT_TRUE(r && 4 * k + 4 <= r->length) << tag;
    if (r && 4 * k + 4 <= r->length) storeWord(out, r->at + 32 + 4 * k, value);
    return out;
}
Bytes withPayload(const Bytes& b, const std::string& tag, const Bytes& payload) {
    const std::vector<Record> records = recordsOf(b);
    const Record* r = findRecord(records, tag);
    EXPECT_NE(r, nullptr) << tag;
    if (!r) return b;
    Bytes out(b.begin(), b.begin() + long(r->at + 28));
    out.resize(out.size() + 4);
    storeWord(out, out.size() - 4, uint32_t(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    out.insert(out.end(), b.begin() + long(r->at + 32 + r->length), b.end());
    return out;
}

// A D64 with a pattern in every sector and its disk ID in the BAM.
Bytes patternDisk() {
    Bytes image(size_t(DiskHead::d64ImageSize(35)));
    for (size_t k = 0; k < image.size(); ++k) image[k] = uint8_t(k / 256 * 5 + k * 3);
    image[91554] = 'S';
    image[91555] = 'T';
    return image;
}

// A drive on its own lines with a disk in, motor on and head reading,
// running JMP $0300 in RAM: the head's events and the frame wraps go on
// without a ROM.
struct SpinningDrive : DriveClock {
    explicit SpinningDrive(int frames = 60) {
        const Bytes image = patternDisk();
        d.insertD64(image.data(), 35);
        load(0x0300, {0x4C, 0x00, 0x03});
        startAt(0x0300);
        write(0x1C02, 0xFF, 10);
        write(0x1C00, 0x04, 20);    // motor on
        write(0x1C0C, 0xEE, 30);    // head on, reading
        runFrames(frames);
    }
    void runFrames(int n) {
        for (int k = 0; k < n; k++, frame++) {
            d.runUntil(9000, frame);
            d.runUntil(19000, frame);
        }
    }
    int frame = 1;
};

// Files of one test.
struct StateFiles {
    TempFolder folder;
    Bytes save(C1541& d) {
        const std::string path = folder / "save.c64";
        {
            StateWriter w(String(path.c_str()));
            EXPECT_EQ(d.saveState(w), 1);
            EXPECT_EQ(w.close(), 1);
        }
        return fileBytes(path);
    }
    // Loads each drive in turn from one reader; their results.
    std::vector<int> load(const Bytes& bytes, std::initializer_list<C1541*> drives) {
        const std::string path = folder / "load.c64";
        writeFileBytes(path, bytes);
        StateReader r(String(path.c_str()));
        std::vector<int> results;
        for (C1541* d : drives) results.push_back(d->loadState(r));
        return results;
    }
    int load(const Bytes& bytes, C1541& d) { return load(bytes, {&d})[0]; }
};

// The drive ROM at its place, booted, then given a disk and asked for a
// seek to track 18 (the boot clears the job queue).
struct RomDrive : DriveClock {
    bool start() {
        Bytes rom;
        if (!vrntest::readRom("c1541.rom", rom)) return false;
        d.loadRom(0x10000 - int(rom.size()), int(rom.size()), rom.data());
        d.powerOn();
        for (; frame < 60; frame++) d.runUntil(19655, frame);
        const Bytes image = patternDisk();
        d.insertD64(image.data(), 35);
        d.seekDirectoryTrack();
        return true;
    }
    int frame = 2;
};

// Runs both drives through the same calls and says whether they stayed
// the same drive.
void runSideBySide(C1541& a, C1541& b, int firstFrame, int frames) {
    for (int f = firstFrame; f < firstFrame + frames; f++)
        for (int c64Cycle : {3000, 9000, 15000, 19655}) {
            a.runUntil(c64Cycle, f);
            b.runUntil(c64Cycle, f);
        }
}

}  // namespace

// Saved while the drive reads its disk, with a C64 bus write still queued,
// and loaded into a drive that knew nothing of it (no ROM, no disk): the
// head's next byte comes at the saved time in the saved state, the queued
// ATN is applied at its time, and the two drives run on identically.
TEST(DriveState, DriveLoadedMidReadGoesOnExactlyAsTheOriginal) {
    VRN_REQUIRE_ROMS();
    RomDrive original;
    ASSERT_TRUE(original.start());
    C1541& a = original.d;
    int frame = original.frame;
    auto reading = [&] {
        return a.disk.motorEnable && a.disk.headEnable && a.disk.diskInserted &&
               a.disk.headState != HeadOff;
    };
    for (; frame < 600 && !reading(); frame++) a.runUntil(19655, frame);
    ASSERT_TRUE(reading()) << "the drive never read its disk";
    a.runUntil(19655, frame++);
    // Between two head events the head's time is a whole cycle.
    int c64Cycle = 5000;
    for (; a.disk.headFraction != 0 && c64Cycle < 19000; c64Cycle += 7) a.runUntil(c64Cycle, frame);
    a.runUntil(c64Cycle, frame);
    ASSERT_EQ(a.disk.headFraction, 0);
    a.queueBusWrite(0xFB, a.cycle + 400);     // ATN pulled low by the C64
    ASSERT_NE(a.busQueue.readIndex, a.busQueue.writeIndex);

    StateFiles files;
    const Bytes saved = files.save(a);
    DriveClock fresh;
    C1541& b = fresh.d;
    ASSERT_EQ(b.cpu.memory[0xFFFC], 0);
    ASSERT_EQ(files.load(saved, b), 1);
    EXPECT_EQ(b.cpu.memory[0xFFFC], a.cpu.memory[0xFFFC]) << "the ROM comes with the state";
    EXPECT_EQ(b.disk.headcy, a.disk.headcy);
    EXPECT_EQ(b.disk.headState, a.disk.headState);
    EXPECT_EQ(b.disk.trackIndex, a.disk.trackIndex);
    EXPECT_EQ(b.eventcy, a.eventcy);
    EXPECT_EQ(b.eventHandler, a.eventHandler);
    EXPECT_EQ(std::memcmp(b.tagMap, a.tagMap, sizeof a.tagMap), 0);
    EXPECT_EQ(files.save(b), saved) << "a loaded drive saves the same state";

    runSideBySide(a, b, frame, 1);
    EXPECT_EQ(b.c64BusOut, 0xFBu) << "the queued ATN arrived";
    EXPECT_EQ(b.busQueue.readIndex, b.busQueue.writeIndex);
    EXPECT_EQ(files.save(b), files.save(a));
    runSideBySide(a, b, frame + 1, 30);
    EXPECT_EQ(files.save(b), files.save(a)) << "the loaded drive ran as the original";
}

// The records in the order and sizes of the format, with the values the
// format defines checked where they stand; a round trip alone would pass
// after any consistent reordering.
TEST(DriveState, RecordsInTheirOrderAndSizes) {
    SerialBus bus;
    ParallelCable cable;
    auto drive = std::make_unique<C1541>(2, &bus, &cable);
    C1541& d = *drive;
    d.powerOn();
    const MemoryExpansionRecord areas[] = {{0, 0x0800, 0x4800}, {1, 0xD700, 0x100}};
    d.setMemoryExpansion(areas, 2);
    d.disk.setTrackLength(5, 7000);
    d.cpu.setRegisters(0x12, 0x34, 0x56, 0xE3, 0xC0, 0xBEEF);
    d.cpu.flags.vw = 0;     // V cleared by the processor since: SR must say so
    d.vias[0].timer2Underflow = 100;
    d.vias[0].recomputeEarliest();
    StateFiles files;
    const Bytes bytes = files.save(d);

    std::vector<std::pair<std::string, uint32_t>> expected;
    auto add = [&](std::initializer_list<const char*> tags, uint32_t length) {
        for (const char* t : tags) expected.emplace_back(t, length);
    };
    add({"CPU1541", "eventcy", "stopcy", "exceptioncy", "via1cy", "via1data", "via2cy", "via2data", "wrapcy",
         "headcy", "stepCy", "cycle", "cyclesFrame", "CPU1541"}, 4);
    add({"c1541Mem"}, 65536);
    add({"PC", "A", "X", "Y"}, 4);
    add({"SP"}, 1);
    add({"SR", "c", "d", "i", "v", "exception", "mode", "irq", "nmi", "irqenable", "nmienable", "reg", "addr",
         "cyleft", "irqvia1", "irqvia2", "nmirestore", "via1Timer1Mode", "via1Timer2Mode", "via2Timer1Mode",
         "via2Timer2Mode", "via1Timer1IrqL", "via1Timer2IrqL", "via2Timer1IrqL", "via2Timer2IrqL",
         "via1Timer1Latch", "via1Timer2Latch", "via2Timer1Latch", "via2Timer2Latch", "via1Timer2Counter",
         "via2Timer2Counter", "c64BusOut", "c1541BusOut", "periBusOut", "c1541BusIn", "c64ParOut",
         "c1541ParOut"}, 4);
    add({"mos6522VIA1", "mos6522VIA2"}, 128);
    add({"stepMotor"}, 4);
    add({"tracksLen", "tracksSector", "tracksCyclesData"}, 336);
    add({"track"}, 4);
    for (int h = 0; h < 84; h++) expected.emplace_back("tracks" + std::to_string(h), d.disk.tracksLen[h]);
    add({"trackIndex", "trackLen", "headEnable", "headWrite", "headState", "headShift", "headCycles",
         "headWriteData", "headOnes", "headProtect", "motorEnable", "id1", "id2", "diskChangeCount",
         "diskInserted", "diskNeedSave", "headFraction", "inactiveTimer"}, 4);
    add({"c64busoutList", "c64busoutListCy"}, 16384);
    add({"c64busoutListIndex1", "c64busoutListIndex2"}, 4);
    add({"serialChanges"}, 192);
    add({"serialChangesIndex"}, 4);
    add({"parallellChanges"}, 192);
    add({"parallellChangesIndex", "stoppedCycle", "driveId", "enableParallell", "memoryExpansionSize"}, 4);
    add({"memoryExpansion"}, 24);
    add({"writeProtect", "frameCounter"}, 4);

    const std::vector<Record> records = recordsOf(bytes);
    ASSERT_EQ(records.size(), expected.size());
    for (size_t k = 0; k < records.size(); k++) {
        EXPECT_EQ(records[k].tag, expected[k].first) << k;
        EXPECT_EQ(records[k].length, expected[k].second) << expected[k].first;
    }
    const Record& last = records.back();
    EXPECT_EQ(last.at + 32 + last.length, bytes.size());

    auto word = [&](const char* tag, int n = 0) { return loadWord(bytes, findRecord(records, tag, n)->at + 32); };
    EXPECT_EQ(word("CPU1541"), 1u);
    EXPECT_EQ(word("CPU1541", 1), 1u);
    EXPECT_EQ(word("via1cy"), 100u);
    EXPECT_EQ(word("via1data"), 3u) << "VIA1 timer 2's slot";
    EXPECT_EQ(word("via2data"), 4u) << "VIA2 timer 1's slot";
    EXPECT_EQ(word("wrapcy"), word("cyclesFrame"));
    EXPECT_EQ(word("PC"), 0xBEEFu);
    EXPECT_EQ(bytes[findRecord(records, "SP")->at + 32], 0xC0);
    EXPECT_EQ(word("SR"), 0xB3u) << "N, Z and C as set, V as now, bits 5 and 4";
    EXPECT_EQ(word("c") & 0x100, 0x100u);
    EXPECT_EQ(word("driveId"), 2u);
    EXPECT_EQ(word("memoryExpansionSize"), 2u);
    const size_t area = findRecord(records, "memoryExpansion")->at + 32;
    const uint32_t areaWords[] = {0, 0x0800, 0x4800, 1, 0xD700, 0x100};
    for (size_t k = 0; k < 6; k++) EXPECT_EQ(loadWord(bytes, area + 4 * k), areaWords[k]) << k;

    // Without areas: the count 0 and no area record.
    d.setMemoryExpansion(nullptr, 0);
    const Bytes plain = files.save(d);
    const std::vector<Record> plainRecords = recordsOf(plain);
    EXPECT_EQ(findRecord(plainRecords, "memoryExpansion"), nullptr);
    EXPECT_EQ(loadWord(plain, findRecord(plainRecords, "memoryExpansionSize")->at + 32), 0u);
    EXPECT_EQ(plainRecords.size(), records.size() - 1);
}

// N and Z live only in the status byte: they come back from "SR"; C, D, I
// and V from their words; the interrupt mask follows I.
TEST(DriveState, StatusFlagsComeBackFromTheStatusByteAndTheWords) {
    for (uint8_t sr : {0x00, 0x82, 0xC3, 0x3C, 0xFF}) {
        DriveClock saved;
        saved.startAt(0x0300, sr);
        StateFiles files;
        const Bytes bytes = files.save(saved.d);
        DriveClock loaded;
        loaded.startAt(0x0300, uint8_t(~sr));
        ASSERT_EQ(files.load(bytes, loaded.d), 1);
        EXPECT_EQ(loaded.regs().SR, saved.regs().SR) << int(sr);
        EXPECT_EQ(loaded.d.cpu.irqUnmasked, (sr & 4) ? 0u : 1u) << int(sr);
    }
}

// What the state does not hold: headFraction restarts at 0, the D64 error
// bytes stay as the drive had them; a half-track whose record is missing
// keeps the bytes it had, its neighbours take the saved ones.
TEST(DriveState, WhatTheStateDoesNotHoldStaysAsItWas) {
    SpinningDrive saved;
    StateFiles files;
    const Bytes bytes = withoutRecord(files.save(saved.d), "tracks5");
    DriveClock loaded;
    loaded.d.disk.errorBytes[7] = 0x23;
    loaded.d.disk.headFraction = 12345;
    std::memset(loaded.d.disk.tracks[5], 0xA7, DiskHead::maxTrackLength);
    ASSERT_EQ(files.load(bytes, loaded.d), 1);
    EXPECT_EQ(loaded.d.disk.headFraction, 0);
    EXPECT_EQ(loaded.d.disk.errorBytes[7], 0x23);
    EXPECT_EQ(loaded.d.disk.tracksLen[5], saved.d.disk.tracksLen[5]);
    for (int k = 0; k < DiskHead::maxTrackLength; k++) ASSERT_EQ(loaded.d.disk.tracks[5][k], 0xA7) << k;
    for (int h : {4, 6})
        EXPECT_EQ(std::memcmp(loaded.d.disk.tracks[h], saved.d.disk.tracks[h], saved.d.disk.tracksLen[h]), 0) << h;
}

// Drives load one after the other from one reader: a record missing from
// drive 8's part (its last one included) leaves drive 8's power-on value
// and is not taken from drive 9's, which still loads whole.
TEST(DriveState, ARecordMissingFromOneDriveIsNotTakenFromTheNext) {
    SpinningDrive first;
    first.d.disk.track = 20;
    first.d.frameCounter = 77;
    SerialBus bus;
    ParallelCable cable;
    auto secondDrive = std::make_unique<C1541>(1, &bus, &cable);
    C1541& second = *secondDrive;
    second.powerOn();
    second.disk.track = 50;
    second.frameCounter = 99;
    second.cpu.setRegisters(1, 2, 3, 0x24, 0x80, 0x1234);
    StateFiles files;
    Bytes bytes = files.save(first.d);
    for (const char* tag : {"track", "frameCounter", "PC"}) bytes = withoutRecord(bytes, tag);
    const Bytes next = files.save(second);
    bytes.insert(bytes.end(), next.begin(), next.end());

    SerialBus otherBus;
    auto drive8 = std::make_unique<C1541>(0, &otherBus, &cable);
    auto drive9 = std::make_unique<C1541>(1, &otherBus, &cable);
    C1541& loaded8 = *drive8;
    C1541& loaded9 = *drive9;
    EXPECT_EQ(files.load(bytes, {&loaded8, &loaded9}), (std::vector<int>{1, 1}));
    EXPECT_EQ(loaded8.disk.track, 36u) << "power-on half-track";
    EXPECT_EQ(loaded8.frameCounter, 1u);
    EXPECT_EQ(loaded8.cpu.registers.PC, 0u) << "the reset vector of an empty memory";
    EXPECT_EQ(loaded8.disk.motorEnable, 1u) << "its own records are read";
    EXPECT_EQ(loaded9.disk.track, 50u);
    EXPECT_EQ(loaded9.frameCounter, 99u);
    EXPECT_EQ(loaded9.cpu.registers.PC, 0x1234);
    // A reader without any drive part: the drive stays as it was.
    auto untouched = std::make_unique<C1541>(2, &otherBus, &cable);
    untouched->frameCounter = 5;
    EXPECT_EQ(files.load(Bytes{}, *untouched), 0);
    EXPECT_EQ(untouched->frameCounter, 5u);
}

// Hostile records, each alone in an otherwise good state: refused (the
// power-on or previous value stays), clipped or rebuilt, and the drive
// runs three frames afterwards without indexing past its structures (the
// sanitizers watch) and without hanging.
TEST(DriveState, HostileRecordsAreRefusedOrClipped) {
    SpinningDrive source;
    const MemoryExpansionRecord sourceAreas[] = {{0, 0x0800, 0x800}, {1, 0xE000, 0x100}};
    source.d.setMemoryExpansion(sourceAreas, 2);
    StateFiles files;
    const Bytes good = files.save(source.d);
    const uint32_t zone0Length = DiskHead::zones[0].length;

    struct Case {
        const char* what;
        std::function<Bytes(const Bytes&)> damage;
        std::function<void(const C1541&)> check;
    };
    auto word = [](const char* tag, size_t k, uint32_t v) {
        return [=](const Bytes& b) { return withWord(b, tag, k, v); };
    };
    // The two stored areas replaced by these words.
    auto areas = [](std::initializer_list<uint32_t> words) {
        Bytes payload;
        for (uint32_t w : words) {
            payload.resize(payload.size() + 4);
            storeWord(payload, payload.size() - 4, w);
        }
        return [=](const Bytes& b) { return withPayload(b, "memoryExpansion", payload); };
    };
    const Case cases[] = {
        {"a half-track length of 0", word("tracksLen", 7, 0),
         [&](const C1541& d) { EXPECT_EQ(d.disk.tracksLen[7], zone0Length); }},
        {"a half-track length past the buffer", word("tracksLen", 3, 7929),
         [&](const C1541& d) { EXPECT_EQ(d.disk.tracksLen[3], zone0Length); }},
        {"the longest half-track with all its bytes",
         [](const Bytes& b) {
             return withPayload(withWord(b, "tracksLen", 3, 7928), "tracks3", Bytes(7928, 0x3C));
         },
         [](const C1541& d) {
             EXPECT_EQ(d.disk.tracksLen[3], 7928u);
             EXPECT_EQ(d.disk.tracks[3][7927], 0x3C);
         }},
        {"no sectors and no byte time", [](const Bytes& b) {
             return withWord(withWord(b, "tracksSector", 36, 0), "tracksCyclesData", 36, 0);
         },
         [](const C1541& d) {
             EXPECT_EQ(d.disk.tracksSector[36], DiskHead::zones[1].sectors);
             EXPECT_EQ(d.disk.tracksCyclesData[36], DiskHead::zones[1].cyclesPerByte);
             EXPECT_EQ(d.disk.headCycles, DiskHead::zones[1].cyclesPerByte);
         }},
        {"a half-track past the last", word("track", 0, 84),
         [](const C1541& d) { EXPECT_EQ(d.disk.track, 36u); }},
        {"a head position past its track", word("trackIndex", 0, 7200),
         [](const C1541& d) { EXPECT_LT(d.disk.trackIndex, d.disk.trackLen); }},
        {"a head state that does not exist", word("headState", 0, 7),
         [](const C1541& d) { EXPECT_LE(d.disk.headState, uint32_t(HeadReadShifted)); }},
        {"a sync shift of more than a byte", word("headShift", 0, 1000),
         [](const C1541& d) { EXPECT_LE(d.disk.headShift, 8u); }},
        {"a queue write index past the ring", word("c64busoutListIndex1", 0, 4096),
         [](const C1541& d) { EXPECT_EQ(d.busQueue.writeIndex, d.busQueue.readIndex); }},
        {"a queue read index past the ring", word("c64busoutListIndex2", 0, 0x80000000),
         [](const C1541& d) { EXPECT_EQ(d.busQueue.readIndex, 0u); }},
        {"a serial log count past the log", word("serialChangesIndex", 0, 17),
         [](const C1541& d) { EXPECT_LE(d.serialChanges.count, 16u); }},
        {"a parallel log count past the log", word("parallellChangesIndex", 0, 0xFFFFFFFF),
         [](const C1541& d) { EXPECT_LE(d.parallelChanges.count, 16u); }},
        {"another drive's number", word("driveId", 0, 3),
         [](const C1541& d) {
             EXPECT_EQ(d.driveId, 0);
             EXPECT_EQ(d.serialBus->serC1541Out[3], 0xFFu);
         }},
        {"a huge count of memory areas", word("memoryExpansionSize", 0, 0x7FFFFFFF),
         [](const C1541& d) { EXPECT_EQ(d.memoryExpansionSize, 0); }},
        {"more memory areas than stored", word("memoryExpansionSize", 0, 3),
         [](const C1541& d) { EXPECT_EQ(d.memoryExpansionSize, 0); }},
        {"memory areas reaching out of the 64 K", areas({0, 0xFFFFFF00, 0x200, 1, 0xFF00, 0x1000}),
         [](const C1541& d) {
             ASSERT_EQ(d.memoryExpansionSize, 2);
             EXPECT_EQ(d.memoryExpansion[0].start, 0);
             EXPECT_EQ(d.memoryExpansion[0].length, 0x100);
             EXPECT_EQ(d.memoryExpansion[1].start, 0xFF00);
             EXPECT_EQ(d.memoryExpansion[1].length, 0x100);
             EXPECT_EQ(d.tagMap[0x1000], DriveTagNone);
         }},
        {"a memory area wholly outside", areas({0, 0x20000, 5, 0, 0x1000, 0x10}),
         [](const C1541& d) {
             ASSERT_EQ(d.memoryExpansionSize, 1);
             EXPECT_EQ(d.memoryExpansion[0].start, 0x1000);
             EXPECT_EQ(d.tagMap[0x1000], DriveTagRam);
         }},
        {"no frame length and no wrap", [](const Bytes& b) {
             return withWord(withWord(b, "cyclesFrame", 0, 0), "wrapcy", 0, 0);
         },
         [](const C1541& d) {
             EXPECT_EQ(d.cyclesFrame, 19950u);
             EXPECT_EQ(d.wrapcy, 19950u);
         }},
        {"flag words with every bit set", [](const Bytes& b) {
             return withWord(withWord(b, "d", 0, 0xFFFFFFFF), "i", 0, 0xFFFFFFFF);
         },
         [](const C1541& d) {
             EXPECT_EQ(d.cpu.flags.d, 8u);
             EXPECT_EQ(d.cpu.flags.i, 4u);
         }},
        {"a drive time far past the frame", word("cycle", 0, 0xF6004DEB),
         [](const C1541& d) { EXPECT_LE(d.cycle, d.cyclesFrame); }},
        {"a frame count past the int range", word("frameCounter", 0, 0xFFFFFFF0),
         [](const C1541& d) { EXPECT_EQ(d.frameCounter, 0x7FFFFFF0u); }},
        {"the cable switched on", word("enableParallell", 0, 1),
         [](const C1541& d) {
             EXPECT_EQ(d.parallelCableOn, 1);
             EXPECT_EQ(d.cpu.readHandlers[DriveTagVia1 + ViaOra], via1ReadOraCable);
             EXPECT_EQ(d.cpu.writeHandlers[DriveTagVia1 + ViaDdra], via1WriteDdraCable);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpinningDrive loaded(0);
        ASSERT_EQ(files.load(c.damage(good), loaded.d), 1);
        c.check(loaded.d);
        const uint32_t frames = loaded.d.frameCounter;
        for (int f = 0; f < 3; f++) loaded.d.runUntil(19000, int(frames) + f);
        EXPECT_EQ(loaded.d.frameCounter, frames + 2) << "the drive ran its frames";
    }

    // Off again: the cable's port A handlers give way to the plain ones.
    SpinningDrive cabled(0);
    cabled.d.setParallelCable(1);
    ASSERT_EQ(files.load(good, cabled.d), 1);
    EXPECT_EQ(cabled.d.parallelCableOn, 0);
    EXPECT_EQ(cabled.d.cpu.readHandlers[DriveTagVia1 + ViaOra], viaReadHandlers[0][ViaOra]);
}
