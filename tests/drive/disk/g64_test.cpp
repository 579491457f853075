// G64 images: the file as saved and loaded, hostile files, and whole
// half-tracks onto the surface and back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drive/disk/g64_image.h"
#include "tests/drive/disk/disk_rig.h"
#include "tests/support/temp_folder.h"

using namespace disk_test;

namespace {

// The bytes promote to int, so the top one is made unsigned before its shift: a value of 0x80 or
// more shifted by 24 would not fit an int. Nothing checks the range; the caller must have four
// bytes from at on.
uint32_t little32(const std::vector<uint8_t>& f, size_t at) {
    return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | uint32_t(f[at + 3]) << 24;
}
// Least significant byte first, the inverse of little32. It overwrites in place and never
// lengthens the file, so at + 3 must already lie inside.
void putLittle32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) f[at + size_t(k)] = uint8_t(v >> (8 * k));
}

// A drive with a 35-track D64 on it, taken into a G64 image.
std::unique_ptr<DiskHead> formattedHead(std::vector<uint8_t>* imageOut = nullptr) {
    auto head = std::make_unique<DiskHead>();
    // The seed is fixed, so repeated calls put the same sectors on the surface, and imageOut hands
    // a test the plain bytes to compare decoded sectors with.
    std::vector<uint8_t> image = randomD64(35, 21);
    head->insertD64(image.data(), 35);
    if (imageOut) *imageOut = image;
    return head;
}

TEST(G64, EmptyImageSavesAsHeaderAndTables) {
    TempFolder dir;
    G64Image image;
    ASSERT_EQ(image.save((dir / "new.g41").c_str()), 1);
    const std::vector<uint8_t> f = fileBytes(dir / "new.g41");
    // 12 header bytes and two tables of 84 four-byte entries: 12 + 336 + 336 = 684. Without tracks
    // no record follows them.
    ASSERT_EQ(f.size(), 684u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 8), "GCR-1541");
    EXPECT_EQ(f[8], 0);
    EXPECT_EQ(f[9], 84);
    EXPECT_EQ(f[10] | f[11] << 8, 7928);
    for (size_t k = 12; k < 684; ++k) ASSERT_EQ(f[k], 0) << k;
}

TEST(G64, TracksAndTwoSpeedMapsRoundTripThroughAFile) {
    TempFolder dir;
    G64Image image;
    image.version = 3;
    // The half-tracks are chosen to mix the kinds: 0 has a record only, 4 a speed map only, 9
    // both, and 1 below just a zone number.
    for (int h : {0, 9}) {
        image.ensureTrack(h);
        image.trackRecords[h]->length = uint32_t(6000 + h);
        // The factor makes the two records differ, so swapped offsets would show: byte 3 is 3 on
        // half-track 0 and 30 on half-track 9.
        for (int k = 0; k < 7928; ++k) image.trackRecords[h]->data[k] = uint8_t(k * (h + 1));
    }
    for (int h : {4, 9}) {
        image.speedMaps[h] = std::make_unique<uint8_t[]>(G64Image::speedMapSize);
        for (int k = 0; k < G64Image::speedMapSize; ++k) image.speedMaps[h][k] = uint8_t(k + h);
    }
    image.speedZones[1] = 2;
    ASSERT_EQ(image.save((dir / "a.g64").c_str()), 1);

    const std::vector<uint8_t> f = fileBytes(dir / "a.g64");
    const size_t records = 12 + 8 * 84;
    // A record takes 7,930 bytes whatever its length: two for the length, then the full 7,928 of
    // data. A speed map is 1,982 bytes, a quarter of 7,928, with no length before it.
    ASSERT_EQ(f.size(), records + 2 * 7930 + 2 * 1982);
    // Records come first in half-track order, then the speed maps: 684 and 8,614 for the records,
    // 16,544 and 18,526 for the maps.
    EXPECT_EQ(little32(f, 12 + 4 * 0), records);
    EXPECT_EQ(little32(f, 12 + 4 * 9), records + 7930);
    EXPECT_EQ(little32(f, 12 + 4 * 84 + 4 * 4), records + 2 * 7930);
    EXPECT_EQ(little32(f, 12 + 4 * 84 + 4 * 9), records + 2 * 7930 + 1982);
    // A half-track without a map has its zone number itself in the speed table, where the others
    // have a file offset.
    EXPECT_EQ(little32(f, 12 + 4 * 84 + 4 * 1), 2u);

    G64Image back;
    ASSERT_EQ(back.load((dir / "a.g64").c_str()), 1);
    EXPECT_EQ(back.version, 3);
    for (int h = 0; h < 84; ++h) {
        ASSERT_EQ(bool(back.trackRecords[h]), h == 0 || h == 9) << h;
        ASSERT_EQ(bool(back.speedMaps[h]), h == 4 || h == 9) << h;
    }
    for (int h : {0, 9}) {
        EXPECT_EQ(back.trackRecords[h]->length, uint32_t(6000 + h));
        // Only the bytes within the length are compared here, 6,000 and 6,009 of them.
        EXPECT_EQ(std::memcmp(back.trackRecords[h]->data, image.trackRecords[h]->data, 6000 + h), 0);
    }
    for (int h : {4, 9})
        EXPECT_EQ(std::memcmp(back.speedMaps[h].get(), image.speedMaps[h].get(), G64Image::speedMapSize), 0);
    EXPECT_EQ(back.speedZones[1], 2);

    // The signature is not examined.
    std::vector<uint8_t> renamed = f;
    std::memcpy(renamed.data(), "NOTAG64!", 8);
    writeFileBytes(dir / "b.g64", renamed);
    G64Image other;
    ASSERT_EQ(other.load((dir / "b.g64").c_str()), 1);
    ASSERT_TRUE(other.trackRecords[9]);
    EXPECT_EQ(other.trackRecords[9]->length, 6009u);
}

