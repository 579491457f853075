// CRT files made in the tests: a header and CHIP packets, and cartridge
// code assembled from 64tass source written in the test.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace crt {

inline void put16(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    f[at] = uint8_t(v >> 8);
    f[at + 1] = uint8_t(v);
}
inline void put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    put16(f, at, v >> 16);
    put16(f, at + 2, v);
}

struct File {
    std::vector<uint8_t> bytes;
    File(int type, int exrom, int game) : bytes(64, 0) {
        const char signature[] = "C64 CARTRIDGE   ";
        for (int i = 0; i < 16; i++) bytes[size_t(i)] = uint8_t(signature[i]);
        put32(bytes, 16, 64);
        put16(bytes, 20, 0x0100);
        put16(bytes, 22, uint32_t(type));
        bytes[24] = uint8_t(exrom);
        bytes[25] = uint8_t(game);
    }
    // Returns the offset of the packet.
    size_t chip(int chipType, int bank, uint32_t load, const std::vector<uint8_t>& data, int declaredSize = -1) {
        size_t at = bytes.size();
        bytes.resize(at + 16);
        bytes[at] = 'C', bytes[at + 1] = 'H', bytes[at + 2] = 'I', bytes[at + 3] = 'P';
        put32(bytes, at + 4, uint32_t(16 + data.size()));
        put16(bytes, at + 8, uint32_t(chipType));
        put16(bytes, at + 10, uint32_t(bank));
        put16(bytes, at + 12, load);
        put16(bytes, at + 14, declaredSize >= 0 ? uint32_t(declaredSize) : uint32_t(data.size()));
        bytes.insert(bytes.end(), data.begin(), data.end());
        return at;
    }
};

inline std::vector<uint8_t> filled(size_t n, uint8_t v) { return std::vector<uint8_t>(n, v); }

// 64tass output without a load address ("--nostart"); empty when 64tass is
// missing or the source does not assemble.
inline bool have64tass() { return std::system("64tass --version >/dev/null 2>&1") == 0; }
inline std::vector<uint8_t> assemble(const std::string& source, bool withLoadAddress = false) {
    TempFolder folder;
    std::ofstream(folder / "code.asm") << source;
    std::string cmd = "64tass -q " + std::string(withLoadAddress ? "" : "--nostart ") + "-o " + (folder / "code.bin") +
                      " " + (folder / "code.asm") + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return {};
    return fileBytes(folder / "code.bin");
}

}  // namespace crt
