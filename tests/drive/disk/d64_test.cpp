// The group code, the sector layout with its planted D64 errors, and D64
// images onto the surface and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drive/disk/g64_image.h"
#include "drive/disk/gcr.h"
#include "tests/drive/disk/disk_rig.h"
#include "tests/support/temp_folder.h"

using namespace disk_test;

namespace {

// Each group of 5 coded bytes gives 4 plain ones, so gcr must hold at least 5 x groups readable
// bytes, not wrapped round a track end.
std::vector<uint8_t> decoded(const uint8_t* gcr, int groups) {
    std::vector<uint8_t> out(size_t(groups) * 4);
    for (int g = 0; g < groups; ++g) gcrDecode(gcr + 5 * g, out.data() + 4 * g);
    return out;
}

TEST(Gcr, GroupCodeRoundTripsEveryByteAndPinsItsTable) {
    for (int b = 0; b < 256; ++b) {
        // All four expressions run through the 256 byte values once as b does (7 is odd, so b * 7
        // repeats none), which puts every value in every place of a group.
        const uint8_t in[4] = {uint8_t(b), uint8_t(255 - b), uint8_t(b ^ 0x5A), uint8_t(b * 7)};
        uint8_t gcr[5], back[4];
        gcrEncode(in, gcr);
        gcrDecode(gcr, back);
        ASSERT_EQ(std::memcmp(in, back, 4), 0) << b;
    }
    // The header start of track 1 sector 0: $08 $00 $00 $01.
    const uint8_t header[4] = {0x08, 0x00, 0x00, 0x01};
    // Nibble 0 is coded 01010, 8 is 01001 and 1 is 01011; the eight codes laid end to end, high
    // nibble first, make the 40 bits of the five bytes expected below.
    uint8_t gcr[5];
    gcrEncode(header, gcr);
    EXPECT_EQ(std::vector<uint8_t>(gcr, gcr + 5), (std::vector<uint8_t>{0x52, 0x54, 0xA5, 0x29, 0x4B}));
    // Codes outside the table ($00, $1F) read as nibble 0.
    const uint8_t invalid[5] = {0x00, 0x07, 0xFF, 0xFF, 0xFF};
    // The first ten bits of the input are zero, so both nibbles of out[0] come from code $00.
    uint8_t out[4];
    gcrDecode(invalid, out);
    EXPECT_EQ(out[0], 0x00);
}

TEST(Gcr, EncodesSectorZeroOfTrackOneWithIds30And31) {
    const uint8_t zeros[256] = {};
    // The 362 bytes are 5 of sync, 10 of header, 9 of gap, 5 of sync, 325 of data block and 8 of
    // gap; the offsets below follow from these lengths.
    uint8_t out[gcrSectorLength];
    ASSERT_EQ(encodeSector(0, 0, 0x30, 0x31, zeros, out, 0), gcrSectorLength);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(out[k], 0xFF);
    // Tracks count from 0 in the call but from 1 in the header, and the second ID byte is stored
    // before the first. The checksum is the XOR of sector, track and both IDs: $00 ^ $01 ^ $31 ^
    // $30 = $00.
    EXPECT_EQ(decoded(out + 5, 2), (std::vector<uint8_t>{0x08, 0x00, 0x00, 0x01, 0x31, 0x30, 0x0F, 0x0F}));
    for (int k = 15; k < 24; ++k) EXPECT_EQ(out[k], 0x55);
    for (int k = 24; k < 29; ++k) EXPECT_EQ(out[k], 0xFF);
    // 65 groups make 260 bytes: the mark $07, 256 data bytes, their XOR and two filler bytes.
    std::vector<uint8_t> block = decoded(out + 29, 65);
    EXPECT_EQ(block[0], 0x07);
    EXPECT_TRUE(std::all_of(block.begin() + 1, block.begin() + 257, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(block[257], 0x00);
    EXPECT_EQ(block[258], 0x0F);
    EXPECT_EQ(block[259], 0x0F);
    for (int k = 354; k < 362; ++k) EXPECT_EQ(out[k], 0x55);
}

// One error code put on a single sector, and what extraction makes of it. The two codes may
// differ, because extraction judges the surface and not the code that was inserted.
struct PlantedCase {
    const char* name;
    uint8_t planted;
    uint8_t extracted;
    bool dataBack;      // the sector's own data comes back (else the caller's fill stays)
};

class PlantedError : public ::testing::TestWithParam<PlantedCase> {};

// Track 1 sector 5 carries the code, every other sector is sound; the
// sector after it (6) is the neighbour a lost data block must not borrow.
TEST_P(PlantedError, RoundTripsThroughTheSurface) {
    const PlantedCase c = GetParam();
    const int kind = 35 | D64ErrorBlock;
    std::vector<uint8_t> image = randomD64(kind, 5);
    // One status byte per sector follows the sector data, in the same order: 683 x 256 = 174,848,
    // so the byte for track 1 sector 5 is at 174,853.
    const size_t errorBlock = size_t(DiskHead::d64SectorCount(35)) * 256;
    image[errorBlock + 5] = c.planted;
    auto head = std::make_unique<DiskHead>();
    head->insertD64(image.data(), kind);

    // The fill shows which bytes extraction leaves alone; a sector it cannot read must keep $EE
    // instead of getting zeros or a neighbour's data.
    std::vector<uint8_t> out(image.size(), 0xEE);
    head->extractD64(out.data(), kind);
    for (int n = 0; n < DiskHead::d64SectorCount(35); ++n) {
        const bool planted = n == 5;
        EXPECT_EQ(out[errorBlock + size_t(n)], planted ? c.extracted : 1) << "sector " << n;
        const bool same = std::equal(out.begin() + n * 256, out.begin() + n * 256 + 256, image.begin() + n * 256);
        if (!planted || c.dataBack) {
            EXPECT_TRUE(same) << "sector " << n;
        }
    }
    if (!c.dataBack) {
        EXPECT_TRUE(std::all_of(out.begin() + 5 * 256, out.begin() + 6 * 256, [](uint8_t b) { return b == 0xEE; }));
    }
}

// Code 3 on one sector comes back as 2, since the other sectors still carry sync marks and just
// this header is missing. Code 11 comes back as 1 because the IDs are not compared. The checksum
// errors 5 and 9 still deliver the data.
INSTANTIATE_TEST_SUITE_P(D64, PlantedError,
                         ::testing::Values(PlantedCase{"NoError", 1, 1, true},
                                           PlantedCase{"HeaderNotFound", 2, 2, false},
                                           PlantedCase{"NoSyncAmongOthersIsNoHeader", 3, 2, false},
                                           PlantedCase{"DataBlockMissingTakesNoNeighbour", 4, 4, false},
                                           PlantedCase{"DataChecksum", 5, 5, true},
                                           PlantedCase{"HeaderChecksum", 9, 9, true},
                                           PlantedCase{"IdMismatchIsNotChecked", 11, 1, true}),
                         CaseName());

TEST(D64, ATrackWithoutAnySyncIsCodeThree) {
    const int kind = 35 | D64ErrorBlock;
    std::vector<uint8_t> image = randomD64(kind, 6);
    const size_t errorBlock = size_t(DiskHead::d64SectorCount(35)) * 256;
    // The count of sectors on the first track, 21, is also the index of the first sector of track
    // 2, so the loop marks entries 21 to 41.
    const int first = DiskHead::d64SectorCount(1);  // track 2
    for (int s = 0; s < 21; ++s) image[errorBlock + size_t(first + s)] = 3;
    auto head = std::make_unique<DiskHead>();
    head->insertD64(image.data(), kind);
    uint8_t sector[256];
    // The decoder reports a track without sync as 21, while the error block written by extraction
    // has 3 for the same state.
    EXPECT_EQ(head->decodeSector(1, 0, sector), 21);
    std::vector<uint8_t> out(image.size());
    head->extractD64(out.data(), kind);
    for (int s = 0; s < 21; ++s) EXPECT_EQ(out[errorBlock + size_t(first + s)], 3) << s;
}

TEST(D64, ImagesWithoutErrorBlockRoundTripInBothSizes) {
    for (int kind : {35, 40}) {
        std::vector<uint8_t> image = randomD64(kind, uint32_t(kind));
        auto head = std::make_unique<DiskHead>();
        head->insertD64(image.data(), kind);
        EXPECT_EQ(head->id1, uint32_t('1'));
        EXPECT_EQ(head->id2, uint32_t('2'));
        std::vector<uint8_t> out(image.size());
        head->extractD64(out.data(), kind);
        EXPECT_EQ(out, image) << kind;
    }
}

TEST(D64, TracksStartFurtherRoundBySkewAndWrapAtTheBufferEnd) {
    std::vector<uint8_t> image = randomD64(35, 7);
    auto head = std::make_unique<DiskHead>();
    head->insertD64(image.data(), 35);
    // Track 18: (17 x 5,732) mod 7,145 = 4,559 on half-track 34.
    EXPECT_EQ(head->tracks[34][4558], 0x55);
    // The sector opens with five sync bytes, so its header starts at 4,559 + 5 = 4,564; the fourth
    // header byte is the track number, counted from 1.
    for (int k = 4559; k < 4564; ++k) EXPECT_EQ(head->tracks[34][k], 0xFF);
    EXPECT_EQ(decoded(head->tracks[34] + 4564, 2)[3], 18);
    // Track 2 sector 5 starts at 5,732 + 5 x 362 = 7,542 and runs over the
    // end of the 7,695-byte buffer.
    uint8_t sector[256];
    // Only 153 of the sector's 362 bytes fit before the end; the other 209 continue at the start
    // of the buffer, so the decoder has to wrap inside the data block.
    EXPECT_EQ(head->decodeSector(1, 5, sector), 0);
    EXPECT_EQ(std::memcmp(sector, image.data() + sectorOffset(1, 5), 256), 0);
    // The odd half-tracks between the tracks are blank.
    EXPECT_EQ(std::count(head->tracks[1], head->tracks[1] + head->tracksLen[1], 0x55), head->tracksLen[1]);
}

TEST(D64, SectorsLaidAcrossTheBufferEndAreFound) {
    // Every place a sector can straddle the end: in the header, the gap,
    // the data block.
    uint8_t data[256];
    for (int k = 0; k < 256; ++k) data[k] = uint8_t(k * 3);
    const uint32_t length = 1000;
    // Counted from the sector's start, 3 bytes before the end splits the leading sync, 8 the
    // header, 20 the gap, and 100 and 300 the data block. Each value must stay at or below length,
    // or the unsigned subtraction below wraps.
    for (uint32_t before : {3u, 8u, 20u, 100u, 300u}) {
        std::vector<uint8_t> track(length, 0x55);
        uint8_t gcr[gcrSectorLength];
        encodeSector(4, 9, 'A', 'B', data, gcr, 0);
        for (uint32_t k = 0; k < gcrSectorLength; ++k) track[(length - before + k) % length] = gcr[k];
        uint8_t out[256] = {};
        EXPECT_EQ(decodeGcrSector(track.data(), length, 4, 9, out), 0) << before;
        EXPECT_EQ(std::memcmp(out, data, 256), 0) << before;
    }
}

TEST(D64, ShortOrUnmarkedTracksEndTheSearch) {
    uint8_t out[256] = {};
    const std::vector<uint8_t> ones(500, 0xFF), filler(500, 0x55);
    EXPECT_EQ(decodeGcrSector(ones.data(), 500, 0, 0, out), 21);    // a mark that never ends
    EXPECT_EQ(decodeGcrSector(filler.data(), 500, 0, 0, out), 21);
    // With a length of 0 or 1 there is no room for a mark and a header, so the search must give up
    // with 21 instead of circling the buffer for ever.
    EXPECT_EQ(decodeGcrSector(filler.data(), 0, 0, 0, out), 21);
    const uint8_t one = 0xFF;
    EXPECT_EQ(decodeGcrSector(&one, 1, 0, 0, out), 21);
}

// A disk another tool made: its ID reaches every header, and a file comes
// back from the surface by its directory entry and sector chain.
TEST(D64, ADiskMadeByCc1541ReadsBackThroughTheSurface) {
    TempFolder dir;
    std::vector<uint8_t> program(3000);
    // k * 13 alone repeats every 256 bytes; adding the page number makes the pages differ, so
    // sectors joined in the wrong order would show.
    for (size_t k = 0; k < program.size(); ++k) program[k] = uint8_t(k * 13 + k / 256);
    writeFileBytes(dir / "hello.prg", program);
    const std::string command = "cc1541 -n 'VARNO DISK' -i 'vr 2a' -f hello -w '" + (dir / "hello.prg") + "' '" +
                                (dir / "real.d64") + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "cc1541 is a test package (tools/deps.sh)";
    const std::vector<uint8_t> image = fileBytes(dir / "real.d64");
    ASSERT_EQ(image.size(), 174848u);

    auto head = std::make_unique<DiskHead>();
    head->insertD64(image.data(), 35);
    EXPECT_EQ(head->id1, uint32_t('V'));
    EXPECT_EQ(head->id2, uint32_t('R'));
    // The same place as in the skew test: track 18 starts at 4,559 and its header follows five
    // sync bytes.
    const std::vector<uint8_t> header = decoded(head->tracks[34] + 4564, 2);   // track 18 sector 0
    EXPECT_EQ(header[4], 'R');
    EXPECT_EQ(header[5], 'V');

    uint8_t sector[256];
    // Track index 17 is track 18, whose sector 1 starts the directory. In the first entry bytes 3
    // and 4 hold the file's first track and sector, and the name starts at byte 5.
    ASSERT_EQ(head->decodeSector(17, 1, sector), 0);
    EXPECT_EQ(std::string(sector + 5, sector + 10), "HELLO");
    std::vector<uint8_t> file;
    // Taken out before the loop, because the loop reads the file's sectors into the same buffer.
    int track = sector[3], next = sector[4];
    // Track 0 ends the chain; the limit stops a damaged chain that runs in a circle. 3,000 bytes
    // at 254 a sector need 12 hops.
    for (int hops = 0; track != 0 && hops < 100; ++hops) {
        ASSERT_EQ(head->decodeSector(track - 1, next, sector), 0);
        // In the last sector byte 1 is the index of the last byte in use. Here 3,000 - 11 x 254 =
        // 206 bytes remain, at 2 to 207, so used is 208.
        const int used = sector[0] ? 256 : sector[1] + 1;
        file.insert(file.end(), sector + 2, sector + used);
        track = sector[0];
        next = sector[1];
    }
    EXPECT_EQ(file, program);

    std::vector<uint8_t> out(image.size());
    head->extractD64(out.data(), 35);
    EXPECT_EQ(out, image);
}

TEST(D64, SmallerImageKeepsTheHalfTracksBeyondIt) {
    std::vector<uint8_t> forty = randomD64(40, 8), thirtyFive = randomD64(35, 9);
    auto head = std::make_unique<DiskHead>();
    head->insertD64(forty.data(), 40);
    // Half-track 70 is track 36, the first beyond a 35-track image. The copy runs over 14 rows
    // through one pointer and so relies on the rows lying next to each other.
    const uint8_t* outerStart = &head->tracks[70][0];
    std::vector<uint8_t> outer(outerStart, outerStart + 14 * DiskHead::maxTrackLength);
    head->insertD64(thirtyFive.data(), 35);
    EXPECT_TRUE(std::equal(outer.begin(), outer.end(), outerStart));
    uint8_t sector[256];
    // Still readable after the smaller disk went in: the last sector of track 40, numbered 16 of 0
    // to 16.
    EXPECT_EQ(head->decodeSector(39, 16, sector), 0);
    EXPECT_EQ(std::memcmp(sector, forty.data() + sectorOffset(39, 16), 256), 0);
}

TEST(D64, ExtractWritesExactlyTheKindsBytes) {
    const int kind = 40 | D64ErrorBlock;
    // 768 sectors of 256 bytes are 196,608, and 768 status bytes make 197,376.
    EXPECT_EQ(DiskHead::d64ImageSize(kind), 197376);
    std::vector<uint8_t> image = randomD64(kind, 10);
    auto head = std::make_unique<DiskHead>();
    head->insertD64(image.data(), kind);
    // The 64 bytes past the image are a guard that shows a write beyond its end.
    std::vector<uint8_t> out(197376 + 64, 0xEE);
    head->extractD64(out.data(), kind);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), out.begin()));
    EXPECT_TRUE(std::all_of(out.begin() + 197376, out.end(), [](uint8_t b) { return b == 0xEE; }));
    // Other track counts have no error block, whatever the kind says.
    EXPECT_EQ(DiskHead::d64ImageSize(36 | D64ErrorBlock), DiskHead::d64SectorCount(36) * 256);
    EXPECT_EQ(DiskHead::d64ImageSize(35 | D64ErrorBlock), 175531);
    EXPECT_EQ(DiskHead::d64ImageSize(999), DiskHead::d64SectorCount(42) * 256);
}

