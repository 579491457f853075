// Writes the fuzz targets' seed inputs, each made by the program's own code:
// a snapshot with every section that exists, two drives' parts, the
// configuration as the program saves it, a ROM set, command lines, a small
// program, D64 images through the drive's surface and G64 images taken
// from it, and CRT cartridges (the Expert one through its own write-back).
//   fuzz-seeds <folder>   (creates <folder>/<target>/...)
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drive/disk/disk_head.h"
#include "drive/disk/g64_image.h"
#include "foundation/state_file.h"
#include "menu/menu_handler.h"
#include "machine/c64.h"
#include "media/tape/c2n.h"
#include "media/tape/tap_file.h"
#include "media/tape/turbo_stream.h"
#include "media/image_handler.h"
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

// Tapes: a TAP the deck records from a write line with short pulses and
// long gaps, the same pulses as version 0; programs as the turbo-tape
// target takes them (kind byte, then the file); the deck's state section
// with a TAP half played and with a turbo stream.
bool writeTapeSeeds(const std::string& root) {
    const std::string tap = root + "/tap/recorded.tap";
    {
        C2N deck;
        deck.setMotor(1);
        deck.startRecording(std::fopen(tap.c_str(), "wb"));
        int64_t t = 100;
        for (int i = 0; i < 300; i++) {
            t += i % 50 == 49 ? 30000 : 200 + 8 * (i % 40);
            deck.recordEdge(8, int(t % 19656), int(1 + t / 19656));
            deck.recordEdge(0, int(t % 19656), int(1 + t / 19656));
        }
        if (!deck.stopRecording()) return false;
    }
    std::vector<uint8_t> bytes = readBytes(tap);
    if (bytes.size() < size_t(tapHeaderSize)) return false;
    bytes[tapVersionOffset] = 0;
    bool ok = writeBytes(root + "/tap/version0.tap", bytes);

    std::vector<uint8_t> prg = {0x00, 0x01, 0x08};
    for (int i = 0; i < 40; i++) prg.push_back(uint8_t(i * 13));
    ok = writeBytes(root + "/program_tape/prg", prg) && ok;
    std::vector<uint8_t> p00 = {0x01, 'C', '6', '4', 'F', 'i', 'l', 'e', 0, 'N', 'A', 'M', 'E'};
    p00.resize(1 + 26, 0);
    p00.insert(p00.end(), prg.begin() + 1, prg.end());
    ok = writeBytes(root + "/program_tape/p00", p00) && ok;
    std::vector<uint8_t> t64(1 + 96, 0);
    const uint8_t entry[12] = {1, 0x82, 0x01, 0x08, 0x29, 0x08, 0, 0, 96, 0, 0, 0};
    t64[0] = 2;
    std::memcpy(t64.data() + 1 + 64, entry, sizeof entry);
    t64.insert(t64.end(), prg.begin() + 3, prg.end());
    ok = writeBytes(root + "/program_tape/t64", t64) && ok;
    // Directory sector 18/1 with one file at 1/0; its sector after track 18.
    std::vector<uint8_t> d64(1 + 19 * 256 + 256, 0);
    d64[0] = 3;
    uint8_t* slot = d64.data() + 1 + 256;
    slot[2] = 0x82;
    slot[3] = 1;
    std::memset(slot + 5, 0xA0, 16);
    std::memcpy(slot + 5, "FILE", 4);
    uint8_t* sector = d64.data() + 1 + 19 * 256;
    sector[1] = 41;
    std::memcpy(sector + 2, prg.data() + 1, prg.size() - 1);
    ok = writeBytes(root + "/program_tape/d64", d64) && ok;

    C2N deck;
    deck.insertTap(bytes.data() + tapHeaderSize, int(bytes.size()) - tapHeaderSize, 1);
    deck.setMotor(1);
    for (int i = 0; i < 100; i++) deck.nextPulse();
    {
        StateWriter w(String((root + "/state/tape.c64").c_str()));
        deck.saveState(w);
        ok = w.close() == 1 && ok;
    }
    std::vector<uint8_t> block(size_t(turboHeaderSize), ' ');
    block.insert(block.end(), prg.begin() + 3, prg.end());
    deck.insertTurboProgram(block.data(), int(block.size()));
    for (int i = 0; i < 100; i++) deck.nextPulse();
    StateWriter w(String((root + "/state/turbo.c64").c_str()));
    deck.saveState(w);
    return w.close() == 1 && ok;
}

