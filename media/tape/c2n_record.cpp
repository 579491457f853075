// Recording: the cassette write line's rising edges become TAP pulse bytes
// (version 1) in a file the caller opened. The file is written in whole
// 1,024-byte blocks while recording and finished when it stops.
#include <algorithm>

#include "foundation/string.h"
#include "media/tape/c2n.h"
#include "media/tape/tap_file.h"

namespace {

constexpr int blockSize = 1024;
// The longest gap a long-gap record holds (24 bits of cycles).
constexpr int64_t maxGap = 0xFFFFFF;

}  // namespace

int C2N::startRecording(FILE* file) {
    if (!file)
        return 0;
    stopRecording();
    recordFile = file;
    recordFailed = 0;
    writeBuffer = std::make_unique<uint8_t[]>(blockSize);
    writeTapHeader(writeBuffer.get(), 0);
    bytesWritten = tapHeaderSize;
    lastEdgeFrame = -1;
    tapeMode = TapeRecording;
    playPressed = 1;
    stateChanged = 1;
    return 1;
}

void C2N::flushBlock(int count) {
    if (std::fwrite(writeBuffer.get(), 1, size_t(count), recordFile) != size_t(count))
        recordFailed = 1;
}

void C2N::writeByte(uint8_t value) {
    writeBuffer[size_t(bytesWritten % blockSize)] = value;
    if (++bytesWritten % blockSize == 0)
        flushBlock(blockSize);
}

void C2N::recordEdge(int level, int cycleInFrame, int frameNumber) {
    if (!recordFile || !motorOn)
        return;
    if (lastEdgeFrame == -1) {
        lastLevel = level;
        lastEdgeCycle = cycleInFrame;
        lastEdgeFrame = frameNumber;
    }
    if (level && !lastLevel && playPressed) {
        const int64_t d = int64_t(frameNumber - int64_t(lastEdgeFrame)) * cyclesPerFrame + cycleInFrame -
                          lastEdgeCycle;
        if (d < 2048) {
            // A zero byte would be read as the start of a long gap.
            writeByte(uint8_t(std::max<int64_t>(d / 8, 1)));
        } else {
            const uint32_t gap = uint32_t(std::min(d, maxGap));
            writeByte(0);
            writeByte(uint8_t(gap));
            writeByte(uint8_t(gap >> 8));
            writeByte(uint8_t(gap >> 16));
        }
    }
    lastLevel = level;
    if (level) {
        lastEdgeCycle = cycleInFrame;
        lastEdgeFrame = frameNumber;
    }
}

int C2N::stopRecording() {
    if (!recordFile)
        return 1;
    const int rest = int(bytesWritten % blockSize);
    if (rest)
        flushBlock(rest);
    uint8_t length[4];
    storeU32LE(length, uint32_t(std::min<int64_t>(bytesWritten - tapHeaderSize, UINT32_MAX)));
    if (std::fseek(recordFile, tapLengthOffset, SEEK_SET) != 0 || std::fwrite(length, 1, 4, recordFile) != 4 ||
        std::fseek(recordFile, 0, SEEK_END) != 0)
        recordFailed = 1;
    if (std::fclose(recordFile) != 0)
        recordFailed = 1;
    recordFile = nullptr;
    writeBuffer.reset();
    bytesWritten = 0;
    tapeMode = TapeEmpty;
    playPressed = 0;
    stateChanged = 1;
    return recordFailed ? 0 : 1;
}

int C2N::takeRecordingFailure() {
    if (recordFile || !recordFailed)
        return 0;
    recordFailed = 0;
    return 1;
}
