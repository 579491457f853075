// The file browsers on real folders made by each test: the order and
// filtering of a folder's rows, titles, the parent folder, the letter keys,
// the Ctrl jump, lazy header reads and the list caches, blank disks, the
// tape, cartridge and state rows; the directory pages of a D64 and a T64;
// disk swapping.
#include <sys/stat.h>
#include <unistd.h>

#include "drive/disk/g64_image.h"
#include "tests/menu/menu_fixture.h"

namespace {

using namespace menu_test;

// The menu's folder strings end in a slash, so tests both set and compare them in this form.
std::string folderOf(const TempFolder& t) { return t.path + "/"; }
// The default bytes make a tiny PRG: the load address $0801, low byte first, then a single byte of
// program. Tests that depend on the content pass their own bytes.
void touch(const std::string& path, const std::vector<uint8_t>& bytes = {0x01, 0x08, 0x60}) {
    writeFileBytes(path, bytes);
}

// The names of the menu's current list, with "(Dir) " and "(Volume) " as shown.
std::vector<std::string> listed(MenuHandler& m) {
    std::vector<std::string> out;
    for (int i = 0; i < m.folderList.count(); i++) {
        const FolderEntry* e = m.folderList.at(i);
        // Kind 0 is a volume and kind 1 a folder; a row of another kind, such as a file, keeps its
        // bare name.
        out.push_back(std::string(e->kind == 0 ? "(Volume) " : e->kind == 1 ? "(Dir) " : "") + e->name.c_str());
    }
    return out;
}

TEST(Browsers, FolderRowsAreFoldersFilesVolumesThenDotEachSortedWithoutCase) {
    TempFolder t;
    mkdir((t / "zeta").c_str(), 0755);
    mkdir((t / "Alpha").c_str(), 0755);
    // Plain byte order would put ABD.PRG before abc.prg, because capitals come first; without
    // case, c before d decides. notes.txt and README must be filtered out, while game.D64 and
    // tape.Tap check that an extension counts in either case.
    for (const char* name : {"ABD.PRG", "abc.prg", "game.D64", "notes.txt", "tape.Tap", "x.crt", "snap.c64", "README"})
        touch(t / name);
    MenuRig r;
    r.menu->readFolder(String(folderOf(t).c_str()));
    std::vector<std::string> rows = listed(*r.menu);
    std::vector<std::string> expected = {"(Dir) ..", "(Dir) Alpha", "(Dir) zeta", "abc.prg", "ABD.PRG",
                                         "game.D64", "snap.c64", "tape.Tap", "x.crt", "(Volume) /"};
    // The list so far has 10 rows and "." makes 11, so 12 rows mean that one more volume stands
    // just before ".". Its name depends on the machine running the test, so it is copied from the
    // result and not checked.
    if (rows.size() == expected.size() + 2) expected.push_back(rows[rows.size() - 2]);  // the home folder
    expected.push_back("(Dir) .");
    EXPECT_EQ(rows, expected);
    // A folder that cannot be listed gives the volumes only, without ".".
    r.menu->readFolder(String((t / "missing/").c_str()));
    rows = listed(*r.menu);
    // Stops here on an empty list, since rows[0] and rows.back() below need at least one row.
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "(Volume) /");
    EXPECT_NE(rows.back(), "(Dir) .");
}

