// Placeholder bodies until the image's own work lands.
#include "drive/disk/g64_image.h"

G64Image::G64Image() = default;
int G64Image::load(const char*) { return 0; }
int G64Image::save(const char*) const { return 0; }
void G64Image::ensureTrack(int) {}
void G64Image::freeTrack(int) {}
void G64Image::freeSpeedMap(int) {}
int G64Image::readSector(uint8_t*, int, int) const { return -1; }
