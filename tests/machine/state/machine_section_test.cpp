// The machine's state section record by record: the order of its records
// and nested sections, what a load creates, rebuilds and keeps (drives, the
// mode's timing, breakpoints, the REU after the maps, CIA2's port variants,
// the record cursors), the search kept inside each part, and files that are
// refused whole, leaving the running machine exactly as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/state_file.h"
#include "machine/sid_glue.h"
#include "tests/support/headless_machine.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_roms.h"
#include "tests/machine/state/state_records.h"
#include "tests/media/cartridge/crt_builder.h"
#include "media/cartridge/cartridge.h"

namespace {

using namespace staterecords;

// A booted machine, its settings first.
std::unique_ptr<C64> bootedMachine(uint32_t seed, void (*configure)(C64&) = nullptr) {
    auto m = std::make_unique<C64>(seed);
    // The settings come before the ROMs and the boot, so the machine starts up with them. A null
    // result means missing ROMs or no READY prompt, and callers assert on it.
    if (configure) configure(*m);
    if (!headless::loadRoms(*m, vrntest::romFolder())) return nullptr;
    if (headless::bootToReady(*m) < 0) return nullptr;
    return m;
}

// Hands out a new name on each call, so no state file overwrites another one of the same test.
struct Files {
    TempFolder tmp;
    int count = 0;
    std::string next() { return tmp / ("state" + std::to_string(count++) + ".c64"); }
};

// Saves through a real file and returns its bytes. Tests compare two such results to decide
// whether two machines are in the same state, which also needs saving to leave the machine
// unchanged.
Bytes saved(C64& m, Files& files) {
    const std::string path = files.next();
    StateWriter w{String(path.c_str())};
    m.saveState(w);
    EXPECT_EQ(w.close(), 1);
    return fileBytes(path);
}

// 1 when the machine took the file.
int load(C64& m, const Bytes& file, Files& files) {
    // Writes the bytes to a file of their own first, because the reader opens a path. Edited
    // record lists take the same way in as untouched saves.
    const std::string path = files.next();
    writeFileBytes(path, file);
    StateReader r{String(path.c_str())};
    return m.loadState(r);
}

TEST(MachineSection, RecordsAndNestedSectionsInTheirOrder) {
    VRN_REQUIRE_ROMS();
    Files files;
    for (int reuOn : {0, 1}) {
        // Captures nothing, because bootedMachine takes a plain function pointer.
        void (*withReu)(C64&) = [](C64& c) {
            c.reuSetSize(2);
            c.reuSetEnabled(1);
        };
        auto m = bootedMachine(5, reuOn ? withReu : nullptr);
        ASSERT_TRUE(m);
        const std::vector<Record> r = recordsOf(saved(*m, files));
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r[0].tag, "C64");
        int at = 0;
        for (const char* tag : {"CPU6510", "SID", "VIC", "c1541Nr", "CPU1541", "C2N", "serC64Out"}) {
            // Each search starts at the previous hit and must land beyond it, so both a missing
            // record (-1) and one in the wrong place fail.
            const int next = find(r, tag, at);
            EXPECT_GT(next, at) << tag << " out of its place";
            at = next;
        }
        // CIA1 keeps its latch before its alarm, CIA2 the other way round.
        EXPECT_LT(find(r, "cia1Tod"), find(r, "cia1TodLatch"));
        EXPECT_LT(find(r, "cia1TodLatch"), find(r, "cia1TodAlarm"));
        EXPECT_LT(find(r, "cia2Tod"), find(r, "cia2TodAlarm"));
        EXPECT_LT(find(r, "cia2TodAlarm"), find(r, "cia2TodLatch"));
        const int ram = find(r, "reuRam");
        if (reuOn) {
            // The assertion also guarantees that ram is a valid index before it is used below; the
            // memory has to lie between mask and C64 address.
            ASSERT_GT(ram, find(r, "reuMask"));
            EXPECT_LT(ram, find(r, "reuAddrC64"));
            EXPECT_EQ(r[size_t(ram)].payload.size(), 2u * 65536);
        } else {
            EXPECT_EQ(ram, -1) << "no REU memory while the REU is off";
        }
    }
}