// The image handler's files: a blank disk it makes with one program in its
// directory, that program as PRG and P00, a T64 of two entries and a TAP
// header, each behind the byte that picks its kind; and a folder listing's
// entries.
bool writeImageSeeds(const std::string& root) {
    auto machine = std::make_unique<C64>();
    ImageHandler images(*machine);
    const std::string disk = root + "/image_entries/blank.d64";
    bool ok = images.createBlankD64(String(disk.c_str())) == 1;
    std::vector<uint8_t> d64 = readBytes(disk);
    std::remove(disk.c_str());
    const std::vector<uint8_t> program = {0x01, 0x08, 0x0B, 0x08, 0x0A, 0x00, 0x9E, '2', '0', '6', '1', 0, 0, 0, 0x60};
    if (d64.size() == 174848) {
        uint8_t* slot = &d64[size_t(d64SectorOffset(18, 1))];
        slot[2] = 0x82;
        slot[3] = 17;
        slot[4] = 0;
        std::memset(slot + 5, 0xA0, 16);
        std::memcpy(slot + 5, "SEED", 4);
        slot[30] = 1;
        uint8_t* data = &d64[size_t(d64SectorOffset(17, 0))];
        data[0] = 0;
        data[1] = uint8_t(program.size() + 1);
        std::memcpy(data + 2, program.data(), program.size());
    }
    auto withKind = [](uint8_t kind, std::vector<uint8_t> bytes) {
        bytes.insert(bytes.begin(), kind);
        return bytes;
    };
    ok = writeBytes(root + "/image_entries/disk.bin", withKind(3, d64)) && ok;
    ok = writeBytes(root + "/image_entries/program.bin", withKind(0, program)) && ok;
    std::vector<uint8_t> p00 = {'C', '6', '4', 'F', 'i', 'l', 'e', 0, 'S', 'E', 'E', 'D'};
    p00.resize(26, 0);
    p00.insert(p00.end(), program.begin(), program.end());
    ok = writeBytes(root + "/image_entries/pc64.bin", withKind(1, p00)) && ok;
    std::vector<uint8_t> t64(64 + 2 * 32, 0);
    std::memcpy(t64.data(), "C64S tape image file", 20);
    t64[34] = 2;
    t64[36] = 2;
    for (int i = 0; i < 2; i++) {
        uint8_t* e = &t64[size_t(64 + 32 * i)];
        e[0] = 1;
        e[2] = 0x01;
        e[3] = 0x08;
        e[4] = uint8_t(0x01 + program.size() - 2);
        e[5] = 0x08;
        e[8] = uint8_t(t64.size() + (program.size() - 2) * size_t(i));
        std::memcpy(e + 16, i ? "SECOND" : "FIRST", i ? 6 : 5);
    }
    for (int i = 0; i < 2; i++) t64.insert(t64.end(), program.begin() + 2, program.end());
    ok = writeBytes(root + "/image_entries/tape.bin", withKind(2, t64)) && ok;
    std::vector<uint8_t> tap = {'C', '6', '4', '-', 'T', 'A', 'P', 'E', '-', 'R', 'A', 'W', 1, 0, 0, 0, 8, 0, 0, 0,
                                0x30, 0x30, 0x42, 0, 0x10, 0x27, 0, 0x56};
    ok = writeBytes(root + "/image_entries/pulses.bin", withKind(4, tap)) && ok;
    const std::vector<uint8_t> listing = {0x01, 0x08, 7, 0, 4, 'G', 'A', 'M', 'E', 0xD2, 0x04, 16,
                                          'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P'};
    ok = writeBytes(root + "/folder_listing/two.bin", listing) && ok;
    return ok;
}

}  // namespace