TEST(Browsers, TitlesPathAndRowsOnScreen) {
    TempFolder t;
    touch(t / "one.prg");
    MenuRig r;
    // The cases go up to device 11, which is the fourth drive when counting from 8.
    r.rig.machine->setDriveCount(4);
    // All three fields get the same folder, so the row checks in the loop hold for whichever field
    // a page reads.
    r.menu->programFolder = r.menu->cartridgeFolder = r.menu->stateFolder = String(folderOf(t).c_str());
    // Pointers to member functions let one loop run pages of different kinds. The device is set
    // before each page opens; the tape case starts with 8 on purpose, to see the browser change it
    // to 1.
    const struct { int (MenuHandler::*page)(); int device; const char* title; } cases[] = {
        {&MenuHandler::runDriveBrowser, 8, "1541 Device 8"}, {&MenuHandler::runDriveBrowser, 9, "1541 Device 9"},
        {&MenuHandler::runDriveBrowser, 10, "1541 Device 10"}, {&MenuHandler::runDriveBrowser, 11, "1541 Device 11"},
        {&MenuHandler::runTapeBrowser, 8, "Tape Device 1"}, {&MenuHandler::runCartridgeBrowser, 8, "Insert Cartridge"},
        {&MenuHandler::runLoadStateBrowser, 8, "Load State"}};
    for (const auto& c : cases) {
        r.menu->currentDevice = c.device;
        std::vector<std::string> rows;
        // The script keeps a copy of the screen while the page is still open, then leaves it. Esc
        // gives 0, where the tests that carry out an action on a row expect 1.
        EXPECT_EQ(r.run(c.page, {r.keep(rows), key(K::Esc)}), 0);
        const std::string title = c.title;
        // Half of the free columns go to the left, rounded down: "1541 Device 8" has 13
        // characters, so (40 - 13) / 2 gives 13 spaces.
        EXPECT_EQ(rows[0], std::string((40 - title.size()) / 2, ' ') + title);
        // The label takes 8 of the 40 columns, so at most 32 characters of the path can be shown.
        EXPECT_EQ(rows[2], "   Path:" + folderOf(t).substr(0, 32));
        EXPECT_EQ(rows[4], "   (Dir) ..");
        EXPECT_EQ(rows[5], "   one.prg");
        EXPECT_EQ(rows[21], "   Title:");
        if (c.page == &MenuHandler::runTapeBrowser) EXPECT_EQ(r.menu->currentDevice, 1) << "set by the browser";
    }
}

TEST(Browsers, LongNamesStayOnTheirRow) {
    TempFolder t;
    // The name is 204 characters long. After the indent of 3 a row has room for 37, so a name
    // written without a limit would run over the rows below.
    const std::string longName = std::string(200, 'L') + ".prg";
    touch(t / longName);
    touch(t / "short.prg");
    MenuRig r;
    r.menu->programFolder = String(folderOf(t).c_str());
    std::vector<std::string> rows;
    // Both start with the value the test does not want, so the checks fail if the look step never
    // runs.
    int reversedEnd = 0, reversedBelow = 1;
    r.run(&MenuHandler::runDriveBrowser, {key(K::Down), r.keep(rows), look([&] {
                                              // Column 39 of row 5 is the last cell of the
                                              // selected row, and column 0 of row 6 is the cell
                                              // right after it in screen memory. The selection bar
                                              // has to reach the first and stop before the second.
                                              reversedEnd = reversed(r.screen(), 39, 5);
                                              reversedBelow = reversed(r.screen(), 0, 6);
                                          }),
                                          key(K::Esc)});
    EXPECT_EQ(rows[5], "   " + std::string(37, 'L'));
    EXPECT_EQ(rows[6], "   short.prg") << "the row below is untouched";
    EXPECT_TRUE(reversedEnd);
    EXPECT_FALSE(reversedBelow);
}

TEST(Browsers, LeftGoesToTheParentAndSelectsTheFolderLeft) {
    TempFolder t;
    // "aaa" sorts ahead of "sub", so finding "sub" selected cannot come from simply taking the
    // first real folder.
    mkdir((t / "aaa").c_str(), 0755);
    mkdir((t / "sub").c_str(), 0755);
    MenuRig r;
    r.menu->programFolder = String((t / "sub/").c_str());
    std::vector<std::string> rows;
    r.run(&MenuHandler::runDriveBrowser, {key(K::Left), r.keep(rows), key(K::Esc)});
    EXPECT_EQ(std::string(r.menu->programFolder.c_str()), folderOf(t));
    ASSERT_LT(r.menu->selectedRow, 40);
    // Both arrays are indexed by the device number itself, and deviceSelected holds a position in
    // that device's list.
    EXPECT_EQ(std::string(r.menu->deviceFolderLists[8].at(r.menu->deviceSelected[8])->name.c_str()), "sub");
    // ".." does the same in the drive browser.
    r.menu->programFolder = String((t / "sub/").c_str());
    // Home goes to the first row, which is "..", so Enter opens the parent whatever row the page
    // starts on.
    r.run(&MenuHandler::runDriveBrowser, {key(K::Home), key(K::Enter), key(K::Esc)});
    EXPECT_EQ(std::string(r.menu->deviceFolderLists[8].at(r.menu->deviceSelected[8])->name.c_str()), "sub");
}

