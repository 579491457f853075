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
    // Far enough for the end of a short tape, its PLAY again and a wind.
    for (int i = 0; i < 3000; i++) {
        deck.nextPulse();
        if (deck.tapecy >= 19656) deck.rebaseFrame(19656);
        if (i == 1000) deck.windCounter(-700);
        if (i == 1500) deck.setMotor(0);
        if (i == 1520) deck.setMotor(1);
        if (i == 2000) deck.windCounter(1 << 30);
        if (i == 2001) deck.setPlay(1);
    }
    return 0;
}
