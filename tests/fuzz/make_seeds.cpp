// Writes the fuzz targets' seed inputs, each made by the program's own code:
// a snapshot with every section that exists, two drives' parts, the
// configuration as the program saves it, a ROM set, command lines, a small
// program, D64 images through the drive's surface and G64 images taken
// from it.
//   fuzz-seeds <folder>   (creates <folder>/<target>/...)
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drive/disk/disk_head.h"
#include "drive/disk/g64_image.h"
#include "foundation/state_file.h"
#include "machine/c64.h"
#include "shell/configuration.h"
#include "sound/sid/sid.h"
#include "video/record/screen_record.h"

namespace {

bool writeText(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// A machine that has run two frames of a small program that changes the
// border, a sprite and a SID voice, so every section holds live values.
std::unique_ptr<C64> runningMachine() {
    auto m = std::make_unique<C64>();
    const uint8_t program[] = {
        0xA9, 0x01, 0x8D, 0x15, 0xD0,  // LDA #1, STA $D015: sprite 0 on
        0xA9, 0x21, 0x8D, 0x04, 0xD4,  // LDA #$21, STA $D404: voice 1 saw, gate
        0xA9, 0x0F, 0x8D, 0x18, 0xD4,  // LDA #$0F, STA $D418: volume
        0xEE, 0x20, 0xD0,              // INC $D020
        0x4C, 0x0F, 0xC0,              // JMP $C00F
    };
    m->writeRam(0xC000, sizeof program, program);
    const uint8_t vector[] = {0x00, 0xC0};
    m->loadRom(0xFFFC, 2, vector);
    m->hardReset();
    for (int i = 0; i < 2; i++) m->runUntil(0);
    return m;
}

// Each section alone (small inputs fuzz fast) and all of them in one file.
bool writeSnapshots(const std::string& folder) {
    auto m = runningMachine();
    struct Seed {
        const char* name;
        bool cpu, sid, record;
    } seeds[] = {{"cpu.c64", true, false, false}, {"sid.c64", false, true, false},
                 {"vic.c64", false, false, true}, {"running.c64", true, true, true}};
    bool ok = true;
    for (const Seed& s : seeds) {
        StateWriter w(String((folder + "/" + s.name).c_str()));
        if (s.cpu) m->cpu.saveState(w);
        if (s.sid) m->sid.saveState(w);
        if (s.record) m->screenRecord.saveState(w);
        ok = w.close() == 1 && ok;
    }
    return ok;
}

std::string parts(const std::vector<std::string>& files) {
    std::string out;
    for (size_t i = 0; i < files.size(); i++) out += (i ? "\n==\n" : "") + files[i];
    return out;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    return writeText(path, std::string(bytes.begin(), bytes.end()));
}

// The whole file, or empty when it cannot be read.
std::vector<uint8_t> readBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
    std::fclose(f);
    return bytes;
}

// A state file without the records whose payload is longer than maxLength.
std::vector<uint8_t> smallRecordsOnly(const std::vector<uint8_t>& bytes, uint32_t maxLength) {
    std::vector<uint8_t> out;
    for (size_t at = 0; at + 32 <= bytes.size();) {
        const uint32_t length = bytes[at + 28] | bytes[at + 29] << 8 | bytes[at + 30] << 16 |
                                uint32_t(bytes[at + 31]) << 24;
        const size_t end = at + 32 + length;
        if (end > bytes.size()) break;
        if (length <= maxLength) out.insert(out.end(), bytes.begin() + long(at), bytes.begin() + long(end));
        at = end;
    }
    return out;
}

// Drives 8 and 9 of a machine that has run a few frames: drive 8 runs a
// loop in its RAM that spins the disk and reads it with the head, drive 9
// has two extra memory areas and the parallel cable. Two files: the two
// parts whole, and without the memory and track records (small inputs
// reach the other records' checks more often).
bool writeDriveSeeds(const std::string& folder) {
    auto m = std::make_unique<C64>();
    m->setDriveCount(2);
    m->hardReset();
    C1541& reader = *m->drive[0];
    std::vector<uint8_t> image(size_t(DiskHead::d64ImageSize(35)));
    for (size_t k = 0; k < image.size(); ++k) image[k] = uint8_t(k / 256 + k * 7);
    reader.insertD64(image.data(), 35);
    const uint8_t program[] = {
        0xA9, 0xFF, 0x8D, 0x02, 0x1C,  // LDA #$FF, STA $1C02: VIA2 port B out
        0xA9, 0x04, 0x8D, 0x00, 0x1C,  // LDA #$04, STA $1C00: motor on
        0xA9, 0xEE, 0x8D, 0x0C, 0x1C,  // LDA #$EE, STA $1C0C: head on, reading
        0x50, 0xFE,                    // BVC *: byte ready
        0xB8,                          // CLV
        0xAD, 0x01, 0x1C,              // LDA $1C01
        0x4C, 0x0F, 0x03,              // JMP $030F
    };
    for (size_t k = 0; k < sizeof program; ++k) reader.cpu.memory[0x0300 + k] = program[k];
    reader.cpu.setRegisters(0, 0, 0, 0x24, 0xFF, 0x0300);
    C1541& other = *m->drive[1];
    const MemoryExpansionRecord areas[] = {{0, 0x2000, 0x800}, {1, 0x8000, 0x4000}};
    other.setMemoryExpansion(areas, 2);
    other.setParallelCable(1);
    for (int i = 0; i < 60; i++) m->runUntil(0);

    const std::string whole = folder + "/drives.c64";
    {
        StateWriter w(String(whole.c_str()));
        reader.saveState(w);
        other.saveState(w);
        if (w.close() != 1) return false;
    }
    return writeBytes(folder + "/drives_small.c64", smallRecordsOnly(readBytes(whole), 4096));
}

// A D64 with a pattern in every sector and the disk ID in its BAM, put on a
// drive's surface with the error codes planted on track 1, then extracted
// again: a plain image, one with its error block, and G64 images of a few
// half-tracks of the same surface, one with a speed map.
bool writeDiskSeeds(const std::string& root) {
    auto head = std::make_unique<DiskHead>();
    const int kind = 35 | D64ErrorBlock;
    std::vector<uint8_t> image(size_t(DiskHead::d64ImageSize(kind)));
    const size_t errors = size_t(DiskHead::d64SectorCount(35)) * 256;
    for (size_t k = 0; k < errors; ++k) image[k] = uint8_t(k / 256 + k * 7);
    image[91554] = 'V';
    image[91555] = 'R';
    const uint8_t planted[] = {1, 2, 3, 4, 5, 9, 11};
    for (size_t n = 0; n < errors / 256; ++n) image[errors + n] = n < sizeof planted ? planted[n] : 1;
    head->insertD64(image.data(), kind);
    head->extractD64(image.data(), kind);
    bool ok = writeBytes(root + "/d64/errors.d64", image);
    image.resize(errors);
    ok = writeBytes(root + "/d64/plain.d64", image) && ok;

    // Few entries keep the G64 seeds small: half-track 0 of the surface, then
    // half-track 2 as well with a speed map.
    G64Image g64;
    g64.halfTrackCount = 2;
    for (int h : {0, 2}) {
        g64.trackRecords[h] = std::make_unique<G64Track>();
        g64.trackRecords[h]->length = head->tracksLen[h];
        std::memcpy(g64.trackRecords[h]->data, head->trackData(h), head->tracksLen[h]);
    }
    ok = g64.save((root + "/g64/one_track.g64").c_str()) && ok;
    g64.halfTrackCount = 4;
    g64.speedMaps[2] = std::make_unique<uint8_t[]>(G64Image::speedMapSize);
    for (int k = 0; k < G64Image::speedMapSize; ++k) g64.speedMaps[2][k] = uint8_t(k);
    ok = g64.save((root + "/g64/speed_map.g64").c_str()) && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz-seeds <folder>\n");
        return 2;
    }
    const std::string root = argv[1];
    for (const char* sub : {"", "/state", "/config", "/romset", "/command_line", "/program", "/d64", "/g64", "/cardlist"})
        mkdir((root + sub).c_str(), 0755);
    bool ok = writeSnapshots(root + "/state");
    ok = writeDriveSeeds(root + "/state") && ok;