TEST(Browsers, TheParentRuleWorksOnSlashRoots) {
    // The last part of the path is dropped and the slash before it stays, so "/usr/share/" becomes
    // "/usr/". The root has no parent and must stay as it is.
    const struct { const char *from, *to; } cases[] = {{"/home/", "/"}, {"/", "/"}, {"/usr/share/", "/usr/"}};
    for (const auto& c : cases) {
        // A new rig for each case keeps the lists and positions of the case before out of it.
        MenuRig r;
        r.menu->programFolder = String(c.from);
        r.run(&MenuHandler::runDriveBrowser, {key(K::Left), key(K::Esc)});
        EXPECT_EQ(std::string(r.menu->programFolder.c_str()), c.to) << c.from;
    }
}

TEST(Browsers, HintsMarkTheirLetterKeysInColour15) {
    TempFolder t;
    MenuRig r;
    r.rig.images.createBlankD64(String((t / "disk.d64").c_str()));
    r.menu->programFolder = String(folderOf(t).c_str());
    std::vector<std::string> rows;
    // Only a placeholder: the look step replaces it while the browser is still open, because the
    // colours are checked after the page has closed.
    TextScreen s(nullptr);
    r.run(&MenuHandler::runDriveBrowser, {key(K::Down), r.keep(rows), look([&] { s = r.screen(); }), key(K::Esc)});
    EXPECT_EQ(rows[23], "F1=Examine          F2=Boot (Fast)");
    EXPECT_EQ(rows[24], "F3=Boot (Normal)    F4=Select Disk");
    // Column 3 is the first letter after "F1=" or "F3=", and column 23 the first after "F2=" or
    // "F4=", which start at column 20. Columns 2 and 4 are its neighbours and show that the mark
    // covers one cell.
    const struct { int column, row, colour; } cells[] = {
        {3, 23, 15}, {2, 23, 14}, {4, 23, 14}, {23, 23, 15}, {3, 24, 15}, {23, 24, 15}};
    // The colours lie row by row with 40 cells each, so column 3 of row 23 is cell 23 * 40 + 3 =
    // 923.
    for (const auto& c : cells) EXPECT_EQ(s.foreground[c.row * 40 + c.column], c.colour) << c.column << "," << c.row;
    EXPECT_NE(rows[21].find("Title:"), std::string::npos);
}

TEST(Browsers, CtrlWithACharacterJumpsToTheFirstFileAtOrAfterIt) {
    TempFolder t;
    mkdir((t / "bfolder").c_str(), 0755);
    for (const char* name : {"apple.prg", "banana.prg", "cherry.prg"}) touch(t / name);
    MenuRig r;
    r.menu->programFolder = String(folderOf(t).c_str());
    // 'B' must pass over "bfolder", since the jump looks at files. '9' sorts before the letters
    // and so finds the first file. 'Z' lies after the last file and ends on the first volume.
    const struct { char key; const char* selected; } cases[] = {
        {'B', "banana.prg"}, {'C', "cherry.prg"}, {'9', "apple.prg"}, {'Z', "/"}};
    for (const auto& c : cases) {
        // The cases share one menu, so each starts from the position the last one left. '9' after
        // 'C' therefore also shows that the jump can go back up the list.
        r.run(&MenuHandler::runDriveBrowser, {ctrl(c.key), key(K::Esc)});
        EXPECT_EQ(std::string(r.menu->deviceFolderLists[8].at(r.menu->deviceSelected[8])->name.c_str()), c.selected)
            << c.key;
    }
}

