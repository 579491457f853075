// AVI recording as the rest of the program calls it: start into a file,
// stop, whether a recording is open, the path of the last one, and the
// per-frame video and audio feeds. The AVI file writer itself is not built
// yet: starting opens no recording (isAviRecording stays 0, so callers report
// the start as failed), and the feeds write nothing.
#pragma once
#include <cstdint>

// avi_writer.cpp
void startAviRecording(const char* path);
void stopAviRecording();
int isAviRecording();
// The path of the current (or last) recording; "" before the first.
const char* aviFileName();
// One 4-bit frame: rows bottom-up, two pixels per byte, each row padded to 4
// bytes; palette of 16 colours 0x00RRGGBB.
void addAviVideoFrame(int width, int height, const uint8_t* pixels, const uint32_t* palette);
void addAviAudio(const int16_t* samples, int byteCount);
