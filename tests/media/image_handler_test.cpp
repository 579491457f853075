// Attaching a disk file before the image handler's own work: a D64 or G64
// goes into its drive as it stands; anything else leaves the drive alone.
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
    bool taken;
};

TEST(ImageHandlerAttach, D64IsTakenByItsSizeAlone) {
    const AttachCase cases[] = {
        {"plain.d64", 174848, true},    {"errors.d64", 175531, true}, {"forty.d64", 196608, true},
        {"forty-errors.d64", 197376, true}, {"short.d64", 174847, false}, {"long.d64", 197377, false},
        {"empty.d64", 1, false},        {"folder.d64", 0, false},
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
