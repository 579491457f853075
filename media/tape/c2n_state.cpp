// The "C2N" state section, version 1, inside the machine's "C64" section.
// The recorder is not part of it: a recording in progress goes on into its
// file across a load.
#include <algorithm>
#include <vector>

#include "foundation/state_file.h"
#include "media/tape/c2n.h"

namespace {

// The latest a pulse can be due: a whole frame, the longest gap and the
// slowest motor.
constexpr uint32_t latestPulseTime = 0x1000000 + 0x10000;

// The payload size of the first record named tag from the reader's position
// on; 0 when there is none.
uint32_t payloadSizeOf(StateReader& r, const char* tag) {
    uint64_t at = r.tell();
    String name;
    for (uint64_t start = at; r.walkRecord(&at, &name); start = at) {
        if (name == String(tag)) return uint32_t(at - start - 32);
    }
    return 0;
}

}  // namespace

int C2N::saveState(StateWriter& w) {
    const int32_t version = 1;
    int ok = w.writeInt("C2N", version);
    ok &= w.writeInt("tapeBit", tapeBit);
    ok &= w.writeInt("tapeCounter", tapeCounter);
    ok &= w.writeInt("tapeLen", tapeLen);
    if (tapeLen) ok &= w.writeBytes("tapeData", tapeData.get(), tapeLen);
    ok &= w.writeInt("tapeMode", tapeMode);
    ok &= w.writeInt("tapeVersion", tapeVersion);
    ok &= w.writeInt("motorOn", motorOn);
    ok &= w.writeInt("motorSpeed", motorSpeed);
    ok &= w.writeInt("motorAcc", motorAcc);
    const int32_t time = pulseDue ? int32_t(tapecy) : int32_t(idleTime);
    ok &= w.writeInt("tapecy", time);
    ok &= w.writeInt("triggIrq", triggIrq);
    ok &= w.writeInt("playOn", playPressed);
    ok &= w.writeInt("stateChanged", stateChanged);
    return ok ? 1 : 0;
}

int C2N::loadState(StateReader& r) {
    int32_t version = 0;
    if (!r.readInt("C2N", &version, 1))
        return 0;
    int32_t bit = tapeBit, counter = tapeCounter, length = 0, mode = tapeMode, tapVersion = tapeVersion;
    int32_t motor = motorOn, speed = motorSpeed, step = motorAcc, time = int32_t(idleTime);
    int32_t pulse = triggIrq, play = playPressed;
    r.readInt("tapeBit", &bit, 0);
    r.readInt("tapeCounter", &counter, 0);
    r.readInt("tapeLen", &length, 0);
    // The data: no more than the file holds, nor than a tape can be.
    std::unique_ptr<uint8_t[]> data;
    if (length > 0) {
        length = int32_t(std::min<int64_t>({int64_t(length), int64_t(payloadSizeOf(r, "tapeData")),
                                            int64_t(maxTapeBytes)}));
        if (length > 0) {
            data = std::make_unique<uint8_t[]>(size_t(length));
            if (!r.readBytes("tapeData", data.get(), length))
                length = 0;
        }
    }
    if (length <= 0) {
        length = 0;
        data.reset();
    }
    r.readInt("tapeMode", &mode, 0);
    r.readInt("tapeVersion", &tapVersion, 0);
    r.readInt("motorOn", &motor, 0);
    r.readInt("motorSpeed", &speed, 0);
    r.readInt("motorAcc", &step, 0);
    r.readInt("tapecy", &time, 0);
    r.readInt("triggIrq", &pulse, 0);
    r.readInt("playOn", &play, 0);

    tapeData = std::move(data);
    tapeLen = length;
    tapeCounter = std::clamp(counter, 0, tapeLen);
    tapeBit = std::clamp(bit, 0, 8);
    tapeMode = std::clamp(mode, 0, 3);
    if (tapeMode == TapeRecording && !recordFile)
        tapeMode = TapeEmpty;
    tapeVersion = tapVersion == 0 ? 0 : 1;
    motorOn = motor != 0;
    motorSpeed = std::clamp(speed, 0, 1000);
    motorAcc = std::clamp(step, 0, 1024);
    triggIrq = pulse != 0;
    playPressed = play != 0;
    // A playing tape always has its next step due, so 0xFFFF is a time
    // there; elsewhere it is the idle mark.
    const bool playing = (tapeMode == TapeTap || tapeMode == TapeTurbo) && playPressed;
    if (uint32_t(time) == idleTime && !playing) {
        idle();
    } else {
        pulseDue = 1;
        tapecy = std::min(uint32_t(time), latestPulseTime);
    }
    // The machine looks at PLAY again for the cassette-sense line.
    stateChanged = 1;
    return 1;
}
