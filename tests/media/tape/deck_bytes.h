// The bytes a deck holds (TAP pulses or a turbo stream), read back from its
// own state section: the tests look at what the deck plays without a way
// into it of their own.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/state_file.h"
#include "media/tape/c2n.h"
#include "tests/support/temp_folder.h"

inline std::vector<uint8_t> deckBytes(C2N& deck) {
    TempFolder tmp;
    const String path((tmp / "deck.c64").c_str());
    {
        StateWriter w(path);
        deck.saveState(w);
        w.close();
    }
    StateReader r(path);
    int32_t length = 0;
    r.readInt("tapeLen", &length, 0);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (length) r.readBytes("tapeData", bytes.data(), length);
    return bytes;
}
