// ROM sets are copied from anywhere. The input holds ROM.CFG and the files of
// one set (kernal.rom, basic.rom, char.rom, c1541.rom, c1541.ram), cut at
// "\n==\n"; the set list is read and every set it names inside the work
// folder is loaded into a machine and its drive, as the program does.
#include <cstdint>
#include <memory>
#include <vector>

#include "machine/c64.h"
#include "shell/configuration.h"
#include "shell/globals.h"
#include "shell/rom_set.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const names[] = {"ROM.CFG", "set/kernal.rom", "set/basic.rom", "set/char.rom",
                                        "set/c1541.rom", "set/c1541.ram"};
    static const bool madeSet = [] { return mkdir((fuzz::workFolder() + "set").c_str(), 0700) == 0; }();
    (void)madeSet;
    std::vector<std::string> parts = fuzz::splitParts(data, size, 6);
    for (int k = 0; k < 6; k++) {
        if (parts[k].empty() && k > 0) fuzz::removeFile(names[k]);
        else fuzz::writeFile(names[k], reinterpret_cast<const uint8_t*>(parts[k].data()), parts[k].size());
    }

    C64& machine = fuzz::clearedMachine<C64>();
    gC64 = &machine;
    auto cfg = std::make_unique<Configuration>();
    cfg->programFolder = String(fuzz::workFolder().c_str());
    cfg->readRomSetList();
    for (int i = 0; i < cfg->romSets.count() && i < 8; i++) {
        const String& folder = cfg->romSets.at(i)->folder;
        // Only sets inside the work folder: the parser is what is tried, not
        // the host's other files.
        if (folder.length() && folder[0] == '/' && !(folder == cfg->programFolder)) continue;
        cfg->ROMPATH = folder;
        cfg->loadRomSet();
    }
    parseDriveRamAreas(parts[5].c_str());
    machine.hardReset();
    machine.runUntil(0);
    gC64 = nullptr;
    return 0;
}
