// The entry readers and directories: program file names and sizes, T64 and
// D64 layouts, hostile counts, offsets and links, the CBM name match and the
// host-folder listing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "machine/c64.h"
#include "media/image_handler.h"
#include "media/tape/tap_file.h"
#include "tests/media/media_rig.h"

namespace {

// Stops at the first $A0, the padding of CBM names, or after 16 bytes, as a full name has no end
// mark.
std::string nameOf(const DirEntryRecord& e) {
    std::string s;
    for (int i = 0; i < 16 && e.name[i] != 0xA0; i++) s += char(e.name[i]);
    return s;
}

struct Reader {
    // Must stay declared before images: members are built in this order, and images is given a
    // reference to *m. They are destroyed in reverse, so the machine also outlives its handler.
    std::unique_ptr<C64> m = std::make_unique<C64>();
    ImageHandler images{*m};
    DirEntryRecord entry(const std::string& path, int index) {
        DirEntryRecord e;
        // The call's own result is dropped, so the tests see a refused index only through the
        // fields of the record.
        images.readImageEntry(String(path.c_str()), index, &e);
        return e;
    }
    ImageHeader header(const std::string& path) {
        ImageHeader h;
        images.readImageHeader(String(path.c_str()), &h);
        return h;
    }
};

// A D64 in memory: directory slots placed by hand.
struct D64Builder {
    // 683 sectors of 256 bytes, the size of a 35-track disk without error bytes.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(174848, 0);
    uint8_t* sector(int track, int s) { return &bytes[size_t(d64SectorOffset(track, s))]; }
    void link(int track, int s, int nextTrack, int nextSector) {
        sector(track, s)[0] = uint8_t(nextTrack);
        sector(track, s)[1] = uint8_t(nextSector);
    }
    // Slot k, 0 to 7, starts at byte 32 * k. Bytes 0 and 1 are left alone because in slot 0 they
    // hold the sector's link, so link() and slot() can be called in either order.
    void slot(int track, int s, int k, uint8_t type, const char* name, int dataTrack, int dataSector,
              int blocks = 1) {
        uint8_t* p = sector(track, s) + 32 * k;
        p[2] = type;
        p[3] = uint8_t(dataTrack);
        p[4] = uint8_t(dataSector);
        // The padding goes in first and the name over it without its terminator. A name may have
        // at most 16 characters, or it would run into the fields behind it.
        std::memset(p + 5, 0xA0, 16);
        std::memcpy(p + 5, name, std::strlen(name));
        // Only the low byte of the count is written, so blocks must stay below 256.
        p[30] = uint8_t(blocks);
    }
};

TEST(EntryReaders, ProgramFileNameAddressesAndBlocks) {
    TempFolder folder;
    // Two address bytes and 8,192 of data: $0801 + $2000 gives the end $2801, and 8,194 / 254
    // rounds up to 33 blocks.
    std::vector<uint8_t> prg(8194, 0);
    prg[0] = 0x01;
    prg[1] = 0x08;
    writeFileBytes(folder / "Pacman.prg", prg);
    Reader r;
    DirEntryRecord e = r.entry(folder / "Pacman.prg", 0);
    EXPECT_EQ(nameOf(e), "PACMAN");
    EXPECT_EQ(e.nameLength, 6);
    EXPECT_EQ(e.name[6], 0xA0);
    EXPECT_EQ(e.startAddress, 0x0801);
    EXPECT_EQ(e.endAddress, 0x2801);
    EXPECT_EQ(e.blocks, 33);
    // Twenty characters: the name keeps 16, the title all 20 and 4 blanks.
    writeFileBytes(folder / "abcdefghijklmnopqrst.prg", prg);
    EXPECT_EQ(r.entry(folder / "abcdefghijklmnopqrst.prg", 0).nameLength, 16);
    ImageHeader h = r.header(folder / "abcdefghijklmnopqrst.prg");
    // The length is given because the title fills all 24 bytes and has no terminator to rely on.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h.title), 24), "ABCDEFGHIJKLMNOPQRST    ");
    EXPECT_EQ(h.fileCount, 1);
}

TEST(EntryReaders, ShortAndHostileProgramFilesLoadNothing) {
    TempFolder folder;
    Reader r;
    struct Case {
        const char* name;
        // Each file stops just before its first data byte or earlier. A P00 header has 26 bytes
        // and the load address two more, so 27 bytes cut the address in half and 28 leave a
        // program with no data.
        std::vector<uint8_t> bytes;
    } cases[] = {{"empty.prg", {}}, {"one.prg", {0x01}}, {"address.prg", {0x01, 0x08}},
                 {"short.p00", std::vector<uint8_t>(27, 0x41)}, {"header.p00", std::vector<uint8_t>(28, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFileBytes(folder / c.name, c.bytes);
        DirEntryRecord e = r.entry(folder / c.name, 0);
        EXPECT_EQ(e.endAddress, e.startAddress);
        EXPECT_EQ(r.images.injectProgram(String((folder / c.name).c_str()), 0, 1, 0, 0), 0);
    }
    // A folder is no program file.
    std::filesystem::create_directory(folder / "dir.prg");
    // The name ends in .prg, so the extension alone must not decide the type.
    EXPECT_EQ(r.header(folder / "dir.prg").fileType, FileType::Other);
    EXPECT_EQ(r.images.injectProgram(String((folder / "dir.prg").c_str()), 0, 1, 0, 0), 0);
}

TEST(EntryReaders, T64EndsAndCountsStayInsideTheFile) {
    TempFolder folder;
    Reader r;
    // Start $0801, end $0000 (read as $10000), 100 bytes in the archive.
    std::vector<uint8_t> prg(102, 0xEA);
    prg[0] = 0x01;
    prg[1] = 0x08;
    std::vector<uint8_t> tape = media_test::t64Archive({{"WRAP", prg}});
    // The end address is at offset 4 of the slot. Read as $10000 it claims 63,487 bytes, but only
    // 100 are there, so the end becomes $0801 + 100 = $0865.
    tape[64 + 4] = 0;
    tape[64 + 5] = 0;
    writeFileBytes(folder / "wrap.t64", tape);
    DirEntryRecord e = r.entry(folder / "wrap.t64", 0);
    EXPECT_EQ(e.endAddress, 0x0865);
    // The whole name field counts here, although WRAP has four letters.
    EXPECT_EQ(e.nameLength, 16);
    // A claimed count of 1,000 in a file with room for one slot; an offset
    // beyond the end; an index beyond the count.
    tape[36] = 0xE8;
    tape[37] = 0x03;
    // The offset set next is $7FFFFFFF, the largest signed 32-bit value, so adding a length to it
    // before the check would overflow.
    tape[64 + 8] = 0xFF;
    tape[64 + 9] = 0xFF;
    tape[64 + 10] = 0xFF;
    tape[64 + 11] = 0x7F;
    // 101 bytes: the header, one whole slot and five bytes of a second, which is too little to
    // count as an entry.
    writeFileBytes(folder / "bad.t64", std::vector<uint8_t>(tape.begin(), tape.begin() + 64 + 32 + 5));
    EXPECT_EQ(r.header(folder / "bad.t64").fileCount, 1);
    e = r.entry(folder / "bad.t64", 0);
    // The offset is pulled back to the file's size, which leaves no data and so an end equal to
    // the start.
    EXPECT_EQ(e.archiveOffset, 64 + 32 + 5);
    EXPECT_EQ(e.endAddress, e.startAddress);
    EXPECT_EQ(r.images.injectProgram(String((folder / "bad.t64").c_str()), 0, 1, 0, 0), 0);
    // Index 1 lies within the claimed 1,000 but beyond the one slot that fits, so the corrected
    // count is the limit.
    EXPECT_EQ(r.entry(folder / "bad.t64", 1).startAddress, 0);
    EXPECT_EQ(r.entry(folder / "bad.t64", -1).startAddress, 0);
    // Shorter than its header: no entries, and a title of the bytes there.
    writeFileBytes(folder / "cut.t64", std::vector<uint8_t>(tape.begin(), tape.begin() + 44));
    ImageHeader h = r.header(folder / "cut.t64");
    EXPECT_EQ(h.fileCount, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h.title), 4), "TEST");
    EXPECT_EQ(h.title[4], 0);
}

TEST(EntryReaders, D64DirectoryOverTwoSectorsSkipsScratchedSlots) {
    TempFolder folder;
    D64Builder d;
    d.link(18, 1, 18, 4);
    d.slot(18, 1, 0, 0x82, "ONE", 17, 0);
    d.slot(18, 1, 1, 0x00, "SCRATCHED", 17, 1);
    d.slot(18, 1, 2, 0x81, "TWO", 17, 2);
    // Slots 3 and 4 stay zero, so the walk has to go on past empty slots instead of ending at the
    // first one.
    d.slot(18, 1, 5, 0x82, "THREE", 17, 3);
    // A next track of 0 ends the directory.
    d.link(18, 4, 0, 0xFF);
    d.slot(18, 4, 0, 0x82, "FOUR", 17, 4, 3);
    d.slot(18, 4, 7, 0x82, "FIVE", 17, 5);
    // The start address comes from the file's first data sector, behind its two link bytes.
    d.sector(17, 4)[2] = 0x00;
    d.sector(17, 4)[3] = 0xC0;
    std::memcpy(d.sector(18, 0) + 0x90, "DISK NAME\xA0\xA0\xA0\xA0\xA0\xA0\xA0", 16);
    writeFileBytes(folder / "dir.d64", d.bytes);
    Reader r;
    ImageHeader h = r.header(folder / "dir.d64");
    EXPECT_EQ(h.fileCount, 5);
    // The title begins with a quote, and its characters have bit 7 set: $22 becomes $A2.
    EXPECT_EQ(h.title[0], 0xA2);
    EXPECT_EQ(h.title[1], 'D' | 0x80);
    DirEntryRecord e = r.entry(folder / "dir.d64", 3);
    EXPECT_EQ(nameOf(e), "FOUR");
    EXPECT_EQ(e.startAddress, 0xC000);
    // The end is an estimate from the slot's block count, 3 * 254 = 762 bytes, and not from the
    // data sector's own link.
    EXPECT_EQ(e.endAddress, 0xC000 + 3 * 254);
    // The scratched slot takes no index, so TWO follows ONE directly.
    EXPECT_EQ(nameOf(r.entry(folder / "dir.d64", 1)), "TWO");
    EXPECT_EQ(r.entry(folder / "dir.d64", 5).startAddress, 0);
}

TEST(EntryReaders, D64WalksEndAtBadOrCircularLinks) {
    TempFolder folder;
    Reader r;
    struct Case {
        const char* what;
        int track, sector;  // the first directory sector's link
        // Sector 18/1 always holds one entry. A second is counted only when its link leads to
        // 18/2.
        int count;
    } cases[] = {{"a sector linked to itself counts once", 18, 1, 1},
                 {"track 41", 41, 0, 1},
                 {"a sector beyond its track", 18, 19, 1},
                 {"a track beyond a 35-track file", 36, 0, 1},
                 {"a valid second sector", 18, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        D64Builder d;
        d.link(18, 1, c.track, c.sector);
        d.slot(18, 1, 0, 0x82, "A", 17, 0);
        // Only the last case gets here. The walk must notice that 18/1 was already read, or it
        // would count A and B without end.
        d.link(18, 2, 18, 1);  // and back: a circle of two
        d.slot(18, 2, 0, 0x82, "B", 17, 0);
        writeFileBytes(folder / "walk.d64", d.bytes);
        EXPECT_EQ(r.header(folder / "walk.d64").fileCount, c.count);
        EXPECT_EQ(r.entry(folder / "walk.d64", c.count).startAddress, 0);
    }
    // A file that ends before the directory holds no entries and no title.
    writeFileBytes(folder / "short.d64", std::vector<uint8_t>(1000, 0x12));
    ImageHeader h = r.header(folder / "short.d64");
    EXPECT_EQ(h.fileCount, 0);
    EXPECT_EQ(h.title[0], 0);
}

TEST(EntryReaders, CrtHeaderByItsSignature) {
    TempFolder folder;
    std::vector<uint8_t> crt(64, 0);
    std::memcpy(crt.data(), "C64 CARTRIDGE   ", 16);
    // 25 characters, one more than the title holds, so the final G is lost.
    std::memcpy(crt.data() + 32, "MY CARTRIDGE NAME IS LONG", 25);
    writeFileBytes(folder / "good.crt", crt);
    // One changed letter under the same extension shows that the signature decides.
    crt[0] = 'X';
    writeFileBytes(folder / "bad.crt", crt);
    Reader r;
    ImageHeader good = r.header(folder / "good.crt");
    EXPECT_EQ(good.fileCount, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(good.title), 24), "MY CARTRIDGE NAME IS LON");
    EXPECT_EQ(r.header(folder / "bad.crt").fileCount, 0);
}

TEST(EntryReaders, TapLengthIsBoundedByTheFile) {
    TempFolder folder;
    // A 20-byte header and 30 pulse bytes. The length at 16 to 19 has its low byte first.
    std::vector<uint8_t> tap(20 + 30, 0x30);
    std::memcpy(tap.data(), "C64-TAPE-RAW", 12);
    tap[12] = 1;
    tap[16] = 0xFF;
    tap[17] = 0xFF;
    tap[18] = 0xFF;
    tap[19] = 0xFF;  // 4 GB claimed
    writeFileBytes(folder / "t.tap", tap);
    // The autostart takes a TAP through the deck's one reader.
    std::vector<uint8_t> pulses;
    int version = 0;
    ASSERT_TRUE(loadTapFile(String((folder / "t.tap").c_str()), &pulses, &version));
    EXPECT_EQ(version, 1);
    EXPECT_EQ(pulses.size(), 30u);
    // Now the claim is smaller than the file, so it is the limit: 10 of the 30 bytes. The vector
    // is used again, and a size of 10 shows that the earlier pulses were replaced.
    tap[16] = 10;
    tap[17] = tap[18] = tap[19] = 0;
    writeFileBytes(folder / "t.tap", tap);
    ASSERT_TRUE(loadTapFile(String((folder / "t.tap").c_str()), &pulses, &version));
    EXPECT_EQ(pulses.size(), 10u);
    // One byte short of the header.
    writeFileBytes(folder / "short.tap", std::vector<uint8_t>(19, 0));
    EXPECT_FALSE(loadTapFile(String((folder / "short.tap").c_str()), &pulses, &version));
}

struct MatchCase {
    const char* pattern;
    int length;  // -1: strlen
    const char* name;
    // On device 1 a pattern matches the beginning of a name, so ABC finds ABCD. On device 8 the
    // name has to end where the pattern does, unless a * comes first.
    int device;
    int matches;
};

TEST(MatchCbmName, WildcardPrefixesAndNameEnds) {
    // An empty pattern takes any name on tape but only an empty one on disk. A question mark is an
    // ordinary character here, and case is not folded. With 16 letters and a *, the star stands
    // beyond the name's last byte and still matches, so it must be looked at before the name's
    // length.
    const MatchCase cases[] = {
        {"*", -1, "ANYTHING", 8, 1},     {"ABC", -1, "ABC", 8, 1},       {"ABC", -1, "ABCD", 8, 0},
        {"ABC", -1, "ABCD", 1, 1},       {"", 0, "ABC", 8, 0},           {"", 0, "ABC", 1, 1},
        {"", 0, "", 8, 1},               {"GA*", -1, "GAME", 8, 1},      {"G?ME", -1, "GAME", 8, 0},
        {"abc", -1, "ABC", 8, 0},        {"\xFF", -1, "~", 8, 1},        {"ABCDEFGHIJKLMNOP", -1, "ABCDEFGHIJKLMNOP", 8, 1},
        {"ABCDEFGHIJKLMNOPQ", -1, "ABCDEFGHIJKLMNOP", 8, 0},
        {"ABCDEFGHIJKLMNOP*", -1, "ABCDEFGHIJKLMNOP", 8, 1},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.name + " on " + std::to_string(c.device));
        // Exactly 16 bytes with no terminator, so a full name has nothing behind it that may be
        // read.
        uint8_t name[16];
        std::memset(name, 0xA0, 16);
        std::memcpy(name, c.name, std::strlen(c.name));
        int length = c.length < 0 ? int(std::strlen(c.pattern)) : c.length;
        EXPECT_EQ(matchCbmName(length, reinterpret_cast<const uint8_t*>(c.pattern), name, c.device), c.matches);
    }
}

