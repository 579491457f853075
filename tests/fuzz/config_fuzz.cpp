// C64.CFG is edited by hand and copied between machines. The input is read
// as the configuration, its values are handed to the parts that use them
// (the SID's model and filter, the palette, the key map) and it is written
// back and read again, as at shut-down and the next start.
#include <cstdint>
#include <memory>
#include <vector>

#include "shell/configuration.h"
#include "shell/key_map.h"
#include "sound/sid/sid.h"
#include "tests/fuzz/fuzz_input.h"
#include "video/palettes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writeFile("C64.CFG", data, size);
    auto cfg = std::make_unique<Configuration>();
    cfg->programFolder = String(fuzz::workFolder().c_str());
    cfg->load(String(path.c_str()));

    // Building the chip's tables takes long; one chip, reset for every input.
    static SID* const sid = new SID;
    sid->reset();
    sid->setModel(cfg->SIDVERSION);
    sid->setFilterParameters(cfg->SIDPARFGAIN, cfg->SIDPARFBASE, cfg->SIDPARDGAIN, cfg->SIDPARDBASE);
    sid->setFilterEnabled(cfg->SIDFILTERENABLE);
    const uint8_t voice[] = {0x00, 0x40, 0x00, 0x08, 0x21, 0x11, 0xF0};
    for (int i = 0; i < 7; i++) sid->writeRegister(i, voice[i]);
    sid->writeRegister(23, 0xF1);
    sid->writeRegister(24, 0x1F);
    sid->clock(20000);
    std::vector<int16_t> samples(size_t(sid->getTakeLimit()) + 16);
    sid->takeSamples(samples.data());

    buildPalPalette();
    for (unsigned code = 0; code < 512; code++) mapKeyEvent(code);

    const std::string saved = fuzz::workFolder() + "saved.cfg";
    if (cfg->save(String(saved.c_str()))) {
        auto again = std::make_unique<Configuration>();
        again->programFolder = cfg->programFolder;
        again->load(String(saved.c_str()));
    }
    ConfigTables::resetToDefaults();
    return 0;
}
