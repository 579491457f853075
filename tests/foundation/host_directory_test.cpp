/*
 * Checks folder listings, the current folder and the drive list against the real file system and
 * environment. The fixture builds a small tree before each of its tests, and listing() drains one
 * handle into marked names for comparison. Tests that change the working directory or HOME save it
 * first and restore it at the end, because both belong to the whole process.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/host_directory.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// "name" for files, "name/" for folders, in listing order.
std::vector<std::string> listing(const std::string& folder) {
    std::vector<std::string> names;
    HostDirectory* dir = openHostDirectory(folder.c_str());
    // A folder that cannot be opened gives the same empty list as one without matches, so the
    // missing folder's null handle is checked separately below.
    if (!dir) return names;
    while (HostDirectoryEntry* e = readHostDirectory(dir))
        names.push_back(std::string(e->name) + (e->isDirectory ? "/" : ""));
    EXPECT_EQ(readHostDirectory(dir), nullptr);  // and stays at the end
    closeHostDirectory(dir);
    return names;
}

class HostDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(folder / "sub");
        writeFileBytes(folder / "a.prg", {1});
        writeFileBytes(folder / "noext", {1});
        writeFileBytes(folder / "sub/inner.d64", {1});
        // The relative target is resolved from the folder holding the link, so "link" leads to
        // "sub" and must be listed as a folder.
        fs::create_directory_symlink("sub", folder / "link");
    }
    TempFolder folder;
};

TEST_F(HostDirectoryTest, PatternsListTheirEntries) {
    const std::string root = folder.path;
    const struct {
        std::string text;
        std::vector<std::string> names;
    } cases[] = {
        {root + "/", {"./", "../", "a.prg", "link/", "noext", "sub/"}},
        {root + "/sub/", {"./", "../", "inner.d64"}},
        // Without the closing "/" the last component starts the names listed
        // in the parent folder.
        {root + "/su", {"sub/"}},
        {root + "/no", {"noext"}},
        {root + "/zzz", {}},
        {root + "/missing/", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(listing(c.text), c.names) << c.text;
    EXPECT_EQ(openHostDirectory((root + "/missing/").c_str()), nullptr);
    closeHostDirectory(nullptr);
}

TEST_F(HostDirectoryTest, CurrentFolderAndEmptyText) {
    std::string saved(4096, '\0');
    ASSERT_TRUE(getcwd(saved.data(), saved.size()));
    ASSERT_NE(setHostCurrentDirectory((folder / "sub").c_str()), 0);
    EXPECT_EQ(listing(""), (std::vector<std::string>{"./", "../", "inner.d64"}));

    const std::string expected = fs::canonical(folder / "sub").string();
    // Success returns the length without the closing zero; a buffer too small returns the size
    // needed including it and gets an empty string. A 20-character path thus gives 20 with 21
    // bytes, but 21 with 4.
    std::vector<char> buffer(expected.size() + 1, 'x');
    EXPECT_EQ(getHostCurrentDirectory(int(buffer.size()), buffer.data()), int(expected.size()));
    EXPECT_EQ(std::string(buffer.data()), expected);
    std::vector<char> small(4, 'x');
    EXPECT_EQ(getHostCurrentDirectory(4, small.data()), int(expected.size() + 1));
    EXPECT_EQ(small[0], 0);

    EXPECT_EQ(setHostCurrentDirectory((folder / "missing").c_str()), 0);
    ASSERT_NE(setHostCurrentDirectory(saved.c_str()), 0);
}

// Paths are not held in fixed buffers: a folder far deeper than 256
// characters lists like any other, and two listings may overlap.
TEST_F(HostDirectoryTest, LongPathsAndOverlappingListings) {
    std::string deep = folder.path;
    // Each level adds 51 characters, 612 in all, while each single name stays within the usual
    // limit of 255.
    for (int level = 0; level < 12; level++) deep += "/" + std::string(50, char('a' + level));
    fs::create_directories(deep);
    writeFileBytes(deep + "/game.t64", {1});
    ASSERT_GT(deep.size(), 600u);
    EXPECT_EQ(listing(deep + "/"), (std::vector<std::string>{"./", "../", "game.t64"}));

    HostDirectory* outer = openHostDirectory((folder.path + "/").c_str());
    HostDirectory* inner = openHostDirectory((folder / "sub/").c_str());
    ASSERT_TRUE(outer && inner);
    EXPECT_STREQ(readHostDirectory(outer)->name, ".");
    EXPECT_STREQ(readHostDirectory(inner)->name, ".");
    EXPECT_STREQ(readHostDirectory(outer)->name, "..");
    // Closing one listing halfway must not disturb the other: outer goes on with its own third
    // entry.
    closeHostDirectory(inner);
    EXPECT_STREQ(readHostDirectory(outer)->name, "a.prg");
    closeHostDirectory(outer);
}

TEST(HostDrives, RootAndHomeEachEndingInSlash) {
    const char* savedHome = std::getenv("HOME");
    // The text is copied because setenv may invalidate getenv's pointer. The pointer is later only
    // tested for null, to tell an unset HOME from an empty one.
    const std::string saved = savedHome ? savedHome : "";
    // A home without a closing slash gains one, and a home of "/" merges with the root entry.
    const struct {
        const char* home;
        std::string list;
    } cases[] = {
        {"/home/player", std::string("/\0/home/player/\0\0", 18)},
        {"/home/player/", std::string("/\0/home/player/\0\0", 18)},
        {"/", std::string("/\0\0", 3)},
    };
    for (const auto& c : cases) {
        setenv("HOME", c.home, 1);
        const char* drives = listHostDrives();
        // Zeros separate the entries, so the length is given; a plain C string would end after the
        // first "/".
        EXPECT_EQ(std::string(drives, c.list.size()), c.list) << c.home;
    }
    if (savedHome)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
}

}  // namespace