TEST(Browsers, HeadersAreReadOnlyForRowsSelectedAndTheCacheServesOnlyItsFolder) {
    TempFolder a, b;
    for (const char* name : {"one.prg", "two.prg", "three.prg"}) touch(a / name);
    touch(b / "other.prg");
    MenuRig r;
    r.menu->programFolder = String(folderOf(a).c_str());
    r.run(&MenuHandler::runDriveBrowser, {key(K::Down), key(K::Esc)});
    FolderEntryList& cache = r.menu->deviceFolderLists[8];
    std::vector<int> read;
    // A row counts as read once its imageType is no longer negative. Sorted by name the rows are
    // "..", one.prg, three.prg and two.prg, which gives the indexes below.
    for (int i = 0; i < cache.count(); i++) read.push_back(cache.at(i)->imageType >= 0);
    EXPECT_EQ(read[0], 0) << "'..' is no file";
    EXPECT_EQ(read[1], 1) << "one.prg, selected on entry";
    EXPECT_EQ(read[2], 0) << "three.prg, never selected";
    // The cache is taken again for the same folder, with its position...
    r.run(&MenuHandler::runDriveBrowser, {key(K::Esc)});
    EXPECT_EQ(r.menu->deviceSelected[8], 1);
    // ... but not under another folder.
    r.menu->programFolder = String(folderOf(b).c_str());
    std::vector<std::string> rows;
    r.run(&MenuHandler::runDriveBrowser, {r.keep(rows), key(K::Esc)});
    EXPECT_EQ(rows[5], "   other.prg");
}

TEST(Browsers, CreateNewD64ProposesTheFirstFreeNameAttachesItAndCloses) {
    TempFolder t;
    touch(t / "vrn0.d64");
    // The link points to nothing, so opening or testing it as a file fails although the name is
    // taken. A search that relied on that would propose vrn1.d64 and write through the link.
    symlink((t / "gone").c_str(), (t / "vrn1.d64").c_str());  // there, though it cannot be read
    MenuRig r;
    r.menu->programFolder = String(folderOf(t).c_str());
    std::vector<std::string> editor;
    // End selects the "." row at the bottom, where F1 asks for the name of a new D64; Enter
    // accepts the proposed one.
    EXPECT_EQ(r.run(&MenuHandler::runDriveBrowser, {key(K::End), key(K::F1), r.keep(editor), key(K::Enter)}), 1);
    EXPECT_EQ(editor[24], "vrn2.d64");
    // A D64 of 35 tracks has 683 sectors of 256 bytes: 683 * 256 = 174848.
    EXPECT_EQ(fileBytes(t / "vrn2.d64").size(), 174848u);
    EXPECT_EQ(std::string(r.rig.images.lastD64Name[8].c_str()), t / "vrn2.d64");
    EXPECT_EQ(std::string(r.menu->lastDevFileName[8].c_str()), "vrn2.d64");
    struct stat info;
    // stat follows the link, so it would succeed if the new disk had been written to the link's
    // target.
    EXPECT_NE(stat((t / "gone").c_str(), &info), 0) << "nothing written through the link";
    // Esc in the editor creates nothing and the browser stays.
    std::vector<std::string> after;
    // The first Esc closes the name editor and the second the browser; the screen kept between
    // them must show the browser again.
    r.run(&MenuHandler::runDriveBrowser, {key(K::End), key(K::F2), key(K::Esc), r.keep(after), key(K::Esc)});
    EXPECT_EQ(after[0], "             1541 Device 8");
    EXPECT_TRUE(fileBytes(t / "vrn0.g41").empty());
    // A G41 made here holds 84 empty half-tracks.
    EXPECT_EQ(r.run(&MenuHandler::runDriveBrowser, {key(K::End), key(K::F2), key(K::Enter)}), 1);
    const std::vector<uint8_t> g41 = fileBytes(t / "vrn0.g41");
    // Guards the reads of bytes 0 to 9 below, which would be out of range in an empty or cut file.
    ASSERT_GT(g41.size(), 12u);
    EXPECT_EQ(std::string(g41.begin(), g41.begin() + 8), "GCR-1541");
    EXPECT_EQ(g41[9], 84);
}

