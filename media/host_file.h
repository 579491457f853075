// Reading host files that come from outside: only plain files are opened (a
// folder, a device or a FIFO never is), every read says how many bytes were
// really there, and the rest of the caller's buffer is zeroed.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "drive/disk/g64_image.h"

class HostFile {
public:
    explicit HostFile(const char* path) {
        file = std::fopen(path, "rb");
        struct stat info {};
        if (file && (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))) {
            std::fclose(file);
            file = nullptr;
        }
        if (file) fileSize = (long long)info.st_size;
    }
    ~HostFile() {
        if (file) std::fclose(file);
    }
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;

    bool isOpen() const { return file != nullptr; }
    long long size() const { return fileSize; }
    // Bytes read at offset; the rest of out (to n) is zero.
    size_t readAt(long long offset, void* out, size_t n) {
        if (n == 0) return 0;
        std::memset(out, 0, n);
        if (!file || offset < 0 || offset >= fileSize) return 0;
        if (std::fseek(file, long(offset), SEEK_SET) != 0) return 0;
        return std::fread(out, 1, n, file);
    }
    // Up to maxBytes from offset, as many as are there.
    std::vector<uint8_t> readRange(long long offset, size_t maxBytes) {
        std::vector<uint8_t> bytes;
        if (!file || offset < 0 || offset >= fileSize) return bytes;
        long long left = fileSize - offset;
        bytes.resize(size_t(left < (long long)maxBytes ? left : (long long)maxBytes));
        bytes.resize(readAt(offset, bytes.data(), bytes.size()));
        return bytes;
    }

private:
    FILE* file = nullptr;
    long long fileSize = 0;
};

// The sectors of a D64 file or a G64 image, by track and sector, for the
// directory and program walks. A link counts only when its track is 1-40,
// its sector is on that track and, for a D64, the sector starts inside the
// file (a sector cut by the file's end reads as zeros beyond it).
class DiskSectors {
public:
    DiskSectors(HostFile* d64File, const G64Image* g64) : d64(d64File), gcr(g64) {}
    bool valid(int track, int sector) const;
    // The sector's 256 bytes; false (and out zeroed) for an invalid link.
    bool read(int track, int sector, uint8_t* out) const;
    // The sector's number among all 768 of a 40-track disk, for visited sets.
    static int absoluteSector(int track, int sector);

private:
    HostFile* d64;
    const G64Image* gcr;
};
