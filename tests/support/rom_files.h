// Where tests, benchmarks and test tools find the stock C64 ROMs and the public
// test programs: $VRN_ROMS (ROMs) or ../shared/roms and ../shared/testdata next
// to the repository. Nothing here is ever committed to the project.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vrntest {

// Folder holding kernal.rom, basic.rom, char.rom and c1541.rom.
std::string romFolder();
// Folder holding the public test programs (cpu/, lorenz-2.15/).
std::string testDataFolder();

// Reads a whole file; false when it cannot be opened.
bool readFile(const std::string& path, std::vector<uint8_t>& out);
// Reads one ROM by file name from romFolder(); false when missing or empty.
bool readRom(const std::string& name, std::vector<uint8_t>& out);
// True when all four stock ROMs are present.
bool haveRoms();
// True when the environment says missing ROMs or test data are a failure.
bool romsRequired();

}  // namespace vrntest
