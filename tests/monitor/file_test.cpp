// The file commands in a folder of their own: S and SP sizes and contents,
// L and LP with short and long files, the printer redirect, DIR and CD.
#include <unistd.h>

#include <filesystem>

#include "tests/monitor/monitor_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace montest;

// Each test runs inside a temporary folder, so the bare file names typed into the monitor resolve
// there and the results can be read back through folder. SetUp notes the old working directory
// before it changes it, and TearDown returns there before the folder member is destroyed. Since
// the working directory belongs to the whole process, a test that uses CD is undone in the same
// way. Commands and their replies share the screen from row 3 on, so the row numbers also prove
// which commands printed nothing.
struct FileTest : MonitorTest {
    TempFolder folder;
    std::string before;
    void SetUp() override {
        before = std::filesystem::current_path().string();
        ASSERT_EQ(chdir(folder.path.c_str()), 0);
    }
    void TearDown() override { (void)!chdir(before.c_str()); }
};

TEST_F(FileTest, SaveWritesTheRangeUpToTheTopOfMemory) {
    std::vector<uint8_t> block(0xF000);
    // As 7 is odd, any 256 neighbouring bytes all differ, so a block shifted by a few bytes would
    // not compare equal.
    for (size_t i = 0; i < block.size(); i++) block[i] = uint8_t(i * 7);
    poke(0x1000, block);
    // The end address is exclusive, so 10000 is needed to include $FFFF: $10000 - $1000 = 61440
    // bytes.
    run({"BANK 0", "S \"all\" 1000 10000", "SP prog 1000 1004", "S none 1000 1000"});
    std::vector<uint8_t> all = fileBytes(folder / "all");
    ASSERT_EQ(all.size(), 61440u);
    EXPECT_EQ(all, block);
    // SP puts the start address $1000 in front, low byte first, followed by the four bytes of the
    // range.
    EXPECT_EQ(fileBytes(folder / "prog"), (std::vector<uint8_t>{0x00, 0x10, block[0], block[1], block[2], block[3]}));
    EXPECT_FALSE(std::filesystem::exists(folder / "none"));
    EXPECT_EQ(row(5), " OK");
    EXPECT_EQ(row(7), " OK");
    EXPECT_EQ(row(9), "") << "an empty range prints nothing";
}

TEST_F(FileTest, LoadStoresOnlyWhatTheFileHas) {
    writeFileBytes(folder / "five", {1, 2, 3, 4, 5});
    poke(0x2000, std::vector<uint8_t>(8, 0xEE));
    // The first range has room for 256 bytes but the file ends after five, so the sixth keeps $EE.
    // The second has no end address and runs across a page boundary to $2102.
    run({"L five 2000 2100", "L five 20FE"});
    EXPECT_EQ(ram(0x2000, 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 0xEE}));
    EXPECT_EQ(ram(0x20FE, 5), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(row(4), " OK");
}

