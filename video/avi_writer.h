// AVI recording as the rest of the program calls it: start into a file,
// stop, whether a recording is open, the path of the current one, and the
// per-frame video and audio feeds. The file is a RIFF AVI of our own making:
// an uncompressed 4-bit, 16-colour video stream with one key frame per
// emulated frame at the machine's own frame rate, and a 16-bit mono PCM
// audio stream at the sound output's sample rate. A recording never grows
// past the format's size limit: before it would, the file is closed and the
// recording continues in "<name>-1.avi", "<name>-2.avi", ...
#pragma once
#include <cstdint>

// avi_writer.cpp
// The streams of the next recording: the video rate is systemFrequency /
// cyclesPerFrame frames per second (985,248 / 19,656 for PAL), the audio
// sampleRate 16-bit samples per second. Until called: PAL and 44,100 Hz.
void setAviStreamFormat(uint32_t systemFrequency, uint32_t cyclesPerFrame, int sampleRate);
void startAviRecording(const char* path);
void stopAviRecording();
int isAviRecording();
// The path of the current (or last) recording; "" before the first.
const char* aviFileName();
// One 4-bit frame: rows bottom-up, two pixels per byte, each row padded to 4
// bytes; palette of 16 colours 0x00RRGGBB. Frames of another size than the
// first are cut or padded to it.
void addAviVideoFrame(int width, int height, const uint8_t* pixels, const uint32_t* palette);
// 16-bit samples; a byte count that is no whole number of samples is refused.
void addAviAudio(const int16_t* samples, int byteCount);
// The file size at which a recording moves on to its next file (tests make
// it small); 1,000,000,000 bytes by default.
void setAviSizeLimit(uint64_t bytes);
