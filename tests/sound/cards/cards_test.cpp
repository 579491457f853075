// The card library loaded with dlopen by its plain name: found on the
// loader's path, never in the current folder; an entry point it lacks is
// not called; without the library there are no cards. The fake libraries
// are built beside this test (LD_LIBRARY_PATH points there).
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/sound.h"
#include "sound/hardsid_card.h"
#include "sound/sid/sid.h"

namespace {

std::string& logOf(const CardLibrary& lib) {
    using Log = std::string* (*)();
    return *reinterpret_cast<Log>(dlsym(lib.handle, "FakeCardLog"))();
}

TEST(CardLibrary, LoadedByPlainNameWithItsEntryPoints) {
    CardLibrary lib = loadCardLibrary("libhardsid.so");
    ASSERT_TRUE(lib.handle) << dlerror();
    EXPECT_TRUE(lib.cardCount && lib.muteLine && lib.write && lib.initMapper);
    EXPECT_FALSE(lib.read);  // the fake has no ReadFromHardSID
    std::string& log = logOf(lib);
    log.clear();
    {
        HardSidCard card(lib);
        EXPECT_EQ(card.getCardCount(), 3);
        card.write(2, 24, 15);
        EXPECT_STREQ(card.cardName(0).c_str(), "HardSID # at $0");
    }
    // Unmuted when bound; at the end the volume to 0 on card 0 and muted.
    // (InitHardSID_Mapper is looked up, never called.)
    EXPECT_EQ(log, "mute 0\nwrite 2 24 15\nwrite 0 24 0\nmute 1\n");
}

TEST(CardLibrary, AMissingEntryPointIsNotCalled) {
    CardLibrary lib = loadCardLibrary("libhardsid_nowrite.so");
    ASSERT_TRUE(lib.handle);
    EXPECT_FALSE(lib.write);
    SidWriteLogEntry entries[SidWriteLog::logSize] = {};
    SidWriteLog sidLog;
    sidLog.entries = entries;
    sidLog.size = SidWriteLog::logSize;
    entries[0] = {50000, 4, 17};
    sidLog.writeIndex = 1;
    HardSidCard card(lib);
    card.setWriteLog(&sidLog);
    card.write(0, 1, 2);
    EXPECT_EQ(card.replayWrites(0), 200);
}

TEST(CardLibrary, MissingLibraryGivesNoCards) {
    CardLibrary lib = loadCardLibrary("libhardsid_not_installed.so");
    EXPECT_FALSE(lib.handle);
    HardSidCard card(lib);
    EXPECT_EQ(card.getCardCount(), 0);
    EXPECT_EQ(card.replayWrites(0), 200);
}

// A library in the current folder only is not loaded by its plain name.
TEST(CardLibrary, NeverFromTheCurrentFolder) {
    const std::string built = std::string(FAKE_CARD_FOLDER) + "/libhardsid.so";
    const std::string folder = ::testing::TempDir() + "/cwd_cards";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(built, folder + "/libhardsid_cwd_only.so",
                               std::filesystem::copy_options::overwrite_existing);
    char old[4096];
    ASSERT_TRUE(getcwd(old, sizeof old));
    ASSERT_EQ(chdir(folder.c_str()), 0);
    CardLibrary lib = loadCardLibrary("libhardsid_cwd_only.so");
    ASSERT_EQ(chdir(old), 0);
    EXPECT_FALSE(lib.handle);
    if (lib.handle) lib.unload(lib.handle);
}

}  // namespace
