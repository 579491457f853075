// d64-to-g64: turns a D64 into a G64 the way the drive sees it: the image
// goes into a drive, which lays it out as GCR tracks, and the drive's
// surface is written out as G64 records.
//
//   d64-to-g64 IN.d64 OUT.g64
//
// Exit 0 when written; 1 when the D64 cannot be used or the G64 cannot be
// written (with the reason).
#include <cstdio>
#include <memory>
#include <string>

#include "drive/bus_lines.h"
#include "drive/c1541.h"
#include "drive/disk/g64_image.h"
#include "tests/support/headless_disk.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: d64-to-g64 IN.d64 OUT.g64\n");
        return 1;
    }
    std::vector<uint8_t> image;
    int kind = 0;
    std::string problem;
    if (!headless::readD64File(argv[1], image, kind, problem)) {
        std::fprintf(stderr, "d64-to-g64: cannot use %s: %s\n", argv[1], problem.c_str());
        return 1;
    }
    SerialBus bus{};
    ParallelCable cable{};
    auto drive = std::make_unique<C1541>(0, &bus, &cable);
    drive->powerOn();
    drive->insertD64(image.data(), kind);
    G64Image g64;
    if (!drive->extractG64(g64)) {
        std::fprintf(stderr, "d64-to-g64: the drive gives no G64 of %s\n", argv[1]);
        return 1;
    }
    if (!g64.save(argv[2])) {
        std::fprintf(stderr, "d64-to-g64: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
