// BMP screenshots: the file headers, the "vrn%d.bmp" name choice and a safe
// write. A file is built whole in memory and then written to a name that did
// not exist (or, when all 1,000 exist, over number 999); a write that fails
// leaves no partial file and reports -1.
#pragma once
#include <cstdint>
#include <vector>

// bmp_file.cpp
// Appends a value as two or four bytes, least significant first.
void put16(std::vector<uint8_t>& out, uint32_t value);
void put32(std::vector<uint8_t>& out, uint32_t value);
// Headers for width x height at 4, 8 or 24 bits per pixel with the colour
// table (16 or 256 entries 0x00RRGGBB; none for 24 bits); the rows follow,
// bottom row first, each padded to a multiple of 4 bytes.
std::vector<uint8_t> bmpHeader(int width, int height, int bitsPerPixel, const uint32_t* colours);
// Bytes of one padded row.
int bmpRowBytes(int width, int bitsPerPixel);
// Writes the bytes to the first free "vrn%d.bmp" in the current folder;
// the number written, or -1.
int writeNumberedBmp(const std::vector<uint8_t>& file);
// Writes the bytes to exactly this name (the test helper and the numbered
// writer); exclusive: 1 refuses an existing file. 1 on success.
int writeFileBytes(const char* name, const std::vector<uint8_t>& bytes, int exclusive);
