// Snapshots come from anywhere. Every section loader that exists reads the
// input, then the loaded chip runs a frame: a value loaded beyond what the
// chip holds shows up as a bad index here instead of as wrong sound or a
// crash in a user's game.
#include <cstdint>
#include <memory>
#include <vector>

#include "drive/bus_lines.h"
#include "drive/c1541.h"
#include "foundation/state_file.h"
#include "machine/c64.h"
#include "media/tape/c2n.h"
#include "menu/menu_handler.h"
#include "sound/sid/sid.h"
#include "tests/fuzz/fuzz_input.h"
#include "video/record/screen_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writeFile("state.c64", data, size);
    const String name(path.c_str());

    if (fuzz::containsText(data, size, "SID")) {
        // Building the chip's tables takes long; the loader resets the chip.
        static SID* const sid = new SID;
        StateReader r(name);
        if (sid->loadState(r)) {
            std::vector<int16_t> samples(size_t(sid->getTakeLimit()) + 16);
            for (int i = 0; i < 4; i++) {
                sid->clock(5000);
                sid->takeSamples(samples.data());
            }
        }
    }
    if (fuzz::containsText(data, size, "VIC")) {
        auto record = std::make_unique<ScreenRecord>();
        StateReader r(name);
        record->loadState(r);
        for (int frame = 0; frame < 2; frame++) {
            do record->renderLine();
            while (!record->screenNew);
        }
    }
    if (fuzz::containsText(data, size, "CPU1541")) {
        // Two drives read their parts one after the other from one reader,
        // as the machine reads them, then run on one bus over a frame wrap.
        SerialBus bus;
        ParallelCable cable;
        auto first = std::make_unique<C1541>(0, &bus, &cable);
        auto second = std::make_unique<C1541>(1, &bus, &cable);
        StateReader r(name);
        first->loadState(r);
        second->loadState(r);
        const int frame = int(first->frameCounter & 0x3FFFFFFF);
        for (C1541* d : {first.get(), second.get()}) {
            d->runUntil(19000, frame);
            d->runUntil(3000, frame + 1);
        }
    }
    if (fuzz::containsText(data, size, "C2N")) {
        // The deck's section, then the tape it holds played over frame ends
        // and saved again.
        C2N deck;
        StateReader r(name);
        if (deck.loadState(r)) {
            deck.setMotor(1);
            for (int i = 0; i < 2000; i++) {
                deck.nextPulse();
                if (deck.tapecy >= 19656) deck.rebaseFrame(19656);
                if (i == 1000) deck.windCounter(-100000);
            }
            StateWriter w(String(fuzz::writeFile("deck.c64", data, 0).c_str()));
            deck.saveState(w);
        }
    }
    if (fuzz::containsText(data, size, "MENU")) {
        // The menu's names and values, read and written again.
        String names[16];
        int32_t romSet = 0, systemMode = 0, reuSize = 0;
        StateReader r(name);
        loadMenuSection(r, {names, romSet, systemMode, reuSize});
        StateWriter w(String(fuzz::writeFile("menu.c64", data, 0).c_str()));
        saveMenuSection(w, {names, romSet, systemMode, reuSize});
    }
    if (fuzz::containsText(data, size, "CPU6510")) {
        C64& machine = fuzz::clearedMachine<C64>();
        StateReader r(name);
        if (machine.cpu.loadState(r)) machine.runUntil(0);
    }
    return 0;
}
