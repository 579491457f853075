// CRT files come from anywhere. The input is attached as a cartridge,
// switched in and reset, its areas and I/O pages are read as the processor
// and the monitor read them, a few register writes bank it around, and its
// RAM is written back into the input's bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "machine/c64.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built and reset once: a reset runs part of a frame, which would cost
    // more than the whole input. The removal at the end puts the port back
    // and the RAM is cleared, so no input sees what the one before it left.
    static C64& m = fuzz::clearedMachine<C64>();
    std::memset(m.ramCells, 0, MemoryMap::ramSize * sizeof m.ramCells[0]);
    if (!Cartridge::attachCrt(m, data, size)) return 0;
    Cartridge::setEnabled(m, 1);
    Cartridge::handleSignal(m, CartridgePowerOn);
    uint8_t view[0x100];
    const uint8_t values[] = {0x23, 0x94, 0xFB};
    for (uint8_t v : values) {
        m.pokeMemory(0xDE00 + v, 1, &v, 7);
        m.pokeMemory(0xDF00 + v, 1, &v, 7);
        for (uint32_t a = 0x8000; a < 0x10000; a += 0x3F00) {
            m.peekMemory(a, sizeof view, view, 7);
            m.peekMemory(a, sizeof view, view, 3);
            m.copyVicView(reinterpret_cast<uint32_t*>(view), a, sizeof view / 4);
        }
        m.peekMemory(0xDE00, sizeof view, view, 7);
        m.peekMemory(0xDF00, sizeof view, view, 7);
    }
    Cartridge::handleSignal(m, CartridgeFreeze);
    std::vector<uint8_t> copy(data, data + size);
    Cartridge::writeBackCrt(m, copy.data(), copy.size());
    Cartridge::remove(m);
    return 0;
}
