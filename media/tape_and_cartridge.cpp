// The image handler's hand-over to the tape deck and the cartridge port.
#include "media/tape_and_cartridge.h"

#include <algorithm>
#include <cstring>

#include "machine/c64.h"
#include "media/host_file.h"
#include "media/image_handler.h"
#include "media/tape/tap_file.h"

namespace {

// The largest CRT a cartridge can use (256 banks of 16 KB and their packet
// headers), with room to spare.
constexpr size_t maxCrtSize = 8u << 20;

std::vector<uint8_t> readCrtFile(const String& path) {
    HostFile file(path.c_str());
    if (!file.isOpen() || file.size() > (long long)maxCrtSize) return {};
    return file.readRange(0, maxCrtSize);
}

}  // namespace

bool insertTapeFile(C64& machine, const String& path, String* problem) {
    return insertTapFile(machine.c2n, path, problem) == 1;
}

void ImageHandler::attachCartridge(const String& path) {
    std::vector<uint8_t> file = readCrtFile(path);
    if (file.empty()) {
        setStatus((String("Cannot read cartridge image: ") + path).c_str());
        return;
    }
    if (!Cartridge::attachCrt(machine, file.data(), file.size())) {
        setStatus((String("Not a cartridge image of types 0 to 26: ") + path).c_str());
        return;
    }
    Cartridge::setEnabled(machine, 1);
    char name[33] = {};
    if (file.size() > 32) std::memcpy(name, file.data() + 32, std::min<size_t>(32, file.size() - 32));
    cartridgeName = String(name);
    cartridgePath = path;
}

void ImageHandler::saveCartridgeBack() {
    if (!cartridgePath.length()) return;
    String problem;
    if (!Cartridge::saveBackToFile(machine, cartridgePath, &problem))
        setStatus((String("Cartridge NOT written back to ") + cartridgePath + String(": ") + problem).c_str());
}
