// ROM sets: the ROM.CFG list and loading a set's ROM images into the machine
// and every drive.
#include "shell/rom_set.h"

#include <strings.h>

#include <cstdio>
#include <string>

#include "foundation/host_directory.h"
#include "shell/configuration.h"
#include "foundation/path_names.h"

namespace {

constexpr long kMaxDriveRom = 32768;
constexpr long kMinDriveRom = 16384;

// The whole file, or at most `limit` bytes of it; empty when it holds nothing.
std::vector<uint8_t> readAll(FILE* file, long limit) {
    std::vector<uint8_t> bytes;
    if (std::fseek(file, 0, SEEK_END) != 0) return bytes;
    long size = std::ftell(file);
    if (size <= 0 || std::fseek(file, 0, SEEK_SET) != 0) return bytes;
    if (size > limit) size = limit;
    bytes.resize(size_t(size));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    return bytes;
}

long fileSize(FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    return size;
}

bool isRelative(const String& path) { return path.length() == 0 || path[0] != '/'; }

String missingText(const char* name, const std::vector<String>& places) {
    std::string text = "ROM file ";
    text += name;
    text += " not found in:";
    for (size_t i = 0; i < places.size(); i++) {
        text += i ? ", " : " ";
        text += places[i].length() ? places[i].c_str() : "(current folder)";
    }
    return String(text.c_str());
}

// Reads a text file's first `limit` bytes as a zero-terminated string.
std::string readText(FILE* file, long limit) {
    std::vector<uint8_t> bytes = readAll(file, limit);
    return std::string(bytes.begin(), bytes.end());
}

// Removes a trailing line end (LF, CR LF or CR).
void chopLineEnd(std::string& line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
}


}  // namespace

FILE* openCaseInsensitive(const String& folder, const char* name, const char* mode) {
    String path = folder + String(name);
    if (FILE* file = std::fopen(path.c_str(), mode)) return file;
    HostDirectory* listing = openHostDirectory(folder.c_str());
    if (!listing) return nullptr;
    FILE* file = nullptr;
    while (HostDirectoryEntry* entry = readHostDirectory(listing)) {
        if (!entry->isDirectory && strcasecmp(entry->name, name) == 0) {
            file = std::fopen((folder + String(entry->name)).c_str(), mode);
            if (file) break;
        }
    }
    closeHostDirectory(listing);
    return file;
}

std::vector<RomArea> parseDriveRamAreas(const char* text) {
    std::vector<RomArea> areas;
    const char* p = text;
    while (*p && int(areas.size()) < kMaxRamAreas) {
        unsigned start, length;
        int used = 0;
        if (std::sscanf(p, " %x , %x%n", &start, &length, &used) != 2 || used <= 0) break;
        p += used;
        // Only the drive's 64 KB address space can hold an area.
        if (start > 0xFFFF) continue;
        if (length > 0x10000 - start) length = 0x10000 - start;
        if (length == 0) continue;
        areas.push_back({0, int(start), int(length)});
    }
    return areas;
}

RomSetImages readRomSetImages(const String& romPath, const String& programFolder) {
    RomSetImages images;
    String dir = romPath;

    // kernal.rom decides whether ROMPATH is relative to the program folder.
    {
        std::vector<String> places{dir};
        FILE* file = openCaseInsensitive(dir, "kernal.rom", "rb");
        if (!file && isRelative(romPath)) {
            dir = programFolder + romPath;
            places.push_back(dir);
            file = openCaseInsensitive(dir, "kernal.rom", "rb");
        }
        if (!file) {
            places.push_back(programFolder);
            file = openCaseInsensitive(programFolder, "kernal.rom", "rb");
        }
        if (file) {
            images.kernal = readAll(file, 8192);
            std::fclose(file);
        }
        if (images.kernal.empty()) images.missing.push_back(missingText("kernal.rom", places));
    }

    struct C64Rom {
        const char* name;
        std::vector<uint8_t>* bytes;
        long size;
    };
    for (C64Rom rom : {C64Rom{"basic.rom", &images.basic, 8192}, C64Rom{"char.rom", &images.chars, 4096}}) {
        FILE* file = openCaseInsensitive(dir, rom.name, "rb");
        if (!file) file = openCaseInsensitive(programFolder, rom.name, "rb");
        if (file) {
            *rom.bytes = readAll(file, rom.size);
            std::fclose(file);
        }
        if (rom.bytes->empty()) images.missing.push_back(missingText(rom.name, {dir, programFolder}));
    }

    // A drive ROM outside 16-32 KB cannot be placed below $10000 as a ROM
    // record; it is treated as missing, so the drives keep what they have.
    auto readDriveRom = [](FILE* file, std::vector<uint8_t>& bytes) {
        long size = fileSize(file);
        if (size >= kMinDriveRom && size <= kMaxDriveRom) bytes = readAll(file, kMaxDriveRom);
        if (bytes.size() < size_t(kMinDriveRom)) bytes.clear();
        std::fclose(file);
    };
    if (FILE* file = openCaseInsensitive(dir, "c1541.rom", "rb")) {
        readDriveRom(file, images.c1541);
        if (!images.c1541.empty()) {
            images.c1541AreasReplace = true;
            int n = int(images.c1541.size());
            if (n != kMinDriveRom) images.areas.push_back({1, 0x10000 - n, n - 0x4000});
            if (FILE* ram = openCaseInsensitive(dir, "c1541.ram", "r")) {
                std::string text = readText(ram, 64 * 1024);
                std::fclose(ram);
                for (const RomArea& area : parseDriveRamAreas(text.c_str())) images.areas.push_back(area);
            }
        }
    }
    if (images.c1541.empty()) {
        if (FILE* file = openCaseInsensitive(programFolder, "c1541.rom", "rb")) readDriveRom(file, images.c1541);
        if (images.c1541.empty()) images.missing.push_back(missingText("c1541.rom", {dir, programFolder}));
    }
    return images;
}

void Configuration::readRomSetList() {
    romSets.clear();
    auto* original = new RomSetEntry{programFolder, String("Original")};
    if (!romSets.add(original)) delete original;
    romSetIndex = ROMPATH == programFolder ? 0 : -1;
    FILE* file = openCaseInsensitive(programFolder, "ROM.CFG", "r");
    if (!file) return;
    std::string folder, name;
    for (int i = 1; readTextLine(file, folder) && readTextLine(file, name); i++) {
        chopLineEnd(folder);
        chopLineEnd(name);
        auto* entry = new RomSetEntry{String(folder.c_str()), String(name.c_str())};
        if (!romSets.add(entry)) {
            delete entry;
            break;
        }
        if (entry->folder == ROMPATH) romSetIndex = i;
    }
    std::fclose(file);
}