TEST(MachineSection, ALoadCreatesTheDrivesTheFileHolds) {
    VRN_REQUIRE_ROMS();
    Files files;
    auto three = bootedMachine(6, [](C64& c) { c.setDriveCount(3); });
    ASSERT_TRUE(three);
    // Each drive gets its own mark at $0300, 0xA0 to 0xA2, so that swapped drive records show up.
    // The last argument, 8 + i, selects the drive.
    for (int i = 0; i < 3; i++) {
        const uint8_t mark = uint8_t(0xA0 + i);
        three->pokeMemory(0x0300, 1, &mark, 8 + i);
    }
    auto one = bootedMachine(7);
    ASSERT_TRUE(one);
    ASSERT_EQ(one->getDriveCount(), 1);
    ASSERT_EQ(load(*one, saved(*three, files), files), 1);
    ASSERT_EQ(one->getDriveCount(), 3);
    for (int i = 0; i < 3; i++) {
        ASSERT_NE(one->drive[i], nullptr);
        uint8_t mark = 0;
        one->drive[i]->peekMemory(0x0300, 1, &mark);
        EXPECT_EQ(mark, 0xA0 + i) << "drive " << i + 1 << " took another drive's records";
    }
    // After one frame each, the two machines must still save identical files. This finds state
    // that the load missed but that only matters once the machine runs.
    one->runUntil(0);
    three->runUntil(0);
    const Bytes a = saved(*one, files), b = saved(*three, files);
    EXPECT_TRUE(a == b) << "first in " << firstDifferentRecord(a, b);
}

TEST(MachineSection, TheSystemModeSetsTheTimingWhateverTheFileHolds) {
    VRN_REQUIRE_ROMS();
    Files files;
    auto ntsc = bootedMachine(8, [](C64& c) { c.setSystemMode(SystemModeNtsc); });
    ASSERT_TRUE(ntsc);
    std::vector<Record> r = recordsOf(saved(*ntsc, files));
    // Timing records that contradict the mode: the mode wins.
    r[size_t(find(r, "cyclesFrame"))] = word("cyclesFrame", 19656);
    r[size_t(find(r, "cyclesLine"))] = word("cyclesLine", 63);
    auto pal = bootedMachine(9);
    ASSERT_TRUE(pal);
    ASSERT_EQ(load(*pal, fileOf(r), files), 1) << pal->stateLoadFault;
    EXPECT_EQ(pal->getSystemMode(), SystemModeNtsc);
    EXPECT_EQ(pal->getCyclesPerFrame(), 17095);
    EXPECT_EQ(pal->cyclesLine, 65u);
    EXPECT_EQ(pal->linesFrame, 263u);
    // The screen record keeps its own copy of the frame length, which has to follow the mode too.
    EXPECT_EQ(pal->screenRecord.cyclesFrame, 17095u);
    // Running on to an intact screen shows that the timing in use fits the loaded state.
    for (int f = 0; f < 3; f++) pal->runUntil(0);
    EXPECT_TRUE(headless::screenHasLine(*pal, "READY."));
}

TEST(MachineSection, BreakpointsSetBeforeALoadStillStopTheMachine) {
    VRN_REQUIRE_ROMS();
    Files files;
    auto source = bootedMachine(10);
    ASSERT_TRUE(source);
    const Bytes file = saved(*source, files);
    auto m = bootedMachine(11);
    ASSERT_TRUE(m);
    // The KERNAL's interrupt handler runs every frame.
    std::vector<uint8_t> tags(20);
    Breakpoint b;
    b.flags = BreakExecute;
    b.start = 0xEA31;
    b.savedTags = tags.data();
    ASSERT_EQ(m->addBreakpoint(b), 1);
    ASSERT_EQ(load(*m, file, files), 1);
    // The count only proves that the list survived. The hit in the next frame proves that the
    // breakpoint still works on the memory maps the load has put in place.
    EXPECT_EQ(m->breakpoints.count(), 1);
    m->runUntil(0);
    EXPECT_TRUE(m->cpu.getMode() & ModeBreakpointHit) << "the breakpoint is gone after the load";
}