TEST(Browsers, TapeCartridgeAndStateRows) {
    TempFolder t;
    // A TAP whose length word claims far more than the file holds.
    std::vector<uint8_t> tap = {'C', '6', '4', '-', 'T', 'A', 'P', 'E', '-', 'R', 'A', 'W', 1, 0, 0, 0,
                                0xF0, 0xFF, 0xFF, 0xFF};
    // The header takes 20 bytes, so 100 bytes of tape data follow, while the length word, low byte
    // first, reads 0xFFFFFFF0. The tape must still be accepted.
    tap.resize(120, 0x30);
    touch(t / "long.tap", tap);
    // Forty equal bytes carry no cartridge signature, so the file passes the browser by its
    // extension but cannot be loaded.
    touch(t / "bogus.crt", std::vector<uint8_t>(40, 0x11));
    touch(t / "saved.c64", std::vector<uint8_t>(40, 0x22));
    MenuRig r;
    r.menu->programFolder = r.menu->cartridgeFolder = r.menu->stateFolder = String(folderOf(t).c_str());
    std::vector<std::string> rows;
    // The Ctrl jump finds the file by its first letter, so the script does not depend on the row
    // it stands on.
    EXPECT_EQ(r.run(&MenuHandler::runTapeBrowser, {ctrl('L'), r.keep(rows), key(K::F2)}), 1);
    EXPECT_EQ(rows[23], "F1=Run              F2=Select Tape");
    EXPECT_EQ(rows[24], "F3=Start Multiplay");
    EXPECT_EQ(r.links.status.find("long.tap") != std::string::npos, true) << r.links.status;
    // A file that is no cartridge is not recorded as the one to load.
    r.links.texts[int(MenuText::CartLoad)] = String("old.crt");
    r.run(&MenuHandler::runCartridgeBrowser, {ctrl('B'), key(K::F2), key(K::Esc)});
    EXPECT_EQ(std::string(r.links.texts[int(MenuText::CartLoad)].c_str()), "old.crt");
    EXPECT_EQ(r.links.settings[int(MenuSetting::CartEnable)], 0);
    // A failed load says so, and the browser's folder becomes STATEPATH.
    r.links.snapshotResult = 0;
    std::vector<std::string> box;
    EXPECT_EQ(r.run(&MenuHandler::runLoadStateBrowser, {ctrl('S'), key(K::F1)}), 1);
    EXPECT_NE(screenText(r.screen()).find("Freeze load FAILED"), std::string::npos);
    ASSERT_EQ(r.links.loaded.size(), 1u);
    EXPECT_EQ(r.links.loaded[0], t / "saved.c64");
    EXPECT_EQ(std::string(r.links.texts[int(MenuText::StatePath)].c_str()), folderOf(t));
}

TEST(Browsers, DotRowStartsNetworkPlayWithTheFolder) {
    TempFolder t;
    MenuRig r;
    r.menu->programFolder = String(folderOf(t).c_str());
    // On the "." row F3 starts the network play. The recorder keeps a pair: the device number and
    // the folder.
    EXPECT_EQ(r.run(&MenuHandler::runDriveBrowser, {key(K::End), key(K::F3)}), 1);
    ASSERT_EQ(r.links.multiPlay.size(), 1u);
    EXPECT_EQ(r.links.multiPlay[0].first, 8);
    EXPECT_EQ(r.links.multiPlay[0].second, folderOf(t));
}

// A disk made by cc1541 with the directory entries' type bytes then set.
bool flaggedDisk(const TempFolder& t, const std::string& path) {
    // One file of 3 bytes serves all four entries, so each of them is listed with 1 block.
    touch(t / "a.prg");
    if (!media_test::makeDisk(path, {{"hello", t / "a.prg"}, {"sixteen letters!", t / "a.prg"},
                                     {"locked", t / "a.prg"}, {"open", t / "a.prg"}}))
        return false;
    std::vector<uint8_t> d64 = fileBytes(path);
    // Track 18, sector 1 is the first directory sector of a 1541 disk. Its entries are 32 bytes
    // apart, with the type byte at offset 2.
    const size_t dir = size_t(d64SectorOffset(18, 1));
    // The third entry has index 2, so its type byte is at 2 + 64 = 66. 0xC2 is PRG (2) with the
    // closed bit 0x80 and the lock bit 0x40; the fourth entry's 0x02 lacks the closed bit.
    d64[dir + 2 + 2 * 32] = 0xC2;  // locked PRG
    d64[dir + 2 + 3 * 32] = 0x02;  // PRG not closed
    writeFileBytes(path, d64);
    return true;
}