TEST(HostFolderListing, LinesAndTheirCut) {
    DirEntryRecord a;
    std::memset(a.name, 0xA0, 16);
    std::memcpy(a.name, "GAME", 4);
    a.nameLength = 4;
    a.blocks = 7;
    // The same name with a four-digit count, so the two lines differ only in their number and the
    // blanks before the name.
    DirEntryRecord b = a;
    b.blocks = 1234;
    std::vector<uint8_t> listing = hostFolderListing(String("/x/"), {a, b}, 32768);
    // A BASIC line without a load address in front: two link bytes, the line number 0, reverse on,
    // the quoted folder and a closing zero.
    const std::vector<uint8_t> header = {4, 4, 0, 0, 0x12, '"', '/', 'x', '/', '"', 0};
    ASSERT_GE(listing.size(), header.size());
    EXPECT_EQ(std::vector<uint8_t>(listing.begin(), listing.begin() + long(header.size())), header);
    // Skips the line's link and number. The text is 3 + 6 + 12 + 8 characters and the zero, 30 in
    // all.
    std::string first(listing.begin() + long(header.size()) + 4, listing.begin() + long(header.size()) + 4 + 30);
    // Three blanks before a count below 10, the name, its 12 blanks to 16.
    EXPECT_EQ(first, std::string("   \"GAME\"") + std::string(12, ' ') + " PRG    " + '\0');
    // The block count is the BASIC line number, low byte first.
    EXPECT_EQ(listing[header.size() + 2], 7);
    EXPECT_EQ(listing.back(), 0);
    EXPECT_EQ(listing[listing.size() - 2], 0);
    // Only whole lines fit: a limit one byte short of the second line drops it.
    const size_t whole = listing.size();
    // The whole listing has 11 + 34 + 31 + 2 = 78 bytes. With a limit of 77 both lines would fit
    // but not the two closing zeros, so the limit includes them and 47 bytes remain.
    std::vector<uint8_t> cut = hostFolderListing(String("/x/"), {a, b}, whole - 1);
    const size_t secondLine = 4 + 1 + 4 + 1 + 12 + 8 + 1;  // no blanks before 1234
    EXPECT_EQ(cut.size(), whole - secondLine);
    // Five bytes cannot hold the 11-byte header line, so nothing is returned, not even the end
    // mark.
    EXPECT_TRUE(hostFolderListing(String("/x/"), {a}, 5).empty());
}

}  // namespace
