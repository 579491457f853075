// Programs made into turbo tapes come from PRG, P00, T64 and D64 files of
// anywhere. The input's first byte picks the kind (low two bits) and the
// entry (the rest); the other bytes are the file. For a D64 they go onto
// the directory track first and then from track 1 on, the rest of the image
// zero, so short inputs reach the directory and the sector chains. The
// stream that comes of it is played for a while (to its end when short).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "drive/disk/disk_head.h"
#include "media/tape/c2n.h"
#include "media/tape/turbo_stream.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const char* const names[] = {"input.prg", "input.p00", "input.t64", "input.d64"};
    const int kind = data[0] & 3;
    const int index = data[0] >> 2;
    const uint8_t* file = data + 1;
    size_t length = size - 1;
    std::vector<uint8_t> image;
    if (kind == 3) {
        image.assign(size_t(DiskHead::d64ImageSize(35)), 0);
        const size_t directory = size_t(DiskHead::d64SectorCount(17)) * 256;
        const size_t onTrack18 = std::min(length, size_t(19 * 256));
        std::memcpy(image.data() + directory, file, onTrack18);
        std::memcpy(image.data(), file + onTrack18, std::min(length - onTrack18, directory));
        file = image.data();
        length = image.size();
    }
    const std::string path = fuzz::writeFile(names[kind], file, length);
    C2N deck;
    programToTape(deck, String(path.c_str()), index);
    if (deck.getMode() != TapeTurbo) return 0;
    deck.setMotor(1);
    // A stream of up to 200 program bytes is played whole, its closing
    // pulse included.
    constexpr int steps = (turboHeaderSize + 200 + turboStreamExtra) * 8 + 1;
    for (int i = 0; i < steps && deck.isPulseDue(); i++) {
        deck.nextPulse();
        if (deck.tapecy >= 19656) deck.rebaseFrame(19656);
    }
    return 0;
}
