// A G64 (or G41) disk image in memory: up to 84 raw GCR half-track records
// with their speed zones or speed maps, as loaded from and saved to a file.
#pragma once
#include <cstdint>
#include <memory>

struct G64Track {
    uint32_t length = 0;
    uint8_t data[7928] = {};
};

class G64Image {
public:
    static constexpr int slotCount = 84;
    static constexpr int trackSize = 7928;
    static constexpr int speedMapSize = 1982;

    // g64_image.cpp
    G64Image();
    // 1, or 0 when the file cannot be opened (or is no plain file); the
    // image is then left as it was. A short or damaged file loads as far as
    // it goes: at most 84 entries, records of 1 to 7,928 bytes within the
    // file, zeros for what is missing.
    int load(const char* path);
    // 1, or 0 when it cannot be written; the old file stays whole then.
    int save(const char* path) const;
    void ensureTrack(int i);
    void freeTrack(int i);
    void freeSpeedMap(int i);
    int readSector(uint8_t* out, int trackIndex, int sector) const;  // -1 without a record

    int version = 0;
    int halfTrackCount = slotCount;
    int maxTrackSize = trackSize;   // as the file said; a saved file says trackSize
    std::unique_ptr<G64Track> trackRecords[slotCount];
    std::unique_ptr<uint8_t[]> speedMaps[slotCount];
    int speedZones[slotCount] = {};
};
