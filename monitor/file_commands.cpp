// The monitor's file commands: load (L, LP) and save (S, SP) memory of the
// current bank, the printer redirect of the next listing (P), and the host
// folder (DIR, CD). Files are outside input: at most 64 KB (plus the load
// address) is ever read, and a short file loads only what it has.
#include <cstring>
#include <vector>

#include "foundation/host_directory.h"
#include "monitor/mc_monitor.h"

namespace {

// Up to limit bytes of the file; false when it cannot be opened.
bool readFileStart(const char* name, size_t limit, std::vector<uint8_t>& out) {
    FILE* f = std::fopen(name, "rb");
    if (!f) return false;
    out.resize(limit);
    size_t n = 0;
    while (n < limit) {
        const size_t got = std::fread(out.data() + n, 1, limit - n, f);
        if (got == 0) break;
        n += got;
    }
    std::fclose(f);
    out.resize(n);
    return true;
}

}  // namespace

// Stores data from start up to the end (limited to $10000 and the data).
void McMonitor::storeLoaded(uint32_t start, uint64_t end, const uint8_t* data, size_t length) {
    start &= 0xFFFF;
    if (end > 0x10000) end = 0x10000;
    if (end > start + length) end = start + length;
    if (end > start) poke(start, int(end - start), data);
    printRow(" OK");
    finishRow();
    lineDown();
}

void McMonitor::loadFile() {
    std::vector<uint8_t> data;
    if (!readFileStart(argStrings[0].c_str(), 0x10000, data)) return;
    const uint32_t start = argValues[1] & 0xFFFF;
    const uint64_t end = argCount >= 3 ? uint64_t(argValues[2]) : uint64_t(start) + data.size();
    storeLoaded(start, end, data.data(), data.size());
}

void McMonitor::loadProgramFile() {
    std::vector<uint8_t> data;
    if (!readFileStart(argStrings[0].c_str(), 0x10002, data)) return;
    // Without its two address bytes the file holds nothing to load.
    if (data.size() < 2) return;
    const uint32_t start = argCount >= 2 ? argValues[1] & 0xFFFF : uint32_t(data[0] | data[1] << 8);
    const size_t length = data.size() - 2;
    const uint64_t end = argCount >= 3 ? uint64_t(argValues[2]) : uint64_t(start) + length;
    storeLoaded(start, end, data.data() + 2, length);
}

void McMonitor::saveRange(int withAddress) {
    const uint32_t start = argValues[1] & 0xFFFF;
    uint32_t end = argValues[2] & 0x1FFFF;
    if (end > 0x10000) end = 0x10000;
    if (end <= start) return;
    FILE* f = std::fopen(argStrings[0].c_str(), "wb");
    if (!f) return;
    std::vector<uint8_t> bytes(end - start);
    peek(start, int(bytes.size()), bytes.data());
    const uint8_t address[2] = {uint8_t(start), uint8_t(start >> 8)};
    bool ok = !withAddress || std::fwrite(address, 1, 2, f) == 2;
    ok = ok && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    // A disk that filled up is not reported as saved.
    if (!ok) return;
    printRow(" OK");
    finishRow();
    lineDown();
}

void McMonitor::saveFile() { saveRange(0); }
void McMonitor::saveProgramFile() { saveRange(1); }

void McMonitor::setPrinter() {
    closePrinter();
    const uint32_t device = argValues[0];
    // Only the printers are redirect targets (other devices' names are images).
    if (device < 4 || device > 7) return;
    String name = links.printerFileName(int(device));
    if (!name.length()) return;
    printerFile = std::fopen(name.c_str(), "a+");
    printerDevice = printerFile ? int(device) : 0;
}

void McMonitor::listFolder() {
    const char* folder = argCount > 0 ? argStrings[0].c_str() : "";
    HostDirectory* listing = openHostDirectory(folder);
    if (!listing) return;
    while (HostDirectoryEntry* entry = readHostDirectory(listing)) {
        char text[300];
        std::snprintf(text, sizeof text, "%s%s", entry->isDirectory ? "(DIR) " : "", entry->name);
        text[40] = 0;
        printRow(text);
        finishRow();
        lineDown();
        if (listingKeyStop()) break;
    }
    closeHostDirectory(listing);
}

void McMonitor::changeFolder() {
    if (argCount > 0) {
        printRow(setHostCurrentDirectory(argStrings[0].c_str()) ? "OK" : "ERROR");
        finishRow();
        lineDown();
        return;
    }
    char path[161];
    if (getHostCurrentDirectory(int(sizeof path), path) <= 0) path[0] = 0;
    path[160] = 0;
    const int length = int(std::strlen(path));
    for (int p = 0; p < length; p += 40) {
        char piece[41];
        std::snprintf(piece, sizeof piece, "%.40s", path + p);
        printRow(piece);
        finishRow();
        lineDown();
    }
}