TEST(MachineSection, TheReuIsSwitchedAsStoredAfterTheMaps) {
    VRN_REQUIRE_ROMS();
    Files files;
    auto on = bootedMachine(12, [](C64& c) {
        c.reuSetSize(4);
        c.reuSetEnabled(1);
    });
    ASSERT_TRUE(on);
    // n * 7 alone repeats every 256 bytes and would make the four banks equal. Adding the bank
    // number makes them differ, bank 1 starting with 1, so a bank stored in the wrong place is
    // noticed.
    for (uint32_t n = 0; n < 4 * 65536; n++) on->reu.ram[n] = uint8_t(n * 7 + (n >> 16));
    on->reu.regs[2] = 0x34;
    auto off = bootedMachine(13);
    ASSERT_TRUE(off);
    ASSERT_EQ(load(*off, saved(*on, files), files), 1);
    ASSERT_EQ(off->reuGetEnabled(), 1);
    EXPECT_EQ(off->reuGetSize(), 4);
    // Asserted before the comparison below, which would otherwise read through a null pointer.
    ASSERT_NE(off->reu.ram, nullptr);
    EXPECT_EQ(std::memcmp(off->reu.ram, on->reu.ram, 4 * 65536), 0);
    EXPECT_EQ(off->reu.regs[2], 0x34);
    // The tag at $FF00 depends on the REU being on, so it must match in each of the nine maps;
    // loading the maps alone would not prove that the switch was made.
    for (int map = 0; map <= 8; map++)
        EXPECT_EQ(off->tagMaps[map].tags[0xFF00], on->tagMaps[map].tags[0xFF00]) << "map " << map;
    EXPECT_EQ(off->memory.readHandlers[TagIo2], on->memory.readHandlers[TagIo2]);

    // And back: a file from a machine without the REU switches it off.
    auto without = bootedMachine(14);
    ASSERT_TRUE(without);
    // The opposite direction: the machine that had the REU on must release its memory and get back
    // the $FF00 tags of a machine that never had one.
    ASSERT_EQ(load(*on, saved(*without, files), files), 1);
    EXPECT_EQ(on->reuGetEnabled(), 0);
    EXPECT_EQ(on->reu.ram, nullptr);
    for (int map = 0; map <= 8; map++) EXPECT_EQ(on->tagMaps[map].tags[0xFF00], without->tagMaps[map].tags[0xFF00]);
}

TEST(MachineSection, Cia2PortHandlersFollowTheLoadedSwitches) {
    VRN_REQUIRE_ROMS();
    Files files;
    struct Case {
        int drive, cable;
    };
    for (const Case c : {Case{0, 0}, Case{0, 1}, Case{1, 0}, Case{1, 1}}) {
        auto source = bootedMachine(15);
        ASSERT_TRUE(source);
        source->setDriveEmulation(c.drive);
        source->setParallelCable(c.cable);
        auto m = bootedMachine(16);
        ASSERT_TRUE(m);
        // The target starts with both switches the opposite way, so a handler that the load
        // forgets to change is still the wrong one afterwards.
        m->setDriveEmulation(!c.drive);
        m->setParallelCable(!c.cable);
        ASSERT_EQ(load(*m, saved(*source, files), files), 1);
        const MemoryMap& h = m->memory;
        EXPECT_EQ(m->getDriveEmulation(), c.drive);
        EXPECT_EQ(m->getParallelCable(), c.cable);
        // The offsets from TagCia2Register are the CIA's register numbers: 0 and 1 are the ports,
        // 2 and 3 their direction registers, 13 the interrupt control register.
        EXPECT_EQ(h.readHandlers[TagCia2Register + 0], c.drive ? cia2ReadPortABus : cia2ReadPortANoDrive);
        EXPECT_EQ(h.writeHandlers[TagCia2Register + 0], c.drive ? cia2WritePortABus : cia2WritePortANoDrive);
        EXPECT_EQ(h.writeHandlers[TagCia2Register + 2], c.drive ? cia2WriteDdrABus : cia2WriteDdrANoDrive);
        // The cable's variants only with a drive emulated to answer it.
        const bool cable = c.cable && c.drive;
        EXPECT_EQ(h.readHandlers[TagCia2Register + 1], cable ? cia2ReadPortBCable : cia2ReadPortB);
        EXPECT_EQ(h.writeHandlers[TagCia2Register + 3], cable ? cia2WriteDdrBCable : cia2WriteDdrB);
        EXPECT_EQ(h.readHandlers[TagCia2Register + 13], cable ? cia2ReadIcrCable : cia2ReadIcr);
    }
}

