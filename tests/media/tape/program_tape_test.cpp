// Programs from host files as turbo tapes: the stream's layout for a PRG,
// and the P00, T64 and D64 readers with the bounds their formats leave open.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drive/disk/disk_head.h"
#include "foundation/state_file.h"
#include "media/tape/c2n.h"
#include "media/tape/turbo_stream.h"
#include "tests/media/tape/deck_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;


// The pattern repeats only after 256 bytes, because 37 is odd, so a dropped or shifted byte shows
// up in a comparison. The first values are 11, 48 and 85.
Bytes programBytes(int count) {
    Bytes p;
    for (int i = 0; i < count; i++) p.push_back(uint8_t(i * 37 + 11));
    return p;
}

// Starts from 0, so n = 0 gives 0, the checksum an empty program must have. The tests work out the
// stream's checksums here, apart from the code that builds the tape.
uint8_t xorOf(const uint8_t* b, size_t n) {
    uint8_t x = 0;
    for (size_t i = 0; i < n; i++) x ^= b[i];
    return x;
}

// Header block start, data block start, program bytes of a stream.
struct Stream {
    // 192 bytes: start address, end address, one more byte, a 16-character name from offset 5,
    // then spaces. It stays empty when parse rejects the stream, and the three accessors need it
    // filled.
    Bytes header;
    Bytes program;
    uint16_t start() const { return uint16_t(header[0] | header[1] << 8); }
    // The end is exclusive: 100 bytes loaded at $0801 give $0865, stored low byte first as 65 08.
    uint16_t end() const { return uint16_t(header[2] | header[3] << 8); }
    std::string name() const { return std::string(header.begin() + 5, header.begin() + 21); }
};

// The fixed offsets follow from the layout: 390 pilot bytes and 10 bytes of countdown and type put
// the header at 400. Its 192 bytes end at 592, where its checksum lies; 389 pilot bytes and
// another 10 bytes then put the program at 992.
Stream parse(const Bytes& s) {
    Stream out;
    // 993 bytes is the stream of an empty program, 992 bytes before the data and one checksum.
    // Anything shorter gives a Stream with both parts empty.
    if (s.size() < 993) return out;
    out.header.assign(s.begin() + 400, s.begin() + 592);
    // The last byte is the data block's checksum and not part of the program.
    out.program.assign(s.begin() + 992, s.end() - 1);
    return out;
}

