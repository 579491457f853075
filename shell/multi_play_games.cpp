// The game list offered to the other players, the byte sum in each name,
// and the settings that must agree besides the name.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "machine/c64.h"
#include "media/cartridge/cartridge.h"
#include "media/image_handler.h"
#include "menu/menu_handler.h"
#include "shell/configuration.h"
#include "shell/globals.h"
#include "shell/multi_play.h"
#include "shell/rom_set.h"

namespace {

// The loading device a file's type asks for; -1 for any other type.
int deviceForType(FileType type) {
    // The result doubles as the device to load from when start() was given -1, so disk images
    // answer 8, the first drive.
    switch (type) {
    case FileType::Prg:
    case FileType::P00:
    case FileType::T64:
    case FileType::Tap: return 1;
    case FileType::D64:
    case FileType::G64: return 8;
    case FileType::Crt: return 0;
    default: return -1;
    }
}

// Whether a folder list's file of this type is a game for the device.
int listsForDevice(FileType type, int device) {
    // Disk images fit any drive: for device 9 a D64 has `wanted` 8 and is listed, while for device
    // 1 it is not. Device -1 lists the same files as device 1.
    const int wanted = deviceForType(type);
    if (device == 0) return wanted == 0;
    if (device == 1 || device == -1) return wanted == 1;
    if (device >= 8 && device <= 11) return wanted == 8;
    return 0;
}

// Uses the type stored in the entry if it lies within the enum, since casting any other number
// would give no valid type. Otherwise the image header decides, or getFileType when there is no
// image handler.
FileType typeOfEntry(const FolderEntry& entry, const String& path) {
    if (entry.imageType >= 0 && entry.imageType <= int(FileType::State)) return FileType(entry.imageType);
    if (gImageHandler) {
        ImageHeader header;
        gImageHandler->readImageHeader(path, &header);
        return header.fileType;
    }
    return getFileType(path);
}

// Depends on byte order, unlike fileByteSum: from 0, the bytes 1, 2 give 33 and 2, 1 give 63.
// Overflow wraps at 32 bits, the same on every machine.
uint32_t sumOf(const std::vector<uint8_t>& bytes, uint32_t sum) {
    for (uint8_t b : bytes) sum = sum * 31 + b;
    return sum;
}

}  // namespace

// These words become part of the game names that players compare, so changing one stops the names
// from matching those of a machine without the change.
const char* MultiPlay::systemName(int systemMode) {
    switch (systemMode) {
    case 1: return "NTSC2";
    case 2: return "NTSC1";
    default: return "PAL";
    }
}

// A plain sum that wraps at 32 bits: bytes 1, 2, 3 give 6 in any order. An empty file gives 0 too.
uint32_t MultiPlay::fileByteSum(const char* path) {
    // Only plain files: a device or a pipe would never end.
    struct stat info;
    if (!path || stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    uint32_t sum = 0;
    uint8_t block[1024];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0)
        for (size_t i = 0; i < n; i++) sum += block[i];
    std::fclose(f);
    return sum;
}

// Refills `games`, so pointers from an earlier findGame become invalid. A `dev` of -1 means no
// device was given: a single file's type then decides, and a folder is listed for device 1.
void MultiPlay::buildGameList(int dev, const char* folderText, const char* fileName, int index) {
    games.clear();
    folder = String(folderText ? folderText : "");
    // The slash lets file names be appended directly. An empty folder stays empty, since a lone
    // slash would mean the root folder.
    if (folder.length() && folder.c_str()[folder.length() - 1] != '/') folder = folder + String("/");
    const char* system = systemName(gC64 ? gC64->getSystemMode() : 0);
    // Each name costs its length plus a zero byte, so a 40-character name adds 41 to the total.
    size_t used = 1;  // the empty name that closes the list
    auto add = [&](const String& file, int entryIndex, int entryDevice) {
        // A name with a folder in it is no file of this folder.
        if (!file.length() || std::strchr(file.c_str(), '/')) return;
        const String path = folder + file;
        char tail[80];
        // Puts index, system, device and byte sum into the name, so an exact name match also
        // covers them. Four hex digits are the minimum, not a limit: 0x2f prints as 002f and
        // 0x12345 as 12345.
        std::snprintf(tail, sizeof tail, ",%d (%s Device:%d CRC:%.4x)", entryIndex, system, entryDevice,
                      unsigned(fileByteSum(path.c_str())));
        const String name = file + String(tail);
        // Names that would not fit the list are left out.
        if (used + name.length() + 1 > size_t(gameListBytes)) return;
        used += name.length() + 1;
        games.push_back({name, file, entryIndex, entryDevice});
    };
    if (fileName && *fileName) {
        const int d = dev == -1 ? deviceForType(getFileType(folder + String(fileName))) : dev;
        add(String(fileName), index, d);
        return;
    }
    if (!gMenuHandler) return;
    // For other devices the menu's present list is used as it stands, so it must already be the
    // list of `folder`, whose path is put before each entry's name.
    if (dev == -1) gMenuHandler->readFolder(folder);
    for (int i = 0; i < gMenuHandler->folderList.count(); i++) {
        const FolderEntry& entry = *gMenuHandler->folderList.at(i);
        if (entry.kind != 2) continue;
        const FileType type = typeOfEntry(entry, folder + entry.name);
        if (listsForDevice(type, dev)) add(entry.name, 0, dev == -1 ? 1 : dev);
    }
}

