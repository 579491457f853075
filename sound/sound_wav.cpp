// WAV recording: a 46-byte header (a format chunk of 18 bytes), then mono
// PCM samples, 16-bit signed or 8-bit unsigned. The header is written last,
// with the count of the samples that really reached the file.
#include <cstring>

#include "sound/sound_output.h"

namespace {
constexpr int wavHeaderBytes = 46;

void storeU16LE(uint8_t* destination, uint32_t value) {
    destination[0] = uint8_t(value);
    destination[1] = uint8_t(value >> 8);
}

void buildHeader(uint8_t* h, int rate, int bits, int samples) {
    const uint32_t bytesPerSample = bits == 8 ? 1 : 2;
    const uint32_t dataBytes = uint32_t(samples) * bytesPerSample;
    std::memcpy(h, "RIFF", 4);
    storeU32LE(h + 4, 38 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    storeU32LE(h + 16, 18);
    storeU16LE(h + 20, 1);
    storeU16LE(h + 22, 1);
    storeU32LE(h + 24, uint32_t(rate));
    storeU32LE(h + 28, uint32_t(rate) * bytesPerSample);
    storeU16LE(h + 32, bytesPerSample);
    storeU16LE(h + 34, uint32_t(bits));
    storeU16LE(h + 36, 0);
    std::memcpy(h + 38, "data", 4);
    storeU32LE(h + 42, dataBytes);
}
}  // namespace

void SoundOutput::startWav(const char* path) {
    finishWav();
    if (!path || !*path) return;
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return;
    uint8_t placeholder[wavHeaderBytes] = {};
    if (std::fwrite(placeholder, 1, wavHeaderBytes, f) != size_t(wavHeaderBytes)) {
        std::fclose(f);
        return;
    }
    wavFile = f;
    wavFileName = String(path);
    wavSampleCount = 0;
    wavFailed = 0;
    if (sampleBits == 8) wav8Buffer.assign(sampleBuffer.size(), 0);
    applySidRate(sampleRate);
    trimRate = sampleRate;
}

void SoundOutput::writeWav(const int16_t* samples, int count) {
    size_t written;
    if (sampleBits == 8) {
        if (wav8Buffer.size() < size_t(count)) wav8Buffer.resize(size_t(count));
        for (int i = 0; i < count; i++) wav8Buffer[size_t(i)] = toUnsigned8(samples[i]);
        written = std::fwrite(wav8Buffer.data(), 1, size_t(count), wavFile);
    } else {
        written = std::fwrite(samples, 2, size_t(count), wavFile);
    }
    wavSampleCount += int(written);
    if (written != size_t(count)) {
        // The disk is full or gone: keep what is there, say so, stop.
        finishWav();
        wavFailed = 1;
    }
}

int SoundOutput::finishWav() {
    if (!wavFile) return 1;
    uint8_t header[wavHeaderBytes];
    buildHeader(header, sampleRate, sampleBits, wavSampleCount);
    int ok = std::fflush(wavFile) == 0;
    // A partial last sample of a short write is not counted.
    ok = std::fseek(wavFile, 0, SEEK_SET) == 0 && ok;
    ok = ok && std::fwrite(header, 1, wavHeaderBytes, wavFile) == size_t(wavHeaderBytes);
    ok = std::fclose(wavFile) == 0 && ok;
    wavFile = nullptr;
    wavSampleCount = 0;
    wav8Buffer.clear();
    wav8Buffer.shrink_to_fit();
    if (!ok) wavFailed = 1;
    return ok;
}

int SoundOutput::takeWavFailure() {
    const int failed = wavFailed;
    wavFailed = 0;
    return failed;
}