TEST(ProgramTape, PrgBecomesTheStreamLayout) {
    TempFolder tmp;
    Bytes prg = {0x01, 0x08};
    const Bytes program = programBytes(100);
    prg.insert(prg.end(), program.begin(), program.end());
    writeFileBytes(tmp / "hello world.prg", prg);
    C2N d;
    ASSERT_EQ(programToTape(d, String((tmp / "hello world.prg").c_str()), 0), 1);
    EXPECT_EQ(d.getMode(), TapeTurbo);
    EXPECT_TRUE(d.isPlayPressed());
    EXPECT_EQ(d.tapecy, 20000u);
    const Bytes s = deckBytes(d);
    // 992 bytes before the program, 100 of program and 1 checksum.
    ASSERT_EQ(s.size(), 1093u);
    EXPECT_EQ(Bytes(s.begin() + 400, s.begin() + 405), Bytes({0x01, 0x08, 0x65, 0x08, 0x03}));
    const Stream st = parse(s);
    EXPECT_EQ(st.name(), "hello world     ");
    EXPECT_EQ(Bytes(st.header.begin() + 21, st.header.end()), Bytes(171, ' '));
    // Pilot, countdown and type, twice; the header checksum takes the second
    // pilot's first place.
    EXPECT_EQ(Bytes(s.begin(), s.begin() + 390), Bytes(390, 0x02));
    EXPECT_EQ(Bytes(s.begin() + 390, s.begin() + 400), Bytes({9, 8, 7, 6, 5, 4, 3, 2, 1, 1}));
    EXPECT_EQ(s[592], xorOf(st.header.data(), 192));
    EXPECT_EQ(Bytes(s.begin() + 593, s.begin() + 982), Bytes(389, 0x02));
    EXPECT_EQ(Bytes(s.begin() + 982, s.begin() + 992), Bytes({9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(st.program, program);
    EXPECT_EQ(s[1092], xorOf(program.data(), program.size()));
}

// The file holds nothing but its load address, $C000. Byte 991 is then the data block's type, 0,
// and byte 992 the checksum over no bytes, also 0.
TEST(ProgramTape, EmptyProgramHasAZeroChecksum) {
    TempFolder tmp;
    writeFileBytes(tmp / "e.prg", {0x00, 0xC0});
    C2N d;
    ASSERT_EQ(programToTape(d, String((tmp / "e.prg").c_str()), 0), 1);
    const Bytes s = deckBytes(d);
    ASSERT_EQ(s.size(), 993u);
    EXPECT_EQ(s[991], 0);
    EXPECT_EQ(s[992], 0);
}

// The program starts at offset 26, after an 8-byte signature, a 16-byte name and two more bytes.
// The tape must carry the name stored inside the file, not the host name "x", and three data bytes
// from $1000 end at $1003.
TEST(ProgramTape, P00TakesItsOwnName) {
    TempFolder tmp;
    Bytes p00 = {'C', '6', '4', 'F', 'i', 'l', 'e', 0};
    // The other twelve characters are zeros; on the tape they have to appear as spaces.
    const char name[16] = {'G', 'A', 'M', 'E'};
    p00.insert(p00.end(), name, name + 16);
    p00.insert(p00.end(), {0, 0, 0x00, 0x10, 0xEA, 0xEA, 0x60});
    writeFileBytes(tmp / "x.p00", p00);
    C2N d;
    ASSERT_EQ(programToTape(d, String((tmp / "x.p00").c_str()), 0), 1);
    const Stream st = parse(deckBytes(d));
    EXPECT_EQ(st.name(), "GAME            ");
    EXPECT_EQ(st.start(), 0x1000);
    EXPECT_EQ(st.end(), 0x1003);
    EXPECT_EQ(st.program, Bytes({0xEA, 0xEA, 0x60}));
}

// A T64 archive of one entry: start, end, data offset as given; 8 data bytes.
Bytes t64(uint16_t start, uint16_t end, uint32_t offset) {
    // A 64-byte archive header and one 32-byte entry, so the data starts at 96, the offset the
    // ordinary cases pass. The archive header stays all zero, so the cases that expect a tape also
    // expect the reader to manage without a signature or an entry count there.
    Bytes f(64 + 32, 0);
    Bytes e = {1, 0x82, uint8_t(start), uint8_t(start >> 8), uint8_t(end), uint8_t(end >> 8), 0, 0,
               uint8_t(offset), uint8_t(offset >> 8), uint8_t(offset >> 16), uint8_t(offset >> 24)};
    std::copy(e.begin(), e.end(), f.begin() + 64);
    const std::string name = "ENTRY NAME      ";
    std::copy(name.begin(), name.end(), f.begin() + 64 + 16);
    const Bytes data = programBytes(8);
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

// The archive's end address is not taken on trust: $0801 to $0901 promises 256 bytes, but only 8
// are present, so the tape's end becomes $0809. With the data offset past the file no bytes are
// present, and the end equals the start, $0801.
TEST(ProgramTape, T64EntriesAndTheirBounds) {
    struct Case {
        const char* what;
        Bytes file;
        int index;
        bool inserted;
        uint16_t end;
        size_t programBytes;
    } cases[] = {
        {"an entry whole", t64(0x0801, 0x0809, 96), 0, true, 0x0809, 8},
        {"an end past the data: end = start + bytes present", t64(0x0801, 0x0901, 96), 0, true, 0x0809, 8},
        {"an end below the start inserts nothing", t64(0x0901, 0x0801, 96), 0, false, 0, 0},
        {"an entry past the file", t64(0x0801, 0x0809, 96), 3, false, 0, 0},
        {"a negative index", t64(0x0801, 0x0809, 96), -1, false, 0, 0},
        {"a data offset past the file", t64(0x0801, 0x0809, 0x7FFFFFF0), 0, true, 0x0801, 0},
    };
    for (const Case& c : cases) {
        TempFolder tmp;
        writeFileBytes(tmp / "a.t64", c.file);
        C2N d;
        // The result is 1 even where nothing is inserted, since the file itself could be opened.
        // Only the deck's mode tells the two outcomes apart, which is why each case gets a new
        // deck.
        EXPECT_EQ(programToTape(d, String((tmp / "a.t64").c_str()), c.index), 1) << c.what;
        EXPECT_EQ(d.getMode(), c.inserted ? TapeTurbo : TapeEmpty) << c.what;
        if (!c.inserted) continue;
        const Stream st = parse(deckBytes(d));
        EXPECT_EQ(st.name(), "ENTRY NAME      ") << c.what;
        EXPECT_EQ(st.end(), c.end) << c.what;
        EXPECT_EQ(st.program.size(), c.programBytes) << c.what;
    }
}

// A 35-track D64 built sector by sector.
struct D64 {
    Bytes image = Bytes(size_t(DiskHead::d64ImageSize(35)), 0);
    uint8_t* sector(int track, int sector) {
        // d64SectorCount(track - 1) counts the sectors on all tracks before this one. Track 18
        // sector 0 has 17 tracks of 21 sectors before it, so it is sector 357 and lies at byte
        // 91,392.
        return image.data() + size_t(DiskHead::d64SectorCount(track - 1) + sector) * 256;
    }
    // Directory slot k (8 per sector, from 18/1 on) of type, first sector, name.
    void slot(int k, uint8_t type, int track, int sector, const char* name) {
        // Slot 9 is in sector 18/2 at offset 32. The first two bytes of a slot are left alone,
        // because in a sector's first slot they are the link to the next directory sector; a test
        // that needs the link sets it itself.
        uint8_t* s = this->sector(18, 1 + k / 8) + 32 * (k % 8);
        s[2] = type;
        s[3] = uint8_t(track);
        s[4] = uint8_t(sector);
        // Names are padded with shifted spaces, $A0. The name may have at most 16 characters, or
        // the copy below runs into the slot's later bytes.
        std::memset(s + 5, 0xA0, 16);
        std::memcpy(s + 5, name, std::strlen(name));
    }
    // A file of n sectors on track `track` from sector 0, the last one
    // holding `lastByte` as its second byte; the load address $0801.
    void chain(int track, int n, int lastByte) {
        for (int i = 0; i < n; i++) {
            uint8_t* s = sector(track, i);
            // Each sector begins with the track and sector of the next one. In the last sector the
            // track is 0 and the second byte is the index of the last byte in use, so 11 means
            // bytes 2 to 11, ten bytes.
            s[0] = i + 1 < n ? uint8_t(track) : 0;
            s[1] = i + 1 < n ? uint8_t(i + 1) : uint8_t(lastByte);
            for (int b = 2; b < 256; b++) s[b] = uint8_t(i + b);
        }
        // The load address replaces the first two data bytes of the pattern, so it counts towards
        // the file's length.
        sector(track, 0)[2] = 0x01;
        sector(track, 0)[3] = 0x08;
    }
};

// The index counts directory entries in use, not slots: slots 0, 2, 8 and 9 are files 0 to 3, and
// the zeroed slots between them are passed over like the scratched one.
TEST(ProgramTape, D64FilesByDirectorySlot) {
    D64 disk;
    disk.sector(18, 1)[0] = 18;
    disk.sector(18, 1)[1] = 2;      // the directory goes on to 18/2
    disk.slot(0, 0x82, 1, 0, "FIRST");
    disk.slot(1, 0x00, 2, 0, "SCRATCHED");
    disk.slot(2, 0x80, 3, 0, "A DEL FILE");
    disk.slot(8, 0x82, 4, 0, "NINTH");
    disk.slot(9, 0x82, 0, 0, "NO TRACK");
    disk.chain(1, 2, 11);           // 254 + 10 bytes
    disk.chain(3, 1, 5);
    disk.chain(4, 2, 1);            // a last byte below 2: nothing from that sector
    struct Case {
        const char* what;
        int index;
        bool inserted;
        const char* name;
        size_t bytes;               // with the load address
    } cases[] = {
        {"the first file", 0, true, "FIRST           ", 264},
        {"scratched slots do not count, DEL files do", 1, true, "A DEL FILE      ", 4},
        {"the directory's next sector; a last byte of 1", 2, true, "NINTH           ", 254},
        {"a first track of 0", 3, false, nullptr, 0},
        {"no such slot", 4, false, nullptr, 0},
    };
    TempFolder tmp;
    writeFileBytes(tmp / "d.d64", disk.image);
    for (const Case& c : cases) {
        C2N d;
        EXPECT_EQ(programToTape(d, String((tmp / "d.d64").c_str()), c.index), 1) << c.what;
        EXPECT_EQ(d.getMode(), c.inserted ? TapeTurbo : TapeEmpty) << c.what;
        if (!c.inserted) continue;
        const Stream st = parse(deckBytes(d));
        EXPECT_EQ(st.name(), c.name) << c.what;
        EXPECT_EQ(st.start(), 0x0801) << c.what;
        EXPECT_EQ(st.program.size(), c.bytes - 2) << c.what;
        // FIRST has 264 bytes with its load address, so 262 of program, and ends at $0907.
        EXPECT_EQ(st.end(), 0x0801 + c.bytes - 2) << c.what;
    }
}

TEST(ProgramTape, D64ChainsThatLoopOrRunLong) {
    D64 disk;
    disk.slot(0, 0x82, 1, 0, "LOOP");
    disk.chain(1, 3, 0);
    // Replaces the end mark that chain wrote, so that following the links never reaches a last
    // sector.
    disk.sector(1, 2)[0] = 1;       // the last sector points back to the first
    disk.sector(1, 2)[1] = 0;
    disk.slot(1, 0x82, 10, 0, "LONG");
    // 300 sectors over tracks 10 to 24 (21 to 19 sectors each), 76,200 bytes.
    int left = 300;
    // The difference of two counts is the number of sectors on track t. The chain crosses
    // directory track 18, but only the two link bytes of each sector are written, so the entries
    // in 18/1 keep their contents.
    for (int t = 10; left > 0; t++) {
        const int sectors = DiskHead::d64SectorCount(t) - DiskHead::d64SectorCount(t - 1);
        for (int s = 0; s < sectors && left > 0; s++, left--) {
            uint8_t* p = disk.sector(t, s);
            const bool last = left == 1;
            // Within a track the link goes to the next sector, from a track's last sector to
            // sector 0 of the next track. The final sector gets track 0 and 255, so all its 254
            // data bytes count.
            p[0] = last ? 0 : s + 1 < sectors ? uint8_t(t) : uint8_t(t + 1);
            p[1] = last ? 255 : s + 1 < sectors ? uint8_t(s + 1) : 0;
        }
    }
    disk.slot(2, 0x82, 36, 0, "OFF THE DISK");
    TempFolder tmp;
    writeFileBytes(tmp / "d.d64", disk.image);
    C2N loop, longFile, off;
    EXPECT_EQ(programToTape(loop, String((tmp / "d.d64").c_str()), 0), 1);
    EXPECT_EQ(loop.getMode(), TapeEmpty) << "a looping chain inserts nothing";
    EXPECT_EQ(programToTape(longFile, String((tmp / "d.d64").c_str()), 1), 1);
    ASSERT_EQ(longFile.getMode(), TapeTurbo);
    EXPECT_EQ(parse(deckBytes(longFile)).program.size(), 65536u) << "cut off at 64 KB";
    EXPECT_EQ(programToTape(off, String((tmp / "d.d64").c_str()), 2), 1);
    EXPECT_EQ(off.getMode(), TapeEmpty) << "track 36 is not on a 35-track image";
}

// Only the file that cannot be opened gives 0. The text file holds what would be a valid one-byte
// program at $0801, so its name alone rules it out. All calls share one deck, so the mode check at
// the end covers each of them.
TEST(ProgramTape, FilesThatCannotBeUsed) {
    TempFolder tmp;
    writeFileBytes(tmp / "one.prg", {0x01});
    writeFileBytes(tmp / "x.txt", {0x01, 0x08, 0x00});
    C2N d;
    EXPECT_EQ(programToTape(d, String((tmp / "none.prg").c_str()), 0), 0) << "cannot be opened";
    EXPECT_EQ(programToTape(d, String((tmp / "one.prg").c_str()), 0), 1) << "no load address";
    EXPECT_EQ(programToTape(d, String((tmp / "x.txt").c_str()), 0), 1) << "not a program file";
    EXPECT_EQ(d.getMode(), TapeEmpty);
}

}  // namespace
