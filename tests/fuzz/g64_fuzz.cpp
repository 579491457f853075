// G64 files come from anywhere. The image is loaded from the input, put on
// a drive's surface, every sector of it read, taken back from the surface
// and saved: a record or a table entry beyond what the image and the
// drive's buffers hold shows up here as a bad index.
#include <cstdint>
#include <string>

#include "drive/disk/disk_head.h"
#include "drive/disk/g64_image.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writeFile("disk.g64", data, size);
    static DiskHead* const head = new DiskHead;     // 670 KB of surface: built once
    G64Image image;
    if (!image.load(path.c_str())) return 0;
    head->powerOn();
    head->insertG64(image);
    uint8_t sector[256];
    for (int t = 0; t < DiskHead::halfTrackCount / 2; ++t)
        for (uint32_t s = 0; s < DiskHead::zoneOf(2 * t).sectors; ++s) image.readSector(sector, t, int(s));
    head->extractG64(image);
    image.save((fuzz::workFolder() + "back.g64").c_str());
    return 0;
}
