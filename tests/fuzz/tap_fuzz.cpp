// TAP files come from anywhere. The input is taken as a TAP file by the one
// reader everyone uses, inserted into a deck and played, with PLAY, the
// motor and the counter moved about as a person at the deck would, over
// frame ends.
#include <cstdint>
#include <vector>

#include "media/tape/c2n.h"
#include "media/tape/tap_file.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TapLayout layout;
    if (readTapLayout(data, size, &layout) &&
        (layout.payloadOffset + layout.length > size || layout.version < 0 || layout.version > 1))
        __builtin_trap();
    const std::string path = fuzz::writeFile("input.tap", data, size);
    C2N deck;
    if (!insertTapFile(deck, String(path.c_str()))) return 0;
    deck.setMotor(1);
    for (int i = 0; i < 20000; i++) {
        deck.nextPulse();
        if (deck.tapecy >= 19656) deck.rebaseFrame(19656);
        if (i == 5000) deck.windCounter(-3000);
        if (i == 9000) deck.setMotor(0);
        if (i == 9100) deck.setMotor(1);
        if (i == 12000) deck.windCounter(1 << 30);
        if (i == 12001) deck.setPlay(1);
    }
    return 0;
}
