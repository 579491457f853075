/*
 * Builds folder paths from the environment, read afresh on each call, or from the compile-time
 * VRN_SOURCE_DIR, and loads files whole through one reader that the ROM checks share.
 */
#include "tests/support/rom_files.h"

#include <cstdio>
#include <cstdlib>

namespace vrntest {

static std::string sharedFolder() { return std::string(VRN_SOURCE_DIR) + "/../shared"; }

std::string romFolder() {
    const char* env = std::getenv("VRN_ROMS");
    // A variable set to an empty string counts as unset.
    if (env && *env) return env;
    return sharedFolder() + "/roms";
}

std::string testDataFolder() { return sharedFolder() + "/testdata"; }

bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    // Cleared before opening, so a failed open leaves no bytes of an earlier file.
    out.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return true;
}

bool readRom(const std::string& name, std::vector<uint8_t>& out) {
    // An empty file reads successfully, hence the second test.
    return readFile(romFolder() + "/" + name, out) && !out.empty();
}

bool haveRoms() {
    std::vector<uint8_t> b;
    for (const char* n : {"kernal.rom", "basic.rom", "char.rom", "c1541.rom"})
        if (!readRom(n, b)) return false;
    return true;
}

bool romsRequired() {
    const char* env = std::getenv("VRN_REQUIRE_ROMS");
    return env && std::string(env) == "1";
}

}  // namespace vrntest
