// CRT cartridge images: the header (hardware type, EXROM and GAME) and the
// CHIP packets, placed into the banks as the hardware type says, and the
// type-6 write-back of the cartridge RAM into the file.
//
// The file is outside input: every length is taken in 64-bit arithmetic,
// a packet is read only where its 16-byte header lies inside the file, and
// no copy runs past the packet, the file or the bank it fills.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/path_names.h"
#include "machine/c64.h"
#include "media/cartridge/cartridge_types.h"

namespace {

constexpr uint64_t headerTypeEnd = 24;          // a file without its type field is no cartridge
constexpr uint64_t chipHeaderBytes = 16;
constexpr uint32_t chipMark = 0x43484950;       // "CHIP"
constexpr size_t maxCrtFileBytes = 16u << 20;   // far above the largest real cartridge

uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Calls each(packet, offset of its data) for every CHIP packet, scanning
// from the header length; anything else is skipped one byte at a time.
template <class Each>
void forEachChip(const uint8_t* file, size_t length, Each each) {
    const uint64_t end = length;
    if (end < headerTypeEnd) return;
    uint64_t pos = be32(file + 16);
    while (pos + chipHeaderBytes <= end) {
        const uint8_t* p = file + pos;
        if (be32(p) != chipMark) {
            pos++;
            continue;
        }
        uint64_t packetLength = be32(p + 4);
        ChipPacket chip;
        chip.chipType = uint16_t(be16(p + 8));
        chip.bankNumber = uint16_t(be16(p + 10));
        chip.loadAddress = uint16_t(be16(p + 12));
        chip.size = uint16_t(be16(p + 14));
        uint64_t inPacket = packetLength > chipHeaderBytes ? packetLength - chipHeaderBytes : 0;
        uint64_t inFile = end - (pos + chipHeaderBytes);
        chip.dataBytes = uint32_t(std::min<uint64_t>({chip.size, inPacket, inFile}));
        chip.data = p + chipHeaderBytes;
        each(chip, pos + chipHeaderBytes);
        // A length under the header's own still moves on past the header.
        pos += std::max(packetLength, chipHeaderBytes);
    }
}

void copyInto(uint8_t* to, uint32_t room, const uint8_t* from, uint32_t bytes) {
    std::memcpy(to, from, std::min(room, bytes));
}

void placeInImage(CartridgeState& cart, const ChipPacket& chip) {
    const uint32_t load = chip.loadAddress, room = 0x10000 - load;
    uint8_t* image = cart.bank[0];
    bool writable = cart.hardwareType == 6 && chip.chipType == 2;
    if (chip.chipType == 0 || writable) {
        copyInto(image + load, room, chip.data, chip.dataBytes);
        if (writable) std::memset(cart.ramMap + load, 1, std::min(room, chip.dataBytes));
        if (cart.hardwareType == 0 && load == 0x8000 && chip.size == 0x4000) cart.exrom = cart.game = 0;
        if (cart.hardwareType == 2 && load == 0xA000 && chip.size == 0x2000)
            copyInto(image + 0xE000, 0x2000, chip.data, chip.dataBytes);
    } else if (chip.chipType == 1) {
        // RAM needs no data: the size the chip declares, kept inside 64 KB.
        std::memset(cart.ramMap + load, 1, std::min<uint32_t>(room, chip.size));
    }
}

void placeInBanks(CartridgeState& cart, const CartridgeTypeInfo& info, const ChipPacket& chip) {
    if (chip.chipType != 0) return;
    int n = info.bankOfChip ? info.bankOfChip(cart, chip) : (chip.bankNumber & 0xFF) & (info.banks - 1);
    if (n < 0 || n >= info.banks) return;
    const uint32_t bankBytes = info.layout == CartridgeLayout::Banks16K ? 0x4000 : 0x2000;
    uint32_t done = 0;
    do {
        copyInto(cart.bank[n], bankBytes, chip.data + done, chip.dataBytes - done);
        done += std::min(bankBytes, chip.dataBytes - done);
        n++;
    } while (info.chipFillsBanks && done < chip.dataBytes && n < info.banks);
}

// Banks, image and RAM, all cleared, in one allocation.
void allocate(CartridgeState& cart, const CartridgeTypeInfo& info) {
    const bool image = info.layout == CartridgeLayout::Image;
    const size_t bankBytes = image ? 0x10000 : info.layout == CartridgeLayout::Banks16K ? 0x4000 : 0x2000;
    const size_t banks = size_t(info.banks) * bankBytes;
    const size_t extra = image ? 0x10000 : info.ramBytes;
    cart.bankStorage.assign(banks + extra, 0);
    for (int i = 0; i < info.banks; i++) cart.bank[i] = cart.bankStorage.data() + size_t(i) * bankBytes;
    uint8_t* after = cart.bankStorage.data() + banks;
    cart.ramMap = image ? after : nullptr;
    cart.ram = !image && info.ramBytes ? after : nullptr;
    cart.bankCount = cart.hardwareType == 23 ? 1 : info.banks;
}

bool readWholeFile(const String& path, std::vector<uint8_t>& bytes, String* problem) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        if (problem) *problem = "not a plain file";
        return false;
    }
    if (size_t(st.st_size) > maxCrtFileBytes) {
        if (problem) *problem = "too large for a cartridge image";
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (problem) *problem = "cannot be opened";
        return false;
    }
    bytes.resize(size_t(st.st_size));
    bool ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    if (!ok && problem) *problem = "cannot be read";
    return ok;
}

}  // namespace

