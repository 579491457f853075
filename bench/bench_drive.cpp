// The true drive's cost: emulated frames per second on one core
//  (a) while drive 8 loads a 150-block file the whole time (a BASIC line
//      that LOADs it with ",8,1" runs again after every load), and
//  (b) at the READY prompt with one drive on, after the 250 idle frames that
//      put it to sleep, against drive emulation off: a sleeping drive should
//      cost nothing.
// The disk is made at build time (bench/drive_load_file.asm, cc1541); its
// path comes as VRN_BENCH_DISK or as the first argument; the second is the
// number of frames, and any third runs the loading case alone (for profiling).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "tests/support/headless_disk.h"
#include "tests/support/headless_machine.h"
#include "tests/support/rom_files.h"

#ifndef VRN_BENCH_DISK
#define VRN_BENCH_DISK ""
#endif

namespace {

constexpr double palFramesPerSecond = 50.125;
constexpr int sleepFrames = 250;       // idle frames after which a drive sleeps

struct Run {
    double framesPerSecond;
    int awakeFrames;                   // frames that ended with drive 8 awake
};

Run runFrames(C64& m, int frames) {
    int awake = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; f++) {
        m.runUntil(0);
        if (m.getDriveEmulation() && !m.drive[0]->isInactive()) awake++;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {frames / s, awake};
}

std::unique_ptr<C64> bootMachine(bool drive, const std::vector<uint8_t>* d64, int kind) {
    auto m = std::make_unique<C64>();
    m->seedRandom(1);
    m->setDriveEmulation(drive ? 1 : 0);
    m->setDriveCount(1);
    if (drive && !headless::loadDriveRom(*m, vrntest::romFolder())) return nullptr;
    if (!headless::loadRoms(*m, vrntest::romFolder())) return nullptr;
    if (d64) m->drive[0]->insertD64(d64->data(), kind);
    if (headless::bootToReady(*m) < 0) return nullptr;
    return m;
}

void print(const char* what, const Run& r, int frames) {
    std::printf("bench_drive: %s: %.0f frames/s (%.1fx real time), drive awake in %d of %d frames\n", what,
                r.framesPerSecond, r.framesPerSecond / palFramesPerSecond, r.awakeFrames, frames);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string diskPath = argc > 1 && *argv[1] ? argv[1] : VRN_BENCH_DISK;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 3000;
    std::vector<uint8_t> d64;
    int kind = 0;
    std::string problem;
    if (diskPath.empty() || !headless::readD64File(diskPath, d64, kind, problem)) {
        std::fprintf(stderr, "bench_drive: no bench disk (%s): %s\n", diskPath.c_str(), problem.c_str());
        return 1;
    }

    // (a) The drive loading all the time.
    auto loading = bootMachine(true, &d64, kind);
    if (!loading) {
        std::fprintf(stderr, "bench_drive: ROMs (with c1541.rom) not found in %s\n", vrntest::romFolder().c_str());
        return 1;
    }
    headless::KeyboardTyper typer;
    headless::keysForText("10 LOAD\"BIG\",8,1\\nRUN\\n", typer.keys);
    for (int f = 0; f < 100; f++) {
        typer.step(*loading);
        loading->runUntil(0);
    }
    print("drive 8 loading", runFrames(*loading, frames), frames);
    if (argc > 3) return 0;  // the busy case alone, for profiling

    // (b) Idle at READY: a sleeping drive against none.
    auto idleDrive = bootMachine(true, nullptr, 0);
    auto noDrive = bootMachine(false, nullptr, 0);
    if (!idleDrive || !noDrive) {
        std::fprintf(stderr, "bench_drive: no READY prompt\n");
        return 1;
    }
    runFrames(*idleDrive, sleepFrames + 50);
    runFrames(*noDrive, sleepFrames + 50);
    // Alternating halves, so both see the same state of the host.
    Run on{0, 0}, off{0, 0};
    for (int half = 0; half < 2; half++) {
        Run a = runFrames(*idleDrive, frames / 2);
        Run b = runFrames(*noDrive, frames / 2);
        on.framesPerSecond += a.framesPerSecond / 2;
        off.framesPerSecond += b.framesPerSecond / 2;
        on.awakeFrames += a.awakeFrames;
    }
    print("idle, drive 8 on (asleep)", on, frames);
    print("idle, drive emulation off", off, frames);
    return 0;
}