TEST(G64, UnopenableFilesLeaveTheImageAsItWas) {
    TempFolder dir;
    G64Image image;
    image.ensureTrack(3);
    EXPECT_EQ(image.load((dir / "missing.g64").c_str()), 0);
    EXPECT_EQ(image.load(dir.path.c_str()), 0);     // a folder
    EXPECT_TRUE(image.trackRecords[3]);
    EXPECT_EQ(image.save((dir / "no/such/folder.g64").c_str()), 0);
}

TEST(G64, ReadSectorFindsWhatTheDriveFinds) {
    std::vector<uint8_t> d64;
    auto head = formattedHead(&d64);
    G64Image image;
    head->extractG64(image);
    uint8_t sector[256];
    // Track indices are 0-based and stand for half-track 2 x t. The 35 tracks fill half-tracks 0
    // to 68, so index 35 (half-track 70) is blank, and index 42 would be half-track 84, one past
    // the last.
    EXPECT_EQ(image.readSector(sector, 35, 0), -1);     // track 36: no record
    EXPECT_EQ(image.readSector(sector, 42, 0), -1);
    EXPECT_EQ(image.readSector(sector, -1, 0), -1);
    for (int t : {0, 1, 17, 34}) {
        // zoneOf takes a half-track, hence the doubling; the sector count differs between zones,
        // so the bound has to be asked for per track.
        for (int s = 0; s < int(DiskHead::zoneOf(2 * t).sectors); ++s) {
            uint8_t fromDrive[256];
            ASSERT_EQ(image.readSector(sector, t, s), 0) << t << "/" << s;
            ASSERT_EQ(head->decodeSector(t, s, fromDrive), 0);
            ASSERT_EQ(std::memcmp(sector, d64.data() + sectorOffset(t, s), 256), 0);
            ASSERT_EQ(std::memcmp(sector, fromDrive, 256), 0);
        }
    }
    // Sectors on the first track run from 0 to 20. A missing sector on a track that has a record
    // gives a positive result, unlike the -1 for no record.
    EXPECT_EQ(image.readSector(sector, 0, 21), 20);
}