TEST(DirectoryPages, DiskListingAsTheC64ShowsIt) {
    VRN_REQUIRE_TOOL("cc1541");
    TempFolder t;
    MenuRig r;
    ASSERT_TRUE(flaggedDisk(t, t / "flags.d64"));
    std::vector<std::string> rows;
    // The page is called directly and not through run, so its keys have to be queued before the
    // call.
    r.links.script({r.keep(rows), key(K::Esc)});
    EXPECT_EQ(r.menu->runDiskImagePage(String(folderOf(t).c_str()), String("flags.d64")), 2);
    EXPECT_EQ(rows[0], "               flags.d64");
    DirectoryLineList& lines = r.menu->diskImageLines;
    ASSERT_EQ(lines.count(), 5);
    const struct { int line; const char* text; } expected[] = {
        {1, "1    \"HELLO\"            PRG "},
        {2, "1    \"SIXTEEN LETTERS!\" PRG "},
        {3, "1    \"LOCKED\"           PRG<"},
        {4, "1    \"OPEN\"            *PRG "}};
    for (const auto& e : expected) EXPECT_EQ(std::string(lines.at(e.line)->text.c_str()), e.text) << e.line;
    EXPECT_EQ(lines.at(0)->kind, -1);
    EXPECT_EQ(rows[3].substr(5, 2), "0 ");
    // The kept screen row has no trailing spaces, so the blank status column after PRG is missing
    // here, though it is part of the line's text above.
    EXPECT_EQ(rows[4], "     1    \"HELLO\"            PRG");
    EXPECT_EQ(rows[23], "F1=Select Disk      F2=Boot (Fast)");
}

TEST(DirectoryPages, StartingAnEntryRunsIt) {
    VRN_REQUIRE_TOOL("cc1541");
    VRN_REQUIRE_TOOL("64tass");
    TempFolder t;
    MenuRig r;
    if (!r.booted) GTEST_SKIP() << "no ROMs";
    const std::vector<uint8_t> prg = media_test::assemble(t, media_test::printingProgram("MENU START", 42));
    ASSERT_FALSE(prg.empty());
    // The first entry has nothing but zeros after its load address, so starting it by mistake
    // would not produce the 42 awaited below.
    touch(t / "other.prg", {0x01, 0x08, 0x00, 0x00, 0x00});
    touch(t / "run.prg", prg);
    ASSERT_TRUE(media_test::makeDisk(t / "two.d64", {{"other", t / "other.prg"}, {"run me", t / "run.prg"}}));
    r.menu->programFolder = String(folderOf(t).c_str());
    r.rig.images.emulMode[8] = 1;
    // Browser: jump to the disk, examine it, select the second entry, run it.
    std::vector<std::string> rows;
    // The page opens on the title line, so two steps down reach the second entry. The machine
    // itself runs on only in runUntilWrite, after the menu has closed.
    EXPECT_EQ(r.run(&MenuHandler::runDriveBrowser,
                    {ctrl('T'), key(K::Enter), key(K::Down), key(K::Down), r.keep(rows), key(K::F1)}),
              1);
    EXPECT_EQ(rows[5].substr(0, 17), "     1    \"RUN ME");
    EXPECT_EQ(std::string(r.menu->lastDevFileName[8].c_str()), "two.d64");
    headless::WriteWatch watch(*r.rig.machine, 0xD7FF);
    EXPECT_EQ(r.rig.runUntilWrite(watch, 600), 42);
    // The browser remembers the image it examined: opening it again shows
    // the directory page at once.
    EXPECT_EQ(r.menu->examineMark[8], 1);
    std::vector<std::string> again;
    r.run(&MenuHandler::runDriveBrowser, {r.keep(again), key(K::Esc)});
    EXPECT_EQ(again[0], "                two.d64");
}

