// Program files, PC64 files, T64 archives, D64 images and TAP headers come
// from anywhere. The first input byte picks the kind (0 PRG, 1 P00, 2 T64,
// 3 D64, 4 TAP), the rest is the file: its header and every entry are read
// as the browsers and the LOAD trap read them (the first few entries), each is injected into
// memory, and a trap-served LOAD by name and of "*" runs over the file.
#include <cstdint>
#include <memory>

#include "machine/c64.h"
#include "media/image_handler.h"
#include "media/tape/tap_file.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static C64* const machine = new C64;
    static ImageHandler* const images = new ImageHandler(*machine);
    if (size < 1) return 0;
    static const char* const names[] = {"in.prg", "in.p00", "in.t64", "in.d64", "in.tap"};
    const char* name = names[data[0] % 5];
    const String path(fuzz::writeFile(name, data + 1, size - 1).c_str());
    ImageHeader header;
    images->readImageHeader(path, &header);
    // A few entries each: the walks are the same for every index.
    const int entries = header.fileCount < 4 ? header.fileCount : 4;
    for (int i = -1; i <= entries; i++) {
        DirEntryRecord entry;
        images->readImageEntry(path, i, &entry);
        images->injectProgram(path, i, i & 1, 0x0801, i & 2);
    }
    std::vector<uint8_t> pulses;
    int version = 0;
    loadTapFile(path, &pulses, &version);
    // LOAD"*",8,1 and a nameless tape LOAD, served from the file.
    images->attachForFastLoad(path, 0, 8);
    images->attachForFastLoad(path, 0, 1);
    const uint8_t zeroPage[] = {1, 1, 1, 8, 0x00, 0x02};
    const uint8_t star = '*';
    machine->writeRam(0x0200, 1, &star);
    for (int device : {8, 1}) {
        uint8_t zp[6];
        std::copy(zeroPage, zeroPage + 6, zp);
        zp[3] = uint8_t(device);
        if (device == 1) zp[0] = 0;
        machine->writeRam(0xB7, 6, zp);
        CpuRegisters r;
        r.PC = 0xFFD5;
        r.X = 0x01;
        r.Y = 0x08;
        images->onTrap(&r);
    }
    fuzz::removeFile(name);
    return 0;
}