TEST(G64, ExtractKeepsWrittenHalfTracksAndDropsBlankOnes) {
    G64Image image;
    for (int h : {4, 6}) {     // blank records, one with a speed map
        image.ensureTrack(h);
        image.trackRecords[h]->length = 7695;
        // 0x55 throughout is the filler that counts as blank, so these records must go even though
        // they came in with the image.
        std::memset(image.trackRecords[h]->data, 0x55, 7928);
    }
    image.speedZones[4] = 2;
    image.speedMaps[6] = std::make_unique<uint8_t[]>(G64Image::speedMapSize);
    image.speedMaps[6][0] = 0x07;
    auto head = std::make_unique<DiskHead>();
    head->insertG64(image);
    // Set by hand because the bytes below go straight to the surface, not through the head's write
    // mode. Extraction has to clear it again.
    head->diskNeedSave = 1;
    // The drive formats track 36.
    for (uint32_t k = 0; k < head->tracksLen[70]; ++k) head->tracks[70][k] = uint8_t(k);
    head->extractG64(image);

    ASSERT_TRUE(image.trackRecords[70]);
    EXPECT_EQ(image.trackRecords[70]->length, 6250u);
    EXPECT_EQ(std::memcmp(image.trackRecords[70]->data, head->tracks[70], 6250), 0);
    EXPECT_FALSE(image.trackRecords[4]);
    // Dropping a blank record leaves a plain zone number alone, while a speed map goes with its
    // record and a zone number takes its place.
    EXPECT_EQ(image.speedZones[4], 2);
    EXPECT_FALSE(image.trackRecords[6]);
    EXPECT_FALSE(image.speedMaps[6]);
    EXPECT_EQ(image.speedZones[6], 3);
    EXPECT_EQ(head->diskNeedSave, 0u);
}

TEST(G64, AnImageOfFewerEntriesGrowsForHalfTracksWrittenBeyondThem) {
    G64Image image;
    // Entries 0 to 41 only, so half-track 60 written below lies outside the table.
    image.halfTrackCount = 42;
    auto head = std::make_unique<DiskHead>();
    head->insertG64(image);
    head->extractG64(image);
    EXPECT_EQ(image.halfTrackCount, 42);   // nothing beyond them: the file keeps its size
    // One byte that differs from the filler is enough to make the half-track count as written.
    head->tracks[60][100] = 0xFF;
    head->extractG64(image);
    EXPECT_EQ(image.halfTrackCount, 84);
    ASSERT_TRUE(image.trackRecords[60]);
    EXPECT_EQ(image.trackRecords[60]->data[100], 0xFF);
}

TEST(G64, ShorterHalfTrackUnderTheHeadBringsItsPositionInside) {
    G64Image longer, shorter;
    longer.ensureTrack(36);
    longer.trackRecords[36]->length = 7928;
    shorter.ensureTrack(36);
    shorter.trackRecords[36]->length = 7200;
    HeadRig rig;
    rig->insertG64(longer);
    rig.settleDisk();
    // Placed after the disk change has ended, since its last step sets the index to 0. Position
    // 7,500 is valid in 7,928 bytes but not in 7,200.
    rig.place(36, 7500);
    rig->insertG64(shorter);
    // Checked before the second disk change is run, so the insertion itself must bring the length
    // and index into line.
    EXPECT_EQ(rig->trackLen, 7200u);
    EXPECT_LT(rig->trackIndex, 7200u);
    rig.settleDisk();
    rig.startReading();
    // Byte times on half-track 36 are 28 cycles and the first byte is ready at cycle 28. The limit
    // is inclusive, so the one at cycle 560 counts as the twentieth.
    rig.runUntil(20 * 28);
    EXPECT_EQ(rig.bytes.size(), 20u);
    EXPECT_LT(rig->trackIndex, 7200u);
}

// A valid two-track file to break in the hostile cases.
std::vector<uint8_t> sampleFile(const TempFolder& dir) {
    auto head = formattedHead();
    G64Image image;
    head->extractG64(image);
    // Gives entry 2 of the speed table a real offset for the cases to break.
    image.speedMaps[2] = std::make_unique<uint8_t[]>(G64Image::speedMapSize);
    image.save((dir / "sample.g64").c_str());
    return fileBytes(dir / "sample.g64");
}

struct HostileCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything; they work on
    // the file bytes alone.
    void (*breakIt)(std::vector<uint8_t>& f);
};

// The track table follows the 12 header bytes and the speed table its 84 entries, at 348. The
// entry of half-track h is 4 x h further on.
constexpr size_t trackTable = 12, speedTable = 12 + 4 * 84;

class HostileG64 : public ::testing::TestWithParam<HostileCase> {};