TEST(D64, ExtractClearsTheDirtyMarkUnlessTheHeadIsWriting) {
    std::vector<uint8_t> image = randomD64(35, 11), out(image.size());
    auto head = std::make_unique<DiskHead>();
    head->insertD64(image.data(), 35);
    head->diskNeedSave = 1;
    // While the head writes, the surface can change after the copy is taken, so clearing the mark
    // then could lose that change. Turning off headWrite alone is enough for the next extraction
    // to clear it.
    head->headWrite = head->headEnable = 1;
    head->extractD64(out.data(), 35);
    EXPECT_EQ(head->diskNeedSave, 1u);
    head->headWrite = 0;
    head->extractD64(out.data(), 35);
    EXPECT_EQ(head->diskNeedSave, 0u);
}

TEST(D64, AfterAG64WithOtherLengthsTheLayoutIsClean) {
    G64Image g64;
    for (int h : {0, 2, 34, 68, 70, 80}) {
        g64.ensureTrack(h);
        // Lengths unlike the D64 layout's, inside the 35 tracks (half-track 2) and beyond them (70
        // and 80), so that both ways of restoring a half-track are exercised.
        g64.trackRecords[h]->length = h == 2 ? 100 : h == 70 ? 3000 : 7928;
        std::memset(g64.trackRecords[h]->data, 0x5A, 7928);
    }
    auto head = std::make_unique<DiskHead>();
    head->insertG64(g64);
    ASSERT_EQ(head->tracksLen[2], 100u);

    std::vector<uint8_t> image = randomD64(35 | D64ErrorBlock, 12), out(image.size());
    head->insertD64(image.data(), 35 | D64ErrorBlock);
    for (int h = 0; h < DiskHead::halfTrackCount; ++h)
        EXPECT_EQ(head->tracksLen[h], DiskHead::zoneOf(h).length) << h;
    head->extractD64(out.data(), 35 | D64ErrorBlock);
    EXPECT_EQ(out, image);
    // Beyond the image: a changed half-track is blank again, marks and all.
    auto fresh = std::make_unique<DiskHead>();
    // An untouched head serves as the reference for blank. This differs from the smaller-image
    // test, where the outer half-tracks had their normal lengths and kept their contents.
    EXPECT_TRUE(std::equal(head->tracks[70], head->tracks[70] + 6250, fresh->tracks[70]));
    EXPECT_TRUE(std::equal(head->tracks[80], head->tracks[80] + 6250, fresh->tracks[80]));
}

}  // namespace