    Configuration cfg;
    cfg.programFolder = String((root + "/config/").c_str());
    cfg.load(String((root + "/config/none.cfg").c_str()));
    ok = cfg.save(String((root + "/config/default.cfg").c_str())) && ok;

    const std::string zeros8k(8192, '\0'), zeros4k(4096, '\0'), zeros16k(16384, '\x60');
    ok = writeText(root + "/romset/set.txt",
                   parts({"set\nTest set\n", zeros8k, zeros8k, zeros4k, zeros16k, "1800,0100\n8000,2000\n"})) && ok;
    ok = writeText(root + "/romset/short.txt", parts({"set\nShort\n", "x", "", zeros4k})) && ok;

    ok = writeText(root + "/command_line/file.txt", "game.d64,3\n-cfg\nother.cfg\n-fastload\n-autorun") && ok;
    ok = writeText(root + "/command_line/syntax.txt", "?\n-window\n-hardsid\n1\nTAPE.TAP") && ok;

    const std::string program = {'\x00', '\xC0', '\xA9', '\x01', '\x8D', '\x20', '\xD0', '\x4C', '\x02', '\xC0'};
    ok = writeText(root + "/program/border.prg", program) && ok;
    ok = writeDiskSeeds(root) && ok;
    ok = writeText(root + "/cardlist/cards.txt",
                   "Device0.Port=0x220\nDevice0.SIDVer=6581\nDevice1.Port=544\r\nDevice1.SIDVer=8580\r\n") && ok;
    if (!ok) std::fprintf(stderr, "fuzz-seeds: could not write every seed into %s\n", root.c_str());
    return ok ? 0 : 1;
}
