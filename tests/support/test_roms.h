// GoogleTest helpers for tests that need the stock ROMs or public test programs:
// without them the test is skipped with a clear message, unless
// VRN_REQUIRE_ROMS=1 (as in CI), where their absence fails the test.
#pragma once
#include <gtest/gtest.h>

#include "tests/support/rom_files.h"

#define VRN_REQUIRE_ROMS()                                                                   \
    do {                                                                                     \
        if (!vrntest::haveRoms()) {                                                          \
            if (vrntest::romsRequired())                                                     \
                FAIL() << "C64 ROMs missing in " << vrntest::romFolder();                   \
            GTEST_SKIP() << "C64 ROMs not found in " << vrntest::romFolder()                \
                         << " (set VRN_ROMS to their folder)";                               \
        }                                                                                    \
    } while (0)

// Reads a file below testDataFolder() into `bytes`, or skips/fails like above.
#define VRN_REQUIRE_TESTDATA(relpath, bytes)                                                 \
    do {                                                                                     \
        if (!vrntest::readFile(vrntest::testDataFolder() + "/" + (relpath), (bytes))) {      \
            if (vrntest::romsRequired())                                                     \
                FAIL() << "test data missing: " << vrntest::testDataFolder() << "/" << (relpath); \
            GTEST_SKIP() << "test data not found: " << vrntest::testDataFolder() << "/"     \
                         << (relpath);                                                       \
        }                                                                                    \
    } while (0)

// The ROMs, and the program `name` (.prg) that a test folder assembles at
// build time (the cmake function vrn_program_tests) into `folder`: without
// 64tass the programs were not built and the test is skipped.
#define VRN_REQUIRE_PROGRAM(folder, name)                                                    \
    do {                                                                                     \
        VRN_REQUIRE_ROMS();                                                                  \
        std::vector<uint8_t> program_;                                                       \
        if (!vrntest::readFile(std::string(folder) + "/" + (name) + ".prg", program_))       \
            GTEST_SKIP() << "64tass was not found: the programs were not built";             \
    } while (0)