TEST_F(FileTest, LoadAtTheTopStopsAtFFFF) {
    writeFileBytes(folder / "five", {1, 2, 3, 4, 5});
    // After $FFFE and $FFFF three bytes are left over. Wrapped, they would go to $0000, $0001 and
    // $0002, so the fifth would overwrite this marker.
    poke(0x0002, {0x99});
    run({"BANK 0", "L five FFFE"});
    EXPECT_EQ(ram(0xFFFE, 2), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(ram(0x0002, 1)[0], 0x99) << "nothing wraps into zero page";
}

TEST_F(FileTest, LoadProgramTakesItsAddressOrTheGivenOne) {
    writeFileBytes(folder / "p", {0x00, 0x30, 0xA9, 0x01, 0x60});
    writeFileBytes(folder / "one", {0x00});
    poke(0x4000, std::vector<uint8_t>(4, 0xEE));
    // The end $4002 cuts the three-byte program to two. The last two commands aim at $4003, whose
    // $EE shows that neither stored anything.
    run({"LP p", "LP p 4000 4002", "LP missing 4003", "LP one 4003"});
    EXPECT_EQ(ram(0x3000, 3), (std::vector<uint8_t>{0xA9, 0x01, 0x60}));
    EXPECT_EQ(ram(0x4000, 4), (std::vector<uint8_t>{0xA9, 0x01, 0xEE, 0xEE}));
    EXPECT_EQ(row(4), " OK");
    EXPECT_EQ(row(6), " OK");
    // The missing file on row 7 gets no reply either, or this command would stand lower.
    EXPECT_EQ(row(8), "LP one 4003");
    EXPECT_EQ(row(9), "") << "a file without its address loads nothing and says nothing";
}

TEST_F(FileTest, PrinterRedirectTakesTheNextListingOnly) {
    links.printerNames[4] = "Printer4.txt";
    // The old line must survive, since the listing is appended to the file.
    writeFileBytes(folder / "Printer4.txt", {'o', 'l', 'd', '\n'});
    poke(0x1000, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    run({"P 4", "M 1000 1010", "M 1000"});
    std::vector<uint8_t> file = fileBytes(folder / "Printer4.txt");
    EXPECT_EQ(std::string(file.begin(), file.end()),
              "old\n:1000 01 02 03 04 05 06 07 08\n:1008 09 0a 0b 0c 0d 0e 0f 10\n");
    EXPECT_EQ(row(5), "M 1000") << "nothing shown by the redirected listing";
    EXPECT_EQ(row(6).substr(0, 5), ":1000");
}

TEST_F(FileTest, PrinterRedirectOfADisassembly) {
    links.printerNames[5] = "p5.txt";
    poke(0x1000, {0x20, 0xD2, 0xFF});
    run({"P 5", "D 1000"});
    std::vector<uint8_t> file = fileBytes(folder / "p5.txt");
    EXPECT_EQ(std::string(file.begin(), file.end()), ",1000 20 d2 ff JSR $ffd2\n");
}

TEST_F(FileTest, OnlyPrintersAreRedirectTargets) {
    links.printerNames[4] = "";
    // Neither P command prints a reply or sets a device: 8 is no printer, and printer 4 has an
    // empty file name. The listing therefore reaches the screen on row 6.
    run({"P 8", "P 4", "M 1000"});
    EXPECT_EQ(monitor->printerDevice, 0);
    EXPECT_EQ(row(6).substr(0, 5), ":1000");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));
}

TEST_F(FileTest, DirAndCd) {
    std::filesystem::create_directory(folder / "sub");
    writeFileBytes(folder / "sub/x.prg", {1});
    run({"DIR", "CD sub", "DIR", "CD nowhere"});
    bool sawSub = false;
    for (int r = 4; r < 24; r++)
        if (row(r) == "(DIR) SUB") sawSub = true;
    EXPECT_TRUE(sawSub);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(folder / "sub"));
    bool sawFile = false, sawOk = false, sawError = false;
    // The rows are searched, not addressed, because the number and order of directory entries
    // vary.
    for (int r = 4; r <= 24; r++) {
        sawFile |= row(r) == "X.PRG";
        sawOk |= row(r) == "OK";
        sawError |= row(r) == "ERROR";
    }
    EXPECT_TRUE(sawFile);
    EXPECT_TRUE(sawOk);
    EXPECT_TRUE(sawError);
}

TEST_F(FileTest, CdWithoutAFolderShowsTheCurrentOne) {
    run({"CD"});
    // A path of 40 characters or more fills row 4 and goes on in row 5; at most 80 characters are
    // compared, in upper case as the screen shows them.
    std::string shown = row(4) + (row(4).size() == 40 ? row(5) : "");
    std::string path = std::filesystem::current_path().string();
    for (char& c : path) c = char(std::toupper(uint8_t(c)));
    EXPECT_EQ(shown.substr(0, std::min<size_t>(path.size(), 80)), path.substr(0, 80));
}

}  // namespace