// Whatever the file holds, loading stays inside the image and the file, and
// the drive takes the image without a half-track of length 0 or beyond its
// buffers.
TEST_P(HostileG64, LoadsSafelyAndDrivesCleanly) {
    TempFolder dir;
    std::vector<uint8_t> f = sampleFile(dir);
    GetParam().breakIt(f);
    writeFileBytes(dir / "hostile.g64", f);
    G64Image image;
    // Any file that opens loads with 1, even an empty one; damage shows only in what the image
    // then holds.
    ASSERT_EQ(image.load((dir / "hostile.g64").c_str()), 1);
    EXPECT_GE(image.halfTrackCount, 1);
    EXPECT_LE(image.halfTrackCount, 84);
    for (int h = 0; h < 84; ++h)
        if (image.trackRecords[h]) {
            EXPECT_GE(image.trackRecords[h]->length, 1u) << h;
            EXPECT_LE(image.trackRecords[h]->length, 7928u) << h;
        }
    HeadRig rig;
    rig->insertG64(image);
    for (int h = 0; h < 84; ++h) {
        EXPECT_GE(rig->tracksLen[h], 1u);
        EXPECT_LE(rig->tracksLen[h], 7928u);
    }
    uint8_t sector[256];
    // The results don't matter, as a broken track may fail in its own way; the decoder just has to
    // cope with whatever was loaded.
    for (int t = 0; t < 42; ++t) image.readSector(sector, t, 0);
    rig->extractG64(image);
    EXPECT_EQ(image.save((dir / "back.g64").c_str()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    G64, HostileG64,
    ::testing::Values(
        HostileCase{"TooManyEntries", [](std::vector<uint8_t>& f) { f[9] = 255; }},
        HostileCase{"NoEntries", [](std::vector<uint8_t>& f) { f[9] = 0; }},
        HostileCase{"RecordLengthZero", [](std::vector<uint8_t>& f) {
                        const uint32_t at = little32(f, trackTable);
                        f[at] = f[at + 1] = 0;
                    }},
        HostileCase{"RecordLengthTooLong", [](std::vector<uint8_t>& f) {
                        const uint32_t at = little32(f, trackTable);
                        f[at] = f[at + 1] = 0xFF;
                    }},
        HostileCase{"OffsetsPastTheEnd", [](std::vector<uint8_t>& f) {
                        // Near the top of 32 bits, so a sum can wrap: 0xFFFFFFF0 + 7,930 is 7,914
                        // in 32 bits, which looks like an end inside the file.
                        putLittle32(f, trackTable, 0xFFFFFFF0u);
                        // Leaves a single byte at the offset, half of the two-byte length field.
                        putLittle32(f, trackTable + 4 * 2, uint32_t(f.size()) - 1);
                        putLittle32(f, speedTable + 4 * 2, 0x7FFFFFFFu);
                    }},
        HostileCase{"TruncatedInARecord", [](std::vector<uint8_t>& f) { f.resize(12 + 8 * 84 + 5000); }},
        HostileCase{"TruncatedInTheTables", [](std::vector<uint8_t>& f) { f.resize(40); }},
        HostileCase{"OnlyPartOfTheHeader", [](std::vector<uint8_t>& f) { f.resize(7); }},
        HostileCase{"Empty", [](std::vector<uint8_t>& f) { f.clear(); }}),
    CaseName());

TEST(G64, ClippedAndShortRecordsReadAsFarAsTheFileGoes) {
    TempFolder dir;
    std::vector<uint8_t> f = sampleFile(dir);
    const uint32_t first = little32(f, trackTable);
    f[first] = f[first + 1] = 0xFF;     // 65,535 bytes claimed
    const uint32_t second = little32(f, trackTable + 4 * 2);
    // Keeps the two length bytes and 100 of data. The length still claims the whole track, so the
    // loader has to go by what the file really holds.
    f.resize(second + 2 + 100);         // the second record cut after 100 bytes
    writeFileBytes(dir / "cut.g64", f);
    G64Image image;
    ASSERT_EQ(image.load((dir / "cut.g64").c_str()), 1);
    ASSERT_TRUE(image.trackRecords[0]);
    EXPECT_EQ(image.trackRecords[0]->length, 7928u);
    ASSERT_TRUE(image.trackRecords[2]);
    EXPECT_EQ(std::memcmp(image.trackRecords[2]->data, f.data() + second + 2, 100), 0);
    // The part the file no longer has reads as zeros, not as leftover memory.
    for (int k = 100; k < 7928; ++k) ASSERT_EQ(image.trackRecords[2]->data[k], 0) << k;
    EXPECT_FALSE(image.trackRecords[4]);    // its offset lies past the cut
}

}  // namespace