int Cartridge::attachCrt(C64& c64, const uint8_t* file, size_t length) {
    remove(c64);
    CartridgeState& cart = c64.cartridge;
    if (!file || length < headerTypeEnd) return 0;
    const uint32_t type = be16(file + 22);
    if (type >= uint32_t(cartridgeTypeCount)) return 0;
    const CartridgeTypeInfo& info = cartridgeTypeInfo(CartridgeType(type));
    cart.hardwareType = CartridgeType(type);
    cart.exrom = info.exrom != lineFromHeader ? info.exrom : length > 24 ? file[24] : 0;
    cart.game = info.game != lineFromHeader ? info.game : length > 25 ? file[25] : 0;
    cart.bankRegister = cart.secondRegister = cart.ramSelect = cart.ioSwitchedOut = 0;
    if (type == 5 || type == 19) cart.secondRegister = 0x10;
    std::memset(cart.bankLoadHigh, 0, sizeof cart.bankLoadHigh);
    cart.cartridgeMode = 0;
    cart.timeoutFrame = cart.timeoutCycle = 0;
    allocate(cart, info);
    forEachChip(file, length, [&](const ChipPacket& chip, uint64_t) {
        if (info.layout == CartridgeLayout::Image)
            placeInImage(cart, chip);
        else
            placeInBanks(cart, info, chip);
    });
    cart.currentBank = cart.bank[0];
    cart.vicRomCacheBank = nullptr;
    cart.present = 1;
    return 1;
}

int Cartridge::writeBackCrt(const C64& c64, uint8_t* file, size_t length) {
    const CartridgeState& cart = c64.cartridge;
    if (!file || !cart.present || !cart.enabled || cart.hardwareType != 6) return 0;
    int changed = 0;
    forEachChip(file, length, [&](const ChipPacket& chip, uint64_t dataOffset) {
        if (chip.chipType != 2) return;
        uint32_t bytes = std::min<uint32_t>(chip.dataBytes, 0x10000 - chip.loadAddress);
        uint8_t* to = file + dataOffset;
        const uint8_t* from = cart.bank[0] + chip.loadAddress;
        if (std::memcmp(to, from, bytes) == 0) return;
        std::memcpy(to, from, bytes);
        changed = 1;
    });
    return changed;
}

int Cartridge::saveBackToFile(const C64& c64, const String& path, String* problem) {
    const CartridgeState& cart = c64.cartridge;
    if (!cart.present || !cart.enabled || cart.hardwareType != 6) return 1;
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes, problem)) return 0;
    if (!writeBackCrt(c64, bytes.data(), bytes.size())) return 1;
    return replaceFile(path, bytes.data(), bytes.size(), problem) ? 1 : 0;
}
