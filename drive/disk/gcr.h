// The Commodore 4-to-5 group code of the 1541's surface and the sector it
// lays down: each nibble becomes a 5-bit code with no more than two 0 bits
// in a row, 4 bytes become 5. A sector is a sync mark, a header block, a
// gap, a second mark and a data block; the D64 error codes plant their
// faults into it. The decoder finds a sector on a track's bytes the way the
// drive's DOS would, through the sync marks.
#pragma once
#include <cstdint>

constexpr int gcrSectorLength = 362;   // one encoded sector with its gaps

// gcr.cpp
void gcrEncode(const uint8_t* in4, uint8_t* out5);
void gcrDecode(const uint8_t* in5, uint8_t* out4);   // a code outside the table reads as 0
// Sector s of track index t (0-based) with the disk ID bytes, 256 data
// bytes, and the D64 error code to plant (2, 3, 4, 5, 9, 11; any other
// value gives a sound sector); writes 362 bytes and returns 362.
int encodeSector(int trackIndex, int sector, uint8_t id1, uint8_t id2, const uint8_t* data, uint8_t* out,
                 int errorCode);
// Finds sector s of track index t on a track of length bytes (read as a
// ring) and decodes it into out: 0 sound, 20 no header of it, 21 no sync
// mark at all, 22 no data block after its header, 23 data checksum wrong,
// 27 header checksum wrong. out is written only for 0, 23 and 27. The
// search reads at most two revolutions.
int decodeGcrSector(const uint8_t* track, uint32_t length, int trackIndex, int sector, uint8_t* out);
