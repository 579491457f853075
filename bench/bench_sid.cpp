// SID speed: emulated SID cycles per second with three voices playing and
// the filter on, at 44,100 Hz with oversampling 1 and 4. Each frame gets the
// register writes of a music routine (clocking the chip before each one, as
// the machine does) and one take of the samples.
#include <chrono>
#include <cstdio>
#include <vector>

#include "sound/sid/sid.h"

namespace {

double run(int oversampling, int frames) {
    SID sid;
    sid.setSampleRate(44100, oversampling);
    sid.reset();
    const int voiceFreq[3] = {0x1D45, 0x2F13, 0x0E18};
    const int control[3] = {0x41, 0x21, 0x11};
    for (int v = 0; v < 3; v++) {
        sid.writeRegister(7 * v + 0, voiceFreq[v] & 0xFF);
        sid.writeRegister(7 * v + 1, voiceFreq[v] >> 8);
        sid.writeRegister(7 * v + 3, 0x08);
        sid.writeRegister(7 * v + 5, 0x29);
        sid.writeRegister(7 * v + 6, 0xA8);
        sid.writeRegister(7 * v + 4, control[v]);
    }
    sid.writeRegister(22, 0x50);
    sid.writeRegister(23, 0xF7);
    sid.writeRegister(24, 0x1F);
    std::vector<int16_t> buffer(size_t(sid.getTakeLimit()));
    const int cyclesPerFrame = 19656, writesPerFrame = 25;
    auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < frames; frame++) {
        int done = 0;
        for (int w = 0; w < writesPerFrame; w++) {
            int at = 300 + w * 40;              // the player runs early in the frame
            sid.clock(at - done);
            done = at;
            int v = w % 3;
            sid.writeRegister(7 * v + (w % 2), (frame * 7 + w * 13) & 0xFF);
            if (w == 20) sid.writeRegister(7 * v + 4, control[v] | (frame & 16 ? 1 : 0));
            if (w == 24) sid.writeRegister(22, 0x30 + (frame & 0x3F));
        }
        sid.clock(cyclesPerFrame - done);
        sid.takeSamples(buffer.data());
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return double(frames) * cyclesPerFrame / seconds;
}

} // namespace

int main() {
    const int frames = 5000;                    // 100 seconds of PAL time
    for (int over : {1, 4}) {
        double cps = run(over, frames);
        // A PAL frame lasts 20 ms of real time at full speed.
        double frameShare = 19656.0 / cps / 0.020 * 100;
        std::printf("SID, 3 voices, filter on, 44100 Hz x %d: %.1f million cycles/s "
                    "(%.0f x real time, %.2f %% of a frame)\n",
                    over, cps / 1e6, cps / 985248.0, frameShare);
    }
    return 0;
}