TEST(MachineSection, TheRecordCursorsComeBackAsHalfAndIndex) {
    VRN_REQUIRE_ROMS();
    Files files;
    auto source = bootedMachine(17);
    ASSERT_TRUE(source);
    // Stopped inside a frame, where every cursor stands somewhere.
    source->runUntil(source->cyclesFrame / 2);
    const std::vector<Record> r = recordsOf(saved(*source, files));
    // The machine's own pairs, after the screen record's of the same names.
    const int tail = find(r, "serC64Out");
    // Reads a record's payload as a little-endian 32-bit number, searching from tail on so that
    // the earlier records of the same name are passed over.
    auto value = [&](const char* tag) {
        const Bytes& p = r[size_t(find(r, tag, tail))].payload;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    const VicII& v = source->vic;
    EXPECT_EQ(value("vicCharDmaData1"), v.recordingHalf);
    EXPECT_EQ(value("vicCharDmaData2"), v.nextRowIndex);
    EXPECT_EQ(value("charDmaData1"), v.charDmaHalf);
    EXPECT_EQ(value("charDmaData2"), v.charDmaData);
    // The file's colour cursor has no counterpart of its own here: it is the character cursor plus
    // 40, the length of one text row.
    EXPECT_EQ(value("colorDmaData2"), v.charDmaData + 40);
    EXPECT_EQ(value("spriteActiveSave2"), v.vicRaster);
    EXPECT_EQ(value("gfxsavedata2"), v.changeLogEnd);
    EXPECT_EQ(value("spriteSaveData2"), v.nextSpriteItem);
    // Guards the test itself: at their starting positions the cursors would also match in a
    // machine that ignored the records.
    EXPECT_GT(v.changeLogEnd + v.nextRowIndex, 80u) << "the cursors stand at their starts";

    auto m = bootedMachine(18);
    ASSERT_TRUE(m);
    ASSERT_EQ(load(*m, fileOf(r), files), 1);
    EXPECT_EQ(m->vic.recordingHalf, v.recordingHalf);
    EXPECT_EQ(m->vic.nextRowIndex, v.nextRowIndex);
    EXPECT_EQ(m->vic.charDmaHalf, v.charDmaHalf);
    EXPECT_EQ(m->vic.charDmaData, v.charDmaData);
    EXPECT_EQ(m->vic.changeLogEnd, v.changeLogEnd);
    EXPECT_EQ(m->vic.nextSpriteItem, v.nextSpriteItem);
    EXPECT_EQ(m->vic.gfxDmaDataLine, v.gfxDmaDataLine);
    EXPECT_EQ(m->vic.spriteDmaDataLine, v.spriteDmaDataLine);
    // Finishing the frame uses the restored cursors, and the two saves must then be equal byte for
    // byte.
    m->runUntil(0);
    source->runUntil(0);
    EXPECT_EQ(saved(*m, files), saved(*source, files));
}

// A missing record keeps its reset value; a record missing from one part
// is not taken from the next part or section that has one of that name.
TEST(MachineSection, MissingRecordsKeepTheirResetValueAndAreNotTakenFromElsewhere) {
    VRN_REQUIRE_ROMS();
    Files files;
    // Three different values tell the sources apart: 3 in the file's own record, which is removed
    // below, 2 in the following section and 1 in the loading machine. Only 1 may remain.
    auto source = bootedMachine(19, [](C64& c) { c.setResetMemoryPattern(3); });
    ASSERT_TRUE(source);
    // A value other than the reset value, so that the 0 expected later cannot be the stored one.
    source->vic.vicRasterCompare = 0x99;
    std::vector<Record> r = recordsOf(saved(*source, files));
    r.erase(r.begin() + find(r, "vicRasterCompare"));
    // The processor's "mode" only in the SID's section.
    const int cpu = find(r, "CPU6510");
    // The search starts at the processor's section, so that its own record is the one removed. The
    // index is taken after the first erase, which may have moved the records.
    r.erase(r.begin() + find(r, "mode", cpu));
    // Placed directly behind the SID's header, where a search running past the processor's section
    // would find it and report a breakpoint hit.
    r.insert(r.begin() + find(r, "SID") + 1, word("mode", ModeBreakpointHit));
    // "resetMemoryPattern" only in the next section.
    r.erase(r.begin() + find(r, "resetMemoryPattern"));
    // This header opens a new section behind the machine's, and the record after it is the bait.
    r.push_back(word("IMAGEHANDLER", 1));
    r.push_back(word("resetMemoryPattern", 2));

    auto m = bootedMachine(20, [](C64& c) { c.setResetMemoryPattern(1); });
    ASSERT_TRUE(m);
    ASSERT_EQ(load(*m, fileOf(r), files), 1) << m->stateLoadFault;
    EXPECT_EQ(m->vic.vicRasterCompare, 0u) << "the reset value";
    EXPECT_EQ(m->cpu.getMode() & ModeBreakpointHit, 0u) << "taken from the SID's section";
    // A setting missing from the file keeps the loading machine's value, unlike the raster
    // compare, which falls back to 0.
    EXPECT_EQ(m->getResetMemoryPattern(), 1) << "taken from the section after the machine's";
}

// Each file is refused whole: the load returns 0 with a reason and the
// machine's state is the same file as before, byte for byte.
TEST(MachineSection, AFileThatFailsAnywhereLeavesTheMachineUntouched) {
    VRN_REQUIRE_ROMS();
    Files files;
    auto source = bootedMachine(21, [](C64& c) {
        // The REU is on so that the file contains the REU records that some of the edits change.
        c.reuSetSize(2);
        c.reuSetEnabled(1);
    });
    ASSERT_TRUE(source);
    source->runUntil(5000);
    const std::vector<Record> good = recordsOf(saved(*source, files));
    // One way to spoil a good file. A null tag means that no record is changed and only the cut
    // applies; the tag "C64" is handled apart, by renaming the header.
    struct Edit {
        const char* name;
        const char* tag;      // the record set to value, or null
        uint32_t value;
        int cut;              // bytes cut off the file's end
    };
    // The edits reach values checked in different places: counts, modes, array cursors, times and
    // the file's structure. In the last one the count promises two drives while the file holds the
    // section of one.
    const Edit edits[] = {
        {"no drive", "c1541Nr", 0, 0},
        {"five drives", "c1541Nr", 5, 0},
        {"a mode that does not exist", "systemMode", 3, 0},
        {"an REU larger than 16 MB", "reuSize", 1000, 0},
        {"an REU mask that is not its size's", "reuMask", 0x12345, 0},
        {"an REU transfer state that does not exist", "reuState", 7, 0},
        {"a SID catch-up from the far future", "sidCy", 0xFFFFFF00u, 0},
        {"the change log cursor past its array", "gfxsavedata2", 99999, 0},
        {"a cursor in a third half", "vicCharDmaData1", 2, 0},
        {"the character cursor past its array", "charDmaData2", 16000, 0},
        {"the sprite item cursor at item 0", "spriteSaveData2", 0, 0},
        {"a memory mode that does not exist", "mmuBank", 9, 0},
        {"a VIC-II bank between banks", "vic16Kbase", 0x1234, 0},
        {"the raster past the frame", "vicRaster", 400, 0},
        {"the current cycle past the frame", "cycle", 30000, 0},
        {"a record cut at the file's end", nullptr, 0, 100},
        {"the machine's header missing", "C64", 0, 0},
        {"a drive section missing", "c1541Nr", 2, 0},
    };
    auto m = bootedMachine(22);
    ASSERT_TRUE(m);
    // Stopped at another cycle than the source, so a partly applied load would show in the
    // comparison.
    m->runUntil(7000);
    const Bytes before = saved(*m, files);
    for (const Edit& e : edits) {
        // Starts again from the good records, so that each file has exactly one fault.
        std::vector<Record> r = good;
        if (e.tag && std::string(e.tag) == "C64") {
            r[size_t(find(r, e.tag))].tag = "XYZ";
        } else if (e.tag) {
            const int at = find(r, e.tag);
            ASSERT_GE(at, 0) << e.tag;
            r[size_t(at)] = word(e.tag, e.value);
        }
        Bytes file = fileOf(r);
        // Cutting 100 bytes leaves the file ending inside its records; for the other edits the cut
        // is 0 and the size stays.
        file.resize(file.size() - size_t(e.cut));
        EXPECT_EQ(load(*m, file, files), 0) << e.name;
        EXPECT_NE(m->stateLoadFault, nullptr) << e.name;
        // The same machine goes through the whole list and is compared with the one save made at
        // the start, so a change slipping through in one round also fails the later ones.
        EXPECT_TRUE(saved(*m, files) == before) << e.name << ": the machine changed";
    }
    // The untouched file still loads.
    EXPECT_EQ(load(*m, fileOf(good), files), 1);
    // A successful load also clears the reason left by the refusals before it.
    EXPECT_EQ(m->stateLoadFault, nullptr);
}

TEST(MachineSection, ATapeRecordingInProgressIsFinishedByALoad) {
    VRN_REQUIRE_ROMS();
    Files files;
    auto source = bootedMachine(23);
    ASSERT_TRUE(source);
    auto m = bootedMachine(24);
    ASSERT_TRUE(m);
    const std::string tape = files.next() + ".tap";
    ASSERT_EQ(m->c2n.startRecording(std::fopen(tape.c_str(), "wb")), 1);
    // Gives the recording some time to run before the load interrupts it.
    for (int f = 0; f < 5; f++) m->runUntil(0);
    ASSERT_EQ(load(*m, saved(*source, files), files), 1);
    EXPECT_FALSE(m->c2n.isRecording());
    const Bytes written = fileBytes(tape);
    // The 20 bytes are the TAP header, asserted before its fields are indexed. They can be read
    // here only if the load has written the recording out.
    ASSERT_GE(written.size(), 20u) << "the recording is left half written";
    EXPECT_EQ(std::string(written.begin(), written.begin() + 12), "C64-TAPE-RAW");
    // Bytes 16 to 19 hold the data length in little-endian order, which is the file size less the
    // header. It is known only at the end, so a correct value shows that the recording was
    // completed.
    const uint32_t length = uint32_t(written[16]) | uint32_t(written[17]) << 8 | uint32_t(written[18]) << 16 |
                            uint32_t(written[19]) << 24;
    EXPECT_EQ(length, written.size() - 20) << "the header's length is not the recording's";
}

}  // namespace

