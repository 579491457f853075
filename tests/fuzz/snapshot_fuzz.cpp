// A whole snapshot comes from anywhere: the machine's section with every
// nested section inside it, then the image handler's, read as the program
// reads a state file, and the machine run on over a frame end with its
// picture rendered and its sound taken. A value the checks let through that
// the machine cannot hold shows up here as a bad index or a hang.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/state_file.h"
#include "machine/c64.h"
#include "media/image_handler.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writeFile("snapshot.c64", data, size);
    // One machine (and its staging machine) for every input: the load
    // hard-resets it before it reads anything.
    static C64* const machine = new C64(1);
    static ImageHandler* const images = new ImageHandler(*machine);
    StateReader r{String(path.c_str())};
    if (!machine->loadState(r)) return 0;
    images->loadState(r);
    images->afterSnapshotLoad();
    std::vector<int16_t> samples(size_t(machine->sid.getTakeLimit()) + 16);
    for (int frame = 0; frame < 2; frame++) {
        images->advanceFrame();
        machine->runUntil(0);
        for (uint32_t line = 0; line < machine->linesFrame; line++) machine->renderScreenLine();
        machine->takeSoundSamples(samples.data());
    }
    return 0;
}
