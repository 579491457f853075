// Disks and the drive for the headless tools and the drive benchmark: a D64 is
// known by its size alone (35 or 40 tracks, with or without the error byte
// per sector), a G64 or G41 by its extension. The files come from outside,
// so only plain files are read and nothing larger than an image can be.
#pragma once
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "drive/c1541.h"
#include "drive/disk/disk_head.h"
#include "shell/rom_set.h"
#include "shell/rom_set_target.h"
#include "tests/support/headless_machine.h"

namespace headless {

constexpr int d64SectorsOf35Tracks = 683;
constexpr int d64SectorsOf40Tracks = 768;
constexpr size_t maxD64Size = size_t(d64SectorsOf40Tracks) * 257;
// The largest G64 the drive can hold: header, two offset tables of 84
// entries, 84 track records and 84 speed maps, with room to spare.
constexpr size_t maxG64Size = 1 << 20;

// The layout of a D64 of that many bytes (track count | D64ErrorBlock), or 0.
inline int d64KindOfSize(size_t size) { return DiskHead::d64KindOfSize(size); }

inline size_t d64SizeOfKind(int kind) { return size_t(DiskHead::d64ImageSize(kind)); }

inline bool hasG64Extension(const std::string& path) {
    if (path.size() < 4 || path[path.size() - 4] != '.') return false;
    std::string ext;
    for (size_t i = path.size() - 3; i < path.size(); i++) ext += char(std::tolower(uint8_t(path[i])));
    return ext == "g64" || ext == "g41";
}

// A plain file of at most maxBytes; false with the reason otherwise.
inline bool readPlainFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes,
                          std::string& problem) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        problem = "there is no such file";
        return false;
    }
    if (!std::filesystem::is_regular_file(path, error)) {
        problem = "it is not a plain file";
        return false;
    }
    if (!readFileBytes(path, bytes, maxBytes)) {
        problem = "it cannot be read or is larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    return true;
}

// Reads a D64 file whole; false with the reason when it is not one.
inline bool readD64File(const std::string& path, std::vector<uint8_t>& image, int& kind, std::string& problem) {
    if (!readPlainFile(path, maxD64Size, image, problem)) return false;
    kind = d64KindOfSize(image.size());
    if (kind == 0) {
        problem = "its size (" + std::to_string(image.size()) +
                  " bytes) is none of a D64's: 174848, 175531, 196608 or 197376";
        return false;
    }
    return true;
}

// The drive ROM c1541.rom (with its extra areas) from the ROM folder into
// every drive, placed as the program's ROM-set loader places it; false when
// the folder has none of 16 to 32 KB.
inline bool loadDriveRom(C64& m, const std::string& folder) {
    // The program's folders end with the separator (a path is folder + name).
    String dir((folder.empty() || folder.back() != '/' ? folder + "/" : folder).c_str());
    RomSetImages images = readRomSetImages(dir, dir);
    if (images.c1541.empty()) return false;
    images.kernal.clear();
    images.basic.clear();
    images.chars.clear();
    applyRomSetTo(m, images);
    return true;
}

}  // namespace headless
