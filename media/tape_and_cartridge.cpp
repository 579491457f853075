// The image handler's hand-over to the tape deck and the cartridge port.
#include "media/tape_and_cartridge.h"

#include <algorithm>
#include <cstring>

#include "machine/c64.h"
#include "media/host_file.h"
#include "media/image_handler.h"

namespace {

constexpr int tapHeaderSize = 20;
constexpr size_t crtHeaderSize = 64;
// The largest CRT a cartridge can use (256 banks of 16 KB and their packet
// headers), with room to spare.
constexpr size_t maxCrtSize = 8u << 20;

// Member calls that only some stages of the deck and the port offer.
template <class Deck>
bool deckTakesTap(Deck& deck, const TapPulses& tape) {
    if constexpr (requires { deck.insertTap(tape.bytes.data(), int(tape.bytes.size()), tape.version); }) {
        deck.insertTap(tape.bytes.data(), int(tape.bytes.size()), tape.version);
        return true;
    } else {
        return false;
    }
}

template <class Port>
bool portTakesCrt(C64& machine, const std::vector<uint8_t>& file) {
    if constexpr (requires { Port::attachCrt(machine, file.data(), int(file.size())); }) {
        Port::attachCrt(machine, file.data(), int(file.size()));
        return true;
    } else {
        return false;
    }
}

template <class Port>
bool portWritesBack(C64& machine, std::vector<uint8_t>& file) {
    if constexpr (requires { Port::writeBackCrt(machine, file.data(), int(file.size())); })
        return Port::writeBackCrt(machine, file.data(), int(file.size())) != 0;
    else
        return false;
}

std::vector<uint8_t> readCrtFile(const String& path) {
    HostFile file(path.c_str());
    if (!file.isOpen() || file.size() > (long long)maxCrtSize) return {};
    return file.readRange(0, maxCrtSize);
}

}  // namespace

bool readTapFile(const String& path, TapPulses& out) {
    HostFile file(path.c_str());
    if (!file.isOpen() || file.size() < tapHeaderSize) return false;
    uint8_t header[tapHeaderSize];
    file.readAt(0, header, sizeof header);
    out.version = header[12];
    const long long field = (long long)(header[16] | (header[17] << 8) | (header[18] << 16)) |
                            ((long long)header[19] << 24);
    const long long length = std::min(field, file.size() - tapHeaderSize);
    out.bytes = file.readRange(tapHeaderSize, size_t(length));
    return true;
}

bool insertTapeFile(C64& machine, const String& path) {
    TapPulses tape;
    if (!readTapFile(path, tape)) return false;
    return deckTakesTap(machine.c2n, tape);
}

void ImageHandler::attachCartridge(const String& path) {
    std::vector<uint8_t> file = readCrtFile(path);
    if (file.empty()) {
        setStatus((String("Cannot read cartridge image: ") + path).c_str());
        return;
    }
    portTakesCrt<Cartridge>(machine, file);
    Cartridge::setEnabled(machine, 1);
    char name[33] = {};
    if (file.size() > 32) std::memcpy(name, file.data() + 32, std::min<size_t>(32, file.size() - 32));
    cartridgeName = String(name);
    cartridgePath = path;
}

void ImageHandler::saveCartridgeBack() {
    if (!cartridgePath.length()) return;
    std::vector<uint8_t> file = readCrtFile(cartridgePath);
    if (file.size() < crtHeaderSize) return;
    if (!portWritesBack<Cartridge>(machine, file)) return;
    String problem;
    if (!replaceFile(cartridgePath, file.data(), file.size(), &problem))
        setStatus((String("Cartridge NOT written back to ") + cartridgePath + String(": ") + problem).c_str());
}
