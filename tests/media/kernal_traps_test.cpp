// The KERNAL traps as the C64 meets them: what a served LOAD leaves in the
// registers, the zero page and memory, which loads are left to the ROM, the
// tape's entry order, host folders as disks, printers, and the program
// injector's rules.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drive/c1541.h"
#include "machine/c64.h"
#include "media/image_handler.h"
#include "tests/media/media_rig.h"

namespace {

constexpr uint16_t kernalLoad = 0xFFD5;
constexpr uint32_t nameAddress = 0x0340;

std::vector<uint8_t> prgAt(uint32_t address, size_t length, uint8_t fill) {
    std::vector<uint8_t> p(length + 2, fill);
    p[0] = uint8_t(address);
    p[1] = uint8_t(address >> 8);
    return p;
}

struct Traps {
    std::unique_ptr<C64> m = std::make_unique<C64>();
    ImageHandler images{*m};
    CpuRegisters r;

    // The KERNAL's state on entry to LOAD: name, device, secondary address,
    // VERIFY flag in A, the address in X/Y.
    int load(const std::string& name, int device, int secondary = 1, int verify = 0, uint16_t at = 0x0801) {
        m->writeRam(nameAddress, uint32_t(name.size()), reinterpret_cast<const uint8_t*>(name.data()));
        const uint8_t zp[] = {uint8_t(name.size()), 0, uint8_t(secondary), uint8_t(device), uint8_t(nameAddress),
                              uint8_t(nameAddress >> 8)};
        m->writeRam(0xB7, sizeof zp, zp);
        const uint8_t status = 0x40;
        m->writeRam(0x90, 1, &status);
        r = CpuRegisters{};
        r.PC = kernalLoad;
        r.A = uint8_t(verify);
        r.X = uint8_t(at);
        r.Y = uint8_t(at >> 8);
        r.SR = 0x01;
        return images.onTrap(&r);
    }
    uint8_t ram(uint32_t a) const { return uint8_t(m->ramCells[a]); }
    uint32_t endAddress() const { return ram(0xAE) | (ram(0xAF) << 8); }
};

// A D64 with FIRST at $0801 (3 bytes), LOW at $0300 and SECOND at $C000.
std::string makeTrapDisk(const TempFolder& folder) {
    std::vector<uint8_t> d(174848, 0);
    auto sector = [&](int t, int s) { return &d[size_t(d64SectorOffset(t, s))]; };
    sector(18, 1)[1] = 0xFF;
    const struct {
        const char* name;
        int dataSector;
        uint16_t load;
        uint8_t lastByte;
        uint8_t type;
    } files[] = {{"FIRST", 0, 0x0801, 6, 0x82}, {"DATA", 1, 0x0801, 6, 0x81}, {"LOW", 2, 0x0300, 6, 0x82},
                 {"SECOND", 3, 0xC000, 6, 0x82}};
    for (int k = 0; k < 4; k++) {
        uint8_t* slot = sector(18, 1) + 32 * k;
        slot[2] = files[k].type;
        slot[3] = 17;
        slot[4] = uint8_t(files[k].dataSector);
        std::memset(slot + 5, 0xA0, 16);
        std::memcpy(slot + 5, files[k].name, std::strlen(files[k].name));
        slot[30] = 1;
        uint8_t* data = sector(17, files[k].dataSector);
        data[0] = 0;
        data[1] = files[k].lastByte;  // bytes 2-6: the address and 3 data bytes
        data[2] = uint8_t(files[k].load);
        data[3] = uint8_t(files[k].load >> 8);
        data[4] = data[5] = data[6] = uint8_t(0x10 + k);
    }
    std::string path = folder / "traps.d64";
    writeFileBytes(path, d);
    return path;
}

struct LoadFact {
    const char* what;
    const char* name;
    int secondary, verify;
    int served;
    uint32_t at;       // where the bytes went (0: nothing checked)
    uint8_t value;
};

TEST(LoadTrap, ImageModeFacts) {
    TempFolder folder;
    const std::string disk = makeTrapDisk(folder);
    const LoadFact facts[] = {
        {"* loads the first program at its own address", "*", 1, 0, 1, 0x0801, 0x10},
        {"a drive prefix is ignored", "0:SECOND", 1, 0, 1, 0xC000, 0x13},
        {"a wildcard after a prefix of the name", "SE*", 1, 0, 1, 0xC000, 0x13},
        {"a SEQ file of that name is skipped", "DATA", 1, 0, 0, 0, 0},
        {"secondary address 0 loads at X/Y", "FIRST", 0, 0, 1, 0x1000, 0x10},
        {"a program at $0300 on a disk is left to the drive", "LOW", 1, 0, 0, 0, 0},
        {"$ is left to the drive", "$", 0, 0, 0, 0, 0},
        {"VERIFY is left to the drive", "FIRST", 1, 1, 0, 0, 0},
        {"a name not on the disk", "NONE", 1, 0, 0, 0, 0},
    };
    for (const LoadFact& f : facts) {
        SCOPED_TRACE(f.what);
        Traps t;
        t.images.attachForFastLoad(String(disk.c_str()), 0, 8);
        ASSERT_EQ(t.load(f.name, 8, f.secondary, f.verify, 0x1000), f.served);
        if (!f.served) continue;
        EXPECT_EQ(t.ram(f.at), f.value);
        EXPECT_EQ(t.endAddress(), f.at + 3);
        EXPECT_EQ(t.r.X | (t.r.Y << 8), int(f.at + 3));
        EXPECT_EQ(t.r.A, 0);
        EXPECT_EQ(t.r.SR, 0x30);  // carry clear
        EXPECT_EQ(t.ram(0x90), 0);
    }
    Traps off;
    off.images.emulPath[8] = String(disk.c_str());
    EXPECT_EQ(off.load("*", 8), 0);  // emulation off: the ROM loads
}

TEST(LoadTrap, TapeTakesEntriesInTurnWithoutAName) {
    TempFolder folder;
    writeFileBytes(folder / "three.t64",
                   media_test::t64Archive({{"ONE", prgAt(0x2000, 4, 1)}, {"TWO", prgAt(0x2000, 4, 2)},
                                           {"THREE", prgAt(0x2000, 4, 3)}}));
    Traps t;
    t.images.attachForFastLoad(String((folder / "three.t64").c_str()), 0, 1);
    for (uint8_t expected : {1, 2, 3, 1}) {
        ASSERT_EQ(t.load("", 1, 0, 1, 0x4567), 1);  // VERIFY on tape is a load
        EXPECT_EQ(t.ram(0x2000), expected);
        EXPECT_EQ(t.ram(0xC3) | (t.ram(0xC4) << 8), 0x4567u);
        EXPECT_EQ(t.ram(0x93), 1);
    }
    // A name is the beginning of the file's name on tape.
    ASSERT_EQ(t.load("TH", 1), 1);
    EXPECT_EQ(t.ram(0x2000), 3);
}

TEST(LoadTrap, HostFolderServesItsProgramsAndListsThem) {
    TempFolder folder;
    std::string dir = folder.path + "/";
    writeFileBytes(dir + "attached.prg", prgAt(0x0801, 3, 0xA1));
    writeFileBytes(dir + "low.prg", prgAt(0x0300, 3, 0xA2));
    writeFileBytes(dir + "game.p00", media_test::p00File("PCGAME", prgAt(0x4000, 300, 0xA3)));
    writeFileBytes(dir + "notes.txt", {1, 2, 3});
    Traps t;
    t.images.attachForFastLoad(String((dir + "attached.prg").c_str()), 0, 8);
    t.images.attachHostDirectory(String(dir.c_str()), 8);
    EXPECT_EQ(t.images.emulMode[8], EmulationHostFolder);
    EXPECT_EQ(std::string(t.images.emulPath[8].c_str()), dir + "attached.prg");
    // The attached file first (no $0330 rule here), then the folder's.
    ASSERT_EQ(t.load("*", 8), 1);
    EXPECT_EQ(t.ram(0x0801), 0xA1);
    ASSERT_EQ(t.load("LOW", 8), 1);
    EXPECT_EQ(t.ram(0x0300), 0xA2);
    ASSERT_EQ(t.load("PCGAME", 8), 1);
    EXPECT_EQ(t.ram(0x4000), 0xA3);
    EXPECT_EQ(t.load("NOTES", 8), 0);
    // "$": the listing at X/Y, in the folder's name order.
    ASSERT_EQ(t.load("$", 8, 0, 0, 0x0801), 1);
    std::vector<uint8_t> shown(200);
    t.m->readRam(0x0801, 200, shown.data());
    std::string text(shown.begin(), shown.end());
    EXPECT_EQ(text.substr(4, 2), "\x12\"");
    EXPECT_NE(text.find(dir + "\""), std::string::npos);
    size_t attached = text.find("\"ATTACHED\""), game = text.find("\"PCGAME\""), low = text.find("\"LOW\"");
    ASSERT_NE(game, std::string::npos);
    EXPECT_LT(attached, game);
    EXPECT_LT(game, low);
    EXPECT_EQ(text.find("NOTES"), std::string::npos);
    EXPECT_EQ(text.substr(game + 8, 12 + 8), std::string(10, ' ') + " PRG    " + '\0' + '\x04');
    EXPECT_EQ(t.endAddress(), t.r.X | (t.r.Y << 8));
    // Near the top of memory the listing is cut to what fits.
    ASSERT_EQ(t.load("$", 8, 0, 0, 0xFFF0), 0);
}

TEST(InjectProgram, MemoryMapEndAddressAndLimits) {
    TempFolder folder;
    struct Case {
        const char* what;
        std::vector<uint8_t> prg;
        int throughMap;
        int result;
        uint32_t end;
    } cases[] = {
        {"100 bytes at $0801", prgAt(0x0801, 100, 0x55), 1, 1, 0x0865},
        {"cut at $FFFF", prgAt(0xC000, 20000, 0x55), 1, 1, 0x10000},
        {"ending exactly at $FFFF", prgAt(0xF000, 0x1000, 0x55), 0, 1, 0x10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFileBytes(folder / "p.prg", c.prg);
        Traps t;
        EXPECT_EQ(t.images.injectProgram(String((folder / "p.prg").c_str()), 0, 1, 0, c.throughMap), c.result);
        EXPECT_EQ(t.endAddress(), c.end & 0xFFFF);
    }
    // Through the map with I/O banked in: $D000-$D00F reaches the VIC-II;
    // without it, an end in $D001-$D011 copies the bytes into it as well.
    Traps vic;
    writeFileBytes(folder / "vic.prg", prgAt(0xD000, 16, 0x77));
    ASSERT_EQ(vic.m->getProcessorPort() & 7, 7);
    ASSERT_EQ(vic.images.injectProgram(String((folder / "vic.prg").c_str()), 0, 1, 0, 1), 1);
    VicInfo info;
    vic.m->getVicInfo(&info);
    EXPECT_EQ(info.values[3 + 0], 0x77);
    EXPECT_NE(vic.ram(0xD000), 0x77);
    Traps copy;
    writeFileBytes(folder / "vic2.prg", prgAt(0xD000, 16, 0x66));
    ASSERT_EQ(copy.images.injectProgram(String((folder / "vic2.prg").c_str()), 0, 1, 0, 0), 1);
    copy.m->getVicInfo(&info);
    EXPECT_EQ(copy.ram(0xD000), 0x66);
    EXPECT_EQ(info.values[3 + 15], 0x66);
    // Spanning I/O: RAM only, even through the map.
    Traps span;
    writeFileBytes(folder / "big.prg", prgAt(0x0801, 0xE000 - 0x0801, 0x44));
    ASSERT_EQ(span.images.injectProgram(String((folder / "big.prg").c_str()), 0, 1, 0, 1), 1);
    span.m->getVicInfo(&info);
    EXPECT_EQ(span.ram(0xD020), 0x44);
    EXPECT_NE(info.values[3 + 0x20] & 0x0F, 0x04);
}

TEST(InjectProgram, DiskProgramsFollowTheirSectorChain) {
    TempFolder folder;
    std::vector<uint8_t> d(174848, 0);
    auto sector = [&](int t, int s) { return &d[size_t(d64SectorOffset(t, s))]; };
    sector(18, 1)[1] = 0xFF;
    uint8_t* slot = sector(18, 1);
    slot[2] = 0x82;
    slot[3] = 17;
    slot[4] = 0;
    std::memset(slot + 5, 0xA0, 16);
    slot[5] = 'X';
    slot[30] = 2;
    // Two sectors: 252 + (0xFF - 1) bytes; the first starts at $FE00 so the
    // program ends at $FFFE... then at the top it would pass $FFFF.
    sector(17, 0)[0] = 17;
    sector(17, 0)[1] = 1;
    sector(17, 0)[2] = 0x00;
    sector(17, 0)[3] = 0xC0;
    sector(17, 1)[0] = 0;
    sector(17, 1)[1] = 0xFF;
    writeFileBytes(folder / "chain.d64", d);
    Traps t;
    ASSERT_EQ(t.images.injectProgram(String((folder / "chain.d64").c_str()), 0, 1, 0, 0), 1);
    EXPECT_EQ(t.endAddress(), 0xC000u + 252 + 254);
    // Loaded at $FE10 the same bytes would pass $FFFF: refused.
    EXPECT_EQ(t.images.injectProgram(String((folder / "chain.d64").c_str()), 0, 0, 0xFE10, 0), 0);
    // A link off the disk ends the chain: only the first sector's bytes.
    sector(17, 0)[0] = 99;
    writeFileBytes(folder / "chain.d64", d);
    ASSERT_EQ(t.images.injectProgram(String((folder / "chain.d64").c_str()), 0, 1, 0, 0), 1);
    EXPECT_EQ(t.endAddress(), 0xC000u + 252);
}

TEST(PrinterTraps, PrintingToDeviceFourAppendsItsBytes) {
    VRN_REQUIRE_ROMS();
    TempFolder folder;
    std::string printer = folder / "Printer4.txt";
    writeFileBytes(printer, {'O', 'L', 'D'});
    media_test::Rig rig;
    ASSERT_TRUE(rig.boot(31));
    ASSERT_GT(headless::bootToReady(*rig.machine), 0);
    rig.images.lastD64Name[4] = String(printer.c_str());
    rig.type("OPEN4,4:PRINT#4,\"HELLO\":CLOSE4\n", 20);
    EXPECT_EQ(fileBytes(printer), (std::vector<uint8_t>{'O', 'L', 'D', 'H', 'E', 'L', 'L', 'O', 0x0D}));
    EXPECT_EQ(rig.images.trapCount, 4);
    EXPECT_EQ(rig.images.openChannelCount, 0);
    // CMD keeps the channel as the output until it is closed (CMD itself
    // prints the RETURN of an empty PRINT).
    rig.type("OPEN4,4:CMD4:PRINT\"AB\";:PRINT#4:CLOSE4\n", 20);
    std::vector<uint8_t> now = fileBytes(printer);
    EXPECT_EQ(std::string(now.begin(), now.end()), "OLDHELLO\r\rAB\r");
    // With the printer off the ROM answers: no printer on the bus.
    rig.images.emulMode[4] = EmulationOff;
    rig.type("OPEN4,4:PRINT#4,\"X\":CLOSE4\n", 20);
    EXPECT_EQ(fileBytes(printer).size(), 13u);
    EXPECT_TRUE(headless::screenShows(*rig.machine, "DEVICE NOT PRESENT"));
}

TEST(PrinterTraps, ChannelsSurviveAttachAndASecondOpen) {
    TempFolder folder;
    Traps t;
    t.images.lastD64Name[4] = String((folder / "p.txt").c_str());
    auto call = [&](uint16_t pc, uint8_t a, uint8_t x) {
        CpuRegisters r;
        r.PC = pc;
        r.A = a;
        r.X = x;
        return t.images.onTrap(&r);
    };
    const uint8_t open[] = {0, 7, 0, 4};  // $B7 name length, $B8 file 7, $B9 0, $BA device 4
    t.m->writeRam(0xB7, 4, open);
    ASSERT_EQ(call(0xFFC0, 0, 0), 1);
    ASSERT_EQ(call(0xFFC0, 0, 0), 1);  // the same file again: replaced, not leaked
    EXPECT_EQ(t.images.openChannelCount, 1);
    EXPECT_EQ(t.images.trapCount, 6);
    ASSERT_EQ(call(0xFFC9, 0, 7), 1);  // CHKOUT 7
    EXPECT_EQ(t.images.trapCount, 7);
    EXPECT_EQ(t.ram(0x9A), 4);
    // Installing the default traps (an attach) keeps the printer's.
    t.images.attachForFastLoad(String("x.prg"), 0, 8);
    EXPECT_EQ(t.images.trapCount, 7);
    ASSERT_EQ(call(0xFFD2, 'Q', 0), 1);
    ASSERT_EQ(call(0xFFCC, 0, 0), 1);  // CLRCHN
    EXPECT_EQ(t.ram(0x9A), 3);
    EXPECT_EQ(t.images.trapCount, 6);
    EXPECT_EQ(call(0xFFD2, 'R', 0), 0);
    ASSERT_EQ(call(0xFFC3, 7, 0), 1);  // CLOSE 7
    EXPECT_EQ(t.images.trapCount, 4);
    EXPECT_EQ(call(0xFFC3, 7, 0), 0);
    EXPECT_EQ(fileBytes(folder / "p.txt"), std::vector<uint8_t>{'Q'});
    // A printer file that cannot be opened leaves OPEN to the ROM.
    t.images.lastD64Name[4] = String((folder / "no/such/folder.txt").c_str());
    EXPECT_EQ(call(0xFFC0, 0, 0), 0);
    EXPECT_EQ(t.images.openChannelCount, 0);
}

TEST(PrinterTraps, SnapshotLoadStepInstallsTheTrapsAgain) {
    Traps t;
    t.images.resetTraps();
    t.m->hardReset();  // as a snapshot load does: the trap tags are gone
    EXPECT_NE(t.m->tagMaps[0].tags[kernalLoad], TagTrap);
    t.images.afterSnapshotLoad();
    bool tagged = false;
    for (const TagMap& map : t.m->tagMaps) tagged = tagged || map.tags[kernalLoad] == TagTrap;
    EXPECT_TRUE(tagged);
    EXPECT_EQ(t.images.outputChannel, -1);
    EXPECT_EQ(t.images.trapCount, 4);
}

}  // namespace