// The pointer refers into `games` and holds only until the list is rebuilt.
const GameEntry* MultiPlay::findGame(const char* name) const {
    if (!name) return nullptr;
    for (const GameEntry& game : games)
        if (std::strcmp(game.name.c_str(), name) == 0) return &game;
    return nullptr;
}

// The lines come in a fixed order, so equal settings give equal text. Parts whose object does not
// exist are left out.
String MultiPlay::settingsFor(const GameEntry& game) const {
    std::string out;
    auto line = [&](const char* name, const std::string& value) { out += std::string(name) + "=" + value + "\n"; };
    if (gC64) {
        line("System mode", std::to_string(gC64->getSystemMode()));
        line("Number of drives", std::to_string(gC64->getDriveCount()));
        // A cartridge game attaches and enables its own cartridge in runSession, so the one
        // present now does not matter. For other games its byte sum is given, because paths differ
        // between machines.
        if (game.device != 0) {
            const int enabled = Cartridge::isEnabled(*gC64);
            line("Cartridge", enabled && gConfiguration
                                  ? std::to_string(fileByteSum(gConfiguration->CARTLOAD.c_str()))
                                  : std::string("none"));
        }
    }
    if (gImageHandler)
        for (int d = 8; d <= 11; d++) {
            if (d == game.device) continue;  // the game's own load sets it
            char name[40];
            std::snprintf(name, sizeof name, "Drive emulation of device %d", d);
            line(name, std::to_string(gImageHandler->emulMode[d]));
        }
    if (const Configuration* cfg = gConfiguration) {
        line("REU", std::to_string(cfg->REUENABLE));
        // Size and file setting are left out while the REU is off, so unused values cannot make
        // two players differ.
        if (cfg->REUENABLE) {
            line("REU size", std::to_string(cfg->REUSIZE));
            line("REU file", std::to_string(cfg->REUFILEENABLE));
        }
        line("SID model", std::to_string(cfg->SIDVERSION));
        line("SID filter", std::to_string(cfg->SIDFILTERENABLE));
        line("SID filter parameters", std::to_string(cfg->SIDPARFGAIN) + "," + std::to_string(cfg->SIDPARFBASE) + "," +
                                          std::to_string(cfg->SIDPARDGAIN) + "," + std::to_string(cfg->SIDPARDBASE));
        line("Memory pattern at reset", std::to_string(cfg->RESETMEMORYPATTERN));
        line("Tape noise", std::to_string(cfg->C2NNOISEENABLE));
        // The ROMs themselves, not the folder's name: two folders may hold
        // the same set.
        const RomSetImages roms = readRomSetImages(cfg->ROMPATH, cfg->programFolder);
        // One sum runs through all four images, so their order in the loop is part of the result.
        uint32_t sum = 0;
        for (const auto* image : {&roms.kernal, &roms.basic, &roms.chars, &roms.c1541}) sum = sumOf(*image, sum);
        char text[16];
        std::snprintf(text, sizeof text, "%.8x", unsigned(sum));
        line("ROM set", text);
    }
    return String(out.c_str());
}
