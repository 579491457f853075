// D64 files come from anywhere. The input is taken as the image handler
// takes a file: its kind from its size, cut or zero-filled to that kind's
// length. The image goes onto a drive's surface, the head reads a few
// tracks with the stepper moving it, and the image is extracted again.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "drive/disk/disk_head.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

int kindOfSize(size_t size) {
    switch (size) {
    case 175531: return 35 | D64ErrorBlock;
    case 196608: return 40;
    case 197376: return 40 | D64ErrorBlock;
    default: return 35;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DiskHead* const head = new DiskHead;     // 670 KB of surface: built once
    const int kind = kindOfSize(size);
    std::vector<uint8_t> image(size_t(DiskHead::d64ImageSize(kind)), 0);
    std::memcpy(image.data(), data, std::min(size, image.size()));

    head->powerOn();
    head->insertD64(image.data(), kind);
    for (int wrap = 0; wrap < 50; ++wrap) head->diskChangeStep(0);
    head->writePcr(0xEE, 0, 0xFF);
    head->writePortB(0x04, 0, 0);
    // Outward from half-track 36 over the zone edge at 48, a little of each.
    uint32_t orb = 0x04;
    for (int step = 0; step < 14; ++step) {
        for (int byte = 0; byte < 600; ++byte) {
            head->headEvent(head->headcy, 1);
            if (head->headcy >= 19950) head->rebaseFrame(19950);
        }
        const uint32_t phase = (head->track + 1) & 3;
        head->writePortB((orb & ~3u) | phase, orb, head->headcy);
        orb = (orb & ~3u) | phase;
        head->stepperEvent();
    }
    head->extractD64(image.data(), kind);
    return 0;
}
