// ROM sets: the ROM.CFG list and loading a set's ROM images into the machine
// and every drive.
#include "shell/rom_set.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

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

// 8192 as "8,192": the sizes in messages are read by people.
std::string groupedNumber(long value) {
    std::string digits = std::to_string(value);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ",");
    return digits;
}

// The search for one ROM file through its places in order. A file that is
// there but cannot be used (wrong size, a folder, unreadable) is passed over
// and named in the problem text, so the user learns what is wrong with it
// instead of reading "not found".
struct RomSearch {
    const char* name;
    long minSize, maxSize;
    std::vector<String> places{};
    std::vector<uint8_t> bytes{};   // the file taken; empty while none
    String problem{};               // the first unusable file's text

    bool found() const { return !bytes.empty(); }

    // Looks in one folder; true when a file of that name is there, usable or not.
    bool tryFolder(const String& folder) {
        // Each folder is named once, however often the search comes back to it.
        if (std::find(places.begin(), places.end(), folder) == places.end()) places.push_back(folder);
        const std::string path = (folder + String(name)).c_str();
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            note(folder, "is a folder, not a file");
            return true;
        }
        FILE* file = openCaseInsensitive(folder, name, "rb");
        if (!file) {
            if (!std::filesystem::exists(path, error)) return false;
            note(folder, "cannot be read");
            return true;
        }
        long size = fileSize(file);
        if (size >= minSize && size <= maxSize) {
            bytes = readAll(file, maxSize);
            if (long(bytes.size()) != size) {
                bytes.clear();
                note(folder, "cannot be read");
            }
        } else if (size >= 0) {
            std::string text = "is " + groupedNumber(size) + (size == 1 ? " byte" : " bytes") + ", must be " +
                               groupedNumber(minSize);
            if (maxSize != minSize) text += " to " + groupedNumber(maxSize);
            note(folder, text.c_str());
        } else {
            note(folder, "cannot be read");
        }
        std::fclose(file);
        return true;
    }

    void note(const String& folder, const char* what) {
        if (problem.length()) return;
        std::string text = "ROM file ";
        text += name;
        text += " in ";
        text += folder.length() ? folder.c_str() : "(current folder)";
        text += " ";
        text += what;
        problem = String(text.c_str());
    }

    // The text for a ROM that was not taken.
    String missingText() const {
        if (problem.length()) return problem;
        std::string text = "ROM file ";
        text += name;
        text += " not found in:";
        for (size_t i = 0; i < places.size(); i++) {
            text += i ? ", " : " ";
            text += places[i].length() ? places[i].c_str() : "(current folder)";
        }
        return String(text.c_str());
    }
};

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
        RomSearch kernal{"kernal.rom", 8192, 8192};
        bool there = kernal.tryFolder(dir);
        if (!there && isRelative(romPath)) {
            dir = programFolder + romPath;
            kernal.tryFolder(dir);
        }
        if (!kernal.found()) kernal.tryFolder(programFolder);
        images.kernal = kernal.bytes;
        if (!kernal.found()) images.missing.push_back(kernal.missingText());
    }

    struct C64Rom {
        const char* name;
        std::vector<uint8_t>* bytes;
        long size;
    };
    for (C64Rom rom : {C64Rom{"basic.rom", &images.basic, 8192}, C64Rom{"char.rom", &images.chars, 4096}}) {
        RomSearch search{rom.name, rom.size, rom.size};
        search.tryFolder(dir);
        if (!search.found()) search.tryFolder(programFolder);
        *rom.bytes = search.bytes;
        if (!search.found()) images.missing.push_back(search.missingText());
    }

    // A drive ROM outside 16-32 KB cannot be placed below $10000 as a ROM
    // record; it is passed over, so the drives keep what they have.
    RomSearch drive{"c1541.rom", kMinDriveRom, kMaxDriveRom};
    drive.tryFolder(dir);
    if (drive.found()) {
        images.c1541AreasReplace = true;
        int n = int(drive.bytes.size());
        if (n != kMinDriveRom) images.areas.push_back({1, 0x10000 - n, n - 0x4000});
        if (FILE* ram = openCaseInsensitive(dir, "c1541.ram", "r")) {
            std::string text = readText(ram, 64 * 1024);
            std::fclose(ram);
            for (const RomArea& area : parseDriveRamAreas(text.c_str())) images.areas.push_back(area);
        }
    } else {
        drive.tryFolder(programFolder);
    }
    images.c1541 = drive.bytes;
    if (!drive.found()) images.missing.push_back(drive.missingText());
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
