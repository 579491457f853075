// The 6510 at full speed: runs the NMOS functional test program (or, without
// the test data, a loop of mixed instructions) frame by frame on the whole
// machine and prints emulated cycles per second and the multiple of the PAL
// clock.
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "machine/c64.h"
#include "tests/support/cpu_test_programs.h"
#include "tests/support/rom_files.h"

namespace {

class Chrout : public TrapCallBack {
public:
    Chrout() {
        trapCount = 1;
        trapAddresses[0] = cpuprograms::chroutAddress;
    }
    int onTrap(CpuRegisters*) override { return 1; }
};

// A loop of loads, stores, arithmetic, read-modify-write and branches.
const uint8_t MixedLoop[] = {
    0xA2, 0x00,             // LDX #0
    0xBD, 0x00, 0x30,       // LDA $3000,X
    0x69, 0x01,             // ADC #1
    0x9D, 0x00, 0x31,       // STA $3100,X
    0xFE, 0x00, 0x32,       // INC $3200,X
    0xB1, 0xFB,             // LDA ($FB),Y
    0xC8,                   // INY
    0xE8,                   // INX
    0xD0, 0xF0,             // BNE to LDA $3000,X
    0x4C, 0x00, 0x20,       // JMP $2000
};

}  // namespace

int main() {
    auto c64 = std::make_unique<C64>();
    Chrout chrout;
    std::vector<uint8_t> prg;
    bool functional = vrntest::haveRoms() &&
                      vrntest::readFile(vrntest::testDataFolder() + "/" + cpuprograms::FunctionalTest, prg) &&
                      prg.size() > 2;
    if (functional) {
        static const struct { const char* name; uint32_t address; } roms[] = {
            {"kernal.rom", 0xE000}, {"basic.rom", 0xA000}, {"char.rom", 0xD000}};
        for (const auto& r : roms) {
            std::vector<uint8_t> bytes;
            vrntest::readRom(r.name, bytes);
            c64->loadRom(r.address, uint32_t(bytes.size()), bytes.data());
        }
        c64->writeRam(cpuprograms::loadAddress(prg), cpuprograms::bodySize(prg), cpuprograms::body(prg));
        c64->installRomTraps(&chrout);
    } else {
        c64->writeRam(0x2000, sizeof MixedLoop, MixedLoop);
    }
    c64->cpu.requests &= ~uint32_t(RequestReset);
    c64->cpu.setRegisters(0, 0, 0, 0x24, 0xFF, functional ? cpuprograms::startAddress : 0x2000);

    const int frames = 3000;
    auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; f++)
        c64->runUntil(0);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double cycles = double(frames) * c64->getCyclesPerFrame();
    double rate = cycles / seconds;
    std::printf("bench_cpu: %s, %d frames, %.0f cycles in %.3f s\n",
                functional ? "NMOS functional test" : "mixed loop", frames, cycles, seconds);
    std::printf("emulated cycles per second: %.0f (%.1f x the PAL clock)\n", rate,
                rate / c64->getSystemFrequency());
    return 0;
}