namespace {

// The cartridge is not part of a snapshot: an attached one stays attached,
// its memory mode and registers as its reset leaves them, whatever memory
// mode the file holds.
TEST(MachineSection, AnAttachedCartridgeStaysThroughALoad) {
    VRN_REQUIRE_ROMS();
    Files files;
    auto plain = bootedMachine(25);
    ASSERT_TRUE(plain);
    // The file must hold the mode without a cartridge, or the later check could not tell the
    // file's mode from the cartridge's.
    ASSERT_EQ(plain->mmuBank, ModeOff);
    crt::File cart(0, 0, 1);
    cart.chip(0, 0, 0x8000, crt::filled(0x2000, 0xA5));
    // Built by hand because the configure function of bootedMachine cannot capture the cartridge
    // image. Attaching comes before the boot, so the machine starts up with the cartridge in
    // place.
    auto m = std::make_unique<C64>(26);
    ASSERT_EQ(Cartridge::attachCrt(*m, cart.bytes.data(), cart.bytes.size()), 1);
    Cartridge::setEnabled(*m, 1);
    ASSERT_TRUE(headless::loadRoms(*m, vrntest::romFolder()));
    ASSERT_GE(headless::bootToReady(*m), 0);
    const int32_t cartridgeMode = m->mmuBank;
    ASSERT_EQ(load(*m, saved(*plain, files), files), 1);
    EXPECT_EQ(m->cartridge.present, 1);
    // The file's ModeOff must not win here. The byte read at $8000 then confirms that the ROM is
    // really mapped and not just recorded as present.
    EXPECT_EQ(m->mmuBank, cartridgeMode);
    uint8_t byte = 0;
    m->peekMemory(0x8000, 1, &byte, 7);
    EXPECT_EQ(byte, 0xA5) << "the cartridge's ROM is not at $8000 after the load";
    for (int f = 0; f < 5; f++) m->runUntil(0);
    EXPECT_TRUE(headless::screenHasLine(*m, "READY."));
}

}  // namespace