TEST(DirectoryPages, TitlesAreCentredOrCutAt40) {
    TempFolder t;
    MenuRig r;
    const std::string longName = std::string(46, 'T') + ".t64";
    for (const std::string& name : {std::string("tape.t64"), longName}) {
        writeFileBytes(t / name, media_test::t64Archive({{"PROG", {0x01, 0x08, 0x60}}}));
        std::vector<std::string> rows;
        r.links.script({r.keep(rows), key(K::Esc)});
        r.menu->runTapeImagePage(String(folderOf(t).c_str()), String(name.c_str()));
        // "tape.t64" has 8 characters and gets (40 - 8) / 2 = 16 spaces. The other name has 50 and
        // loses its last 10, which must not spill into the line of dashes in row 1.
        EXPECT_EQ(rows[0], name.size() < 40 ? std::string(16, ' ') + name : name.substr(0, 40));
        EXPECT_EQ(rows[1], std::string(40, '-'));
    }
}

TEST(DirectoryPages, TapeTitleIsAtMost24Characters) {
    TempFolder t;
    MenuRig r;
    // The title fills the 24 bytes of its header field, leaving no room for an end mark. The first
    // directory entry follows directly, so a reader without a limit would take its bytes into the
    // title.
    std::vector<uint8_t> t64 = media_test::t64Archive({{"PROG", {0x01, 0x08, 0x60}}}, "ABCDEFGHIJKLMNOPQRSTUVWX");
    touch(t / "tape.t64", t64);
    std::vector<std::string> rows;
    r.links.script({r.keep(rows), key(K::Esc)});
    r.menu->currentDevice = 1;
    EXPECT_EQ(r.menu->runTapeImagePage(String(folderOf(t).c_str()), String("tape.t64")), 2);
    ASSERT_EQ(r.menu->tapeImageLines.count(), 2);
    EXPECT_EQ(std::string(r.menu->tapeImageLines.at(0)->text.c_str()), "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(std::string(r.menu->tapeImageLines.at(1)->text.c_str()).substr(0, 4), "PROG");
    // The name is padded to 16 characters, then come the start and end addresses. One byte loaded
    // at $0801 gives $0802, so the end is the address after the last byte.
    EXPECT_EQ(std::string(r.menu->tapeImageLines.at(1)->text.c_str()).substr(16), " 0801 0802");
}

TEST(DiskSwap, NextAndPreviousInBrowserOrderWithoutWrapping) {
    TempFolder t, elsewhere;
    MenuRig r;
    ImageHandler& images = r.rig.images;
    for (const char* name : {"a.d64", "c.d64"}) images.createBlankD64(String((t / name).c_str()));
    // The capital B tests the order: without case it stands between a.d64 and c.d64, but in byte
    // order it would come first and the first Previous below would find it.
    G64Image blank;
    blank.save((t / "B.g64").c_str());
    // Sorts between B.g64 and c.d64, so Next has to step over a file that is no disk image.
    touch(t / "between.prg");
    images.createBlankD64(String((elsewhere / "z.d64").c_str()));
    // A browser list of another folder must not be used.
    r.menu->programFolder = String(folderOf(elsewhere).c_str());
    // Fills device 8's list from the other folder, while the disk attached next comes from the
    // first. Swapping must go by the attached disk's folder.
    r.run(&MenuHandler::runDriveBrowser, {key(K::Esc)});
    auto attached = [&] { return std::string(images.lastD64Name[8].c_str()); };
    images.attachDiskImage(String((t / "a.d64").c_str()), 8);
    EXPECT_EQ(r.menu->insertPreviousDiskImage(8), 0) << "the first one";
    EXPECT_EQ(r.menu->insertNextDiskImage(8), 1);
    EXPECT_EQ(attached(), t / "B.g64");
    EXPECT_EQ(r.menu->insertNextDiskImage(8), 1);
    EXPECT_EQ(attached(), t / "c.d64");
    EXPECT_EQ(std::string(r.menu->lastDevFileName[8].c_str()), "c.d64");
    EXPECT_EQ(r.menu->insertNextDiskImage(8), 0) << "the last one: no wrap";
    EXPECT_EQ(attached(), t / "c.d64");
    // The failed Next left the position on c.d64, so one step back gives B.g64.
    EXPECT_EQ(r.menu->insertPreviousDiskImage(8), 1);
    EXPECT_EQ(attached(), t / "B.g64");
    EXPECT_EQ(r.menu->insertNextDiskImage(9), 0) << "no such drive";
}

}  // namespace
