// Attaching disk files: a D64 or G64 goes into its drive; the D64's size
// picks its layout (unlisted sizes are 35 tracks, a shorter file extended);
// folders, devices and missing files leave the drive alone.
#include "media/image_handler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drive/c1541.h"
#include "drive/disk/disk_head.h"
#include "drive/disk/g64_image.h"
#include "machine/c64.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr size_t idOffset = 91554;  // track 18 sector 0, byte $A2

std::vector<uint8_t> d64WithId(size_t size, uint8_t id1, uint8_t id2) {
    std::vector<uint8_t> image(size, 0);
    if (size > idOffset + 1) {
        image[idOffset] = id1;
        image[idOffset + 1] = id2;
    }
    return image;
}

struct AttachCase {
    const char* name;
    size_t size;        // 0: a folder of that name
    bool taken;         // the disk's ID reached the drive
    int kind;           // the layout kept for the write-back (0: none attached)
};

TEST(ImageHandlerAttach, D64LayoutComesFromItsSize) {
    const AttachCase cases[] = {
        {"plain.d64", 174848, true, 35},          {"errors.d64", 175531, true, 0x10023},
        {"forty.d64", 196608, true, 40},          {"forty-errors.d64", 197376, true, 0x10028},
        {"short.d64", 174847, true, 35},          {"long.d64", 197377, true, 35},
        {"one-byte.d64", 1, false, 35},           {"folder.d64", 0, false, 0},
    };
    for (const AttachCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::string path = folder / c.name;
        if (c.size) writeFileBytes(path, d64WithId(c.size, 'Q', 'Z'));
        else std::filesystem::create_directory(path);
        auto m = std::make_unique<C64>();
        ImageHandler images(*m);
        images.attachDiskImage(String(path.c_str()), 8);
        const DiskHead& disk = m->drive[0]->disk;
        EXPECT_EQ(disk.id1 == 'Q' && disk.id2 == 'Z', c.taken);
        EXPECT_EQ(images.lastD64Name[8].length() > 0, c.kind != 0);
        if (c.kind) {
            EXPECT_EQ(images.lastD64Tracks[8], c.kind);
        }
    }
}

TEST(ImageHandlerAttach, NoDriveForTheDeviceTakesNothing) {
    TempFolder folder;
    std::string path = folder / "disk.d64";
    writeFileBytes(path, d64WithId(174848, 'Q', 'Z'));
    auto m = std::make_unique<C64>();
    ImageHandler images(*m);
    images.attachDiskImage(String(path.c_str()), 9);     // one drive only
    images.attachDiskImage(String(path.c_str()), 12);
    EXPECT_NE(m->drive[0]->disk.id1, uint32_t('Q'));
}

TEST(ImageHandlerAttach, G64GoesInTrackForTrack) {
    TempFolder folder;
    G64Image image;
    image.ensureTrack(36);
    image.trackRecords[36]->length = 7000;
    for (int i = 0; i < 7000; i++) image.trackRecords[36]->data[i] = uint8_t(i * 7);
    std::string path = folder / "disk.g64";
    ASSERT_EQ(image.save(path.c_str()), 1);
    auto m = std::make_unique<C64>();
    ImageHandler images(*m);
    images.attachDiskImage(String(path.c_str()), 8);
    DiskHead& disk = m->drive[0]->disk;
    ASSERT_EQ(disk.tracksLen[36], 7000u);
    EXPECT_EQ(disk.trackData(36)[6999], uint8_t(6999 * 7));
}

}  // namespace