// CRT files of three bank schemes; the Expert image's writable chip is
// filled by the cartridge's own write-back after a program wrote its RAM.
std::string crtFile(int type, int exrom, int game, const std::vector<std::array<int, 4>>& chips) {
    std::string f = "C64 CARTRIDGE   ";
    auto be = [&f](uint32_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; i--) f += char((v >> (8 * i)) & 0xFF);
    };
    be(64, 4);
    be(0x0100, 2);
    be(uint32_t(type), 2);
    f += char(exrom);
    f += char(game);
    f.resize(64, '\0');
    for (const auto& c : chips) {       // chip type, bank, load address, size
        f += "CHIP";
        be(uint32_t(16 + c[3]), 4);
        be(uint32_t(c[0]), 2);
        be(uint32_t(c[1]), 2);
        be(uint32_t(c[2]), 2);
        be(uint32_t(c[3]), 2);
        f += std::string(size_t(c[3]), char(0x40 + c[1]));
    }
    return f;
}

bool writeCrtSeeds(const std::string& folder) {
    bool ok = writeText(folder + "/normal8k.crt", crtFile(0, 0, 1, {{0, 0, 0x8000, 0x2000}}));
    ok = writeText(folder + "/action_replay.crt",
                   crtFile(1, 0, 1, {{0, 0, 0x8000, 0x2000}, {0, 1, 0x8000, 0x2000}, {0, 3, 0x8000, 0x2000}})) && ok;
    ok = writeText(folder + "/dela_ep64.crt", crtFile(24, 0, 1, {{0, 0, 0x8000, 0x2000}, {0, 1, 0x8000, 0x8000}})) && ok;
    std::string expert = crtFile(6, 1, 1, {{2, 0, 0x8000, 0x2000}, {1, 0, 0xF000, 0x0800}});
    auto m = std::make_unique<C64>();
    Cartridge::attachCrt(*m, reinterpret_cast<const uint8_t*>(expert.data()), expert.size());
    Cartridge::setEnabled(*m, 1);
    Cartridge::setMode(*m, 2);
    const uint8_t program[] = {0x4C, 0x00, 0x80};
    m->pokeMemory(0x8000, sizeof program, program, 7);
    Cartridge::writeBackCrt(*m, reinterpret_cast<uint8_t*>(expert.data()), expert.size());
    return writeText(folder + "/expert.crt", expert) && ok;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz-seeds <folder>\n");
        return 2;
    }
    const std::string root = argv[1];
    for (const char* sub : {"", "/state", "/config", "/romset", "/command_line", "/program", "/d64", "/g64", "/crt",
                            "/tap", "/program_tape", "/image_entries", "/folder_listing", "/cardlist"})
        mkdir((root + sub).c_str(), 0755);
    bool ok = writeSnapshots(root + "/state");
    {
        String names[16];
        names[1] = String("tape.tap");
        names[8] = String("disk.d64");
        int32_t romSet = 1, systemMode = 2, reuSize = 8;
        StateWriter w(String((root + "/state/menu.c64").c_str()));
        saveMenuSection(w, {names, romSet, systemMode, reuSize});
        ok = w.close() && ok;
    }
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
    ok = writeCrtSeeds(root + "/crt") && ok;
    ok = writeTapeSeeds(root) && ok;
    ok = writeImageSeeds(root) && ok;
    ok = writeText(root + "/cardlist/cards.txt",
                   "Device0.Port=0x220\nDevice0.SIDVer=6581\nDevice1.Port=544\r\nDevice1.SIDVer=8580\r\n") && ok;
    if (!ok) std::fprintf(stderr, "fuzz-seeds: could not write every seed into %s\n", root.c_str());
    return ok ? 0 : 1;
}
