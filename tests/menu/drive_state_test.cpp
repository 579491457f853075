// The 1541 Status page, the changed-disk question, the State page's loads
// and saves, and the "MENU" state section.
#include "drive/c1541.h"
#include "foundation/state_file.h"
#include "tests/menu/menu_fixture.h"

namespace {

using namespace menu_test;

std::string folderOf(const TempFolder& t) { return t.path + "/"; }

TEST(DriveStatusPage, ShowsTheDriveOfTheCurrentDevice) {
    MenuRig r;
    r.rig.machine->setDriveCount(2);
    C1541& drive9 = *r.rig.machine->drive[1];
    // disk.track counts half tracks from 0, and the page shows track / 2 + 1: 34 and 35 both give
    // 18, 0 gives 1 and 83 gives 42.
    const struct { int halfTrack; const char* track; } tracks[] = {{34, "18"}, {35, "18"}, {0, "1"}, {83, "42"}};
    for (const auto& t : tracks) {
        drive9.disk.track = t.halfTrack;
        r.menu->currentDevice = 9;
        r.menu->lastDevFileName[9] = String("game.d64");
        std::vector<std::string> rows;
        r.run(&MenuHandler::runDriveStatusPage, {r.keep(rows), key(K::Esc)});
        EXPECT_EQ(rows[0], "          1541 Status Device 9");
        EXPECT_EQ(rows[3], "  Disk File            game.d64");
        EXPECT_EQ(rows[8], std::string("  Track                ") + t.track) << t.halfTrack;
        EXPECT_EQ(rows[9], "  Head Status          Off");
        EXPECT_EQ(rows[10], "  Write Protect        Off");
        EXPECT_EQ(rows[15], "  Emulation Mode       Normal");
    }
}

TEST(DriveStatusPage, WriteProtectAndEmulationModeStep) {
    MenuRig r;
    // Three modes run in a ring: Normal, Fast, P00. F2 from Normal wraps to P00, three F1 presses
    // come back to Normal, and Left, which acts like F2, goes back twice to Fast.
    const struct { std::vector<Step> keys; const char* mode; } cases[] = {
        {{key(K::F2)}, "P00"}, {{key(K::F1)}, "Fast"}, {{key(K::F1), key(K::F1), key(K::F1)}, "Normal"},
        {{key(K::Left), key(K::Left)}, "Fast"}};
    for (const auto& c : cases) {
        // The cases share one rig, so the mode of device 8 has to go back to 0, or a case would
        // start where the last one ended.
        r.rig.images.emulMode[8] = 0;
        std::vector<Step> steps{key(K::End)};
        steps.insert(steps.end(), c.keys.begin(), c.keys.end());
        std::vector<std::string> rows;
        steps.push_back(r.keep(rows));
        steps.push_back(key(K::Esc));
        r.run(&MenuHandler::runDriveStatusPage, steps);
        EXPECT_EQ(rows[15], std::string("  Emulation Mode       ") + c.mode);
        EXPECT_EQ(rows[23], "F1=Next             F2=Previous");
    }
    std::vector<std::string> rows;
    r.run(&MenuHandler::runDriveStatusPage,
          {key(K::Home), key(K::Down), key(K::Down), key(K::Down), key(K::Down), key(K::Down), key(K::Down),
           key(K::F1), r.keep(rows), key(K::Esc)});
    EXPECT_EQ(rows[10], "  Write Protect        On");
    EXPECT_EQ(rows[23], "F1=Toggle");
    EXPECT_TRUE(r.rig.machine->drive[0]->isWriteProtected());
}

TEST(DriveStatusPage, CreateEmptyDiskProposesTheNextNameInTheProgramFolder) {
    TempFolder t;
    MenuRig r;
    r.rig.images.createBlankD64(String((t / "vrn0.d64").c_str()));
    r.rig.images.createBlankD64(String((t / "vrn1.d64").c_str()));
    r.menu->programFolder = String(folderOf(t).c_str());
    std::vector<std::string> editor;
    EXPECT_EQ(r.run(&MenuHandler::runDriveStatusPage,
                    {key(K::End), key(K::Up), key(K::Up), key(K::F1), r.keep(editor), key(K::Enter)}),
              1);
    EXPECT_EQ(editor[24], "vrn2.d64");
    // A D64 of 35 tracks holds 683 sectors of 256 bytes, which is 174848. The new image is also
    // put in drive 8, as its name there shows.
    EXPECT_EQ(fileBytes(t / "vrn2.d64").size(), 174848u);
    EXPECT_EQ(std::string(r.rig.images.lastD64Name[8].c_str()), t / "vrn2.d64");
    // A typed name that is there already is never overwritten.
    const std::vector<uint8_t> before = fileBytes(t / "vrn0.d64");
    // With vrn0 to vrn2 in the folder the first free name is vrn3.d64. The cursor starts on its
    // first character and typing overwrites, so four letters make it vrn0.d64.
    std::vector<Step> typeOver{key(K::End), key(K::Up), key(K::Up), key(K::F1)};
    for (char c : std::string("vrn0")) typeOver.push_back(typed(c));
    typeOver.push_back(key(K::Enter));
    typeOver.push_back(key(K::Esc));
    r.rig.machine->drive[0]->disk.diskNeedSave = 0;
    EXPECT_EQ(r.run(&MenuHandler::runDriveStatusPage, typeOver), 0) << "the page stays";
    EXPECT_EQ(fileBytes(t / "vrn0.d64"), before);
}

// Two drives with changed blank disks whose files were then zeroed: a save
// brings the BAM back into the file.
struct ChangedDisks {
    // Members are built in the order they are declared and path needs t, so t must stay first; it
    // is then also destroyed last, after the rig that uses its files.
    TempFolder t;
    MenuRig r;
    std::string path[2] = {t / "eight.d64", t / "nine.d64"};
    ChangedDisks() {
        r.rig.machine->setDriveCount(2);
        for (int i = 0; i < 2; i++) {
            r.rig.images.createBlankD64(String(path[i].c_str()));
            r.rig.images.attachDiskImage(String(path[i].c_str()), 8 + i);
            // The file is zeroed after the disk has been attached, so the real contents are now
            // held by the drive alone. The flag set below is enough to mark the disk as changed;
            // no drive write is needed.
            writeFileBytes(path[i], std::vector<uint8_t>(174848, 0));
            r.rig.machine->drive[i]->disk.diskNeedSave = 1;
        }
    }
    // Reads byte 2 of track 18, sector 0, the DOS version byte, which is 0x41 ('A') on a formatted
    // disk. Seventeen tracks of 21 sectors lie before it, so the offset is 357 * 256 + 2 = 91394.
    // The zeroed file has 0 there, so 1 means the drive's disk was written back.
    int saved(int i) { return fileBytes(path[i])[size_t(d64SectorOffset(18, 0)) + 2] == 0x41; }
};

// Yes is preselected, so Enter alone saves drive 8; Down and Enter choose No for drive 9. Both
// answers return 0, which means the question is settled, not that the disk was saved.
TEST(ChangedDiskPrompt, AsksPerDriveInOrderAndYesSavesThatDisk) {
    ChangedDisks d;
    MenuRig& r = d.r;
    std::vector<std::string> first, second;
    r.links.script({r.keep(first), key(K::Enter), r.keep(second), key(K::Down), key(K::Enter)});
    // As the session does at shut-down: every changed drive, in drive order.
    for (int i = 0; i < 2; i++) EXPECT_EQ(r.menu->askSaveChangedDisk(8 + i), 0);
    const struct { int row; std::string text; } rows[] = {
        {0, "The current disk has been changed"}, {2, "and must be saved to system, otherwise"},
        {4, "the data will get lost. Do you want"}, {6, "to save the current disk?"},
        {11, "             Yes"}, {13, "             No"}};
    for (const auto& row : rows) EXPECT_EQ(first[row.row], row.text);
    // The row is 40 columns wide and the label takes 10, so 30 characters of the path fit.
    EXPECT_EQ(first[8], "FILENAME: " + d.path[0].substr(0, 30));
    EXPECT_EQ(second[8], "FILENAME: " + d.path[1].substr(0, 30));
    EXPECT_EQ(d.saved(0), 1) << "Yes";
    EXPECT_EQ(d.saved(1), 0) << "No";
}

TEST(ChangedDiskPrompt, SavingModesNeverAndContinuously) {
    for (int mode : {0, 2}) {
        ChangedDisks d;
        d.r.links.settings[int(MenuSetting::DiskSaveMode)] = mode;
        std::vector<std::string> rows;
        // Mode 0 saves nothing and mode 2 saves the disk, both without asking. With an empty
        // script a question would end unanswered and return 1 instead of 0, and the cleared screen
        // shows that nothing was drawn.
        d.r.links.script({});
        d.r.screen().clear();
        EXPECT_EQ(d.r.menu->askSaveChangedDisk(8), 0);
        EXPECT_EQ(d.r.row(0), "") << "no question";
        EXPECT_EQ(d.saved(0), mode == 2);
    }
}

TEST(ChangedDiskPrompt, AWindowCloseDuringTheQuestionKeepsTheOldDisk) {
    ChangedDisks d;
    MenuRig& r = d.r;
    TempFolder other;
    r.rig.images.createBlankD64(String((d.t / "zz.d64").c_str()));
    r.links.quit = 1;
    r.links.script({});
    EXPECT_EQ(r.menu->askSaveChangedDisk(8), 1) << "not answered";
    EXPECT_EQ(r.menu->mayReplaceDisk(8), 0);
    EXPECT_EQ(r.menu->insertNextDiskImage(8), 0);
    EXPECT_EQ(std::string(r.rig.images.lastD64Name[8].c_str()), d.path[0]) << "the changed disk stays";
    EXPECT_TRUE(r.rig.machine->drive[0]->isDiskDirty()) << "and is asked about again at shut-down";
    r.links.quit = 0;
    r.links.script({key(K::Enter)});
    r.menu->askSaveChangedDisk(8);
    EXPECT_EQ(d.saved(0), 1);
}

TEST(ChangedDiskPrompt, RemovingAChangedDriveAsksFirst) {
    ChangedDisks d;
    MenuRig& r = d.r;
    r.rig.machine->setDriveEmulation(1);
    r.rig.machine->setDriveCount(4);
    // Set again after the emulation and the drive count have changed, so that drive 9 counts as
    // changed whatever those calls do. Drive 8 is marked too, but it stays when the count wraps
    // from 4 to 1, and the script holds just one Enter for a question.
    r.rig.machine->drive[1]->disk.diskNeedSave = 1;
    r.menu->remembered.options = 4;
    std::vector<std::string> question;
    r.run(&MenuHandler::runOptionsPage, {key(K::F1), r.keep(question), key(K::Enter), key(K::Esc)});
    EXPECT_EQ(question[0], "The current disk has been changed");
    EXPECT_EQ(d.saved(1), 1);
    EXPECT_EQ(r.rig.machine->getDriveCount(), 1);
}

TEST(StatePage, QuickSaveAndLoadReportWhatHappened) {
    const struct { int item, works; const char* box; const char* file; } cases[] = {
        {3, 1, "Freeze saved", "freeze.c64"}, {3, 0, "Freeze save FAILED", "freeze.c64"},
        {2, 1, "Freeze loaded", "freeze.c64"}, {2, 0, "Freeze load FAILED", "freeze.c64"}};
    for (const auto& c : cases) {
        MenuRig r;
        // The rig's snapshot functions give this result and record the file name either way. The
        // menu closes with 1 after a failure too, so the box text is what tells the two apart.
        r.links.snapshotResult = c.works;
        r.menu->remembered.state = c.item;
        EXPECT_EQ(r.run(&MenuHandler::runStatePage, {key(K::Left)}), 1) << "Left acts like F1";
        EXPECT_NE(screenText(r.screen()).find(c.box), std::string::npos) << c.box;
        const auto& files = c.item == 3 ? r.links.saved : r.links.loaded;
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0], c.file);
    }
}

TEST(StatePage, SaveStateProposesTheFirstFreeNameAndEscWritesNothing) {
    TempFolder t;
    MenuRig r;
    for (const char* name : {"freeze0.c64", "freeze1.c64"}) writeFileBytes(t / name, {1});
    r.menu->stateFolder = String(folderOf(t).c_str());
    std::vector<std::string> editor, after;
    // Esc in the name editor goes back to the page, where F2 saves nothing either. As no file was
    // written, the second run below proposes freeze2.c64 again, and Enter saves under its full
    // path.
    r.run(&MenuHandler::runStatePage, {alt(K::F12), r.keep(editor), key(K::Esc), r.keep(after), key(K::F2),
                                       key(K::Esc)});
    EXPECT_EQ(editor[24], "freeze2.c64");
    EXPECT_EQ(after[0], "                 State");
    EXPECT_TRUE(r.links.saved.empty());
    EXPECT_TRUE(r.links.hotkeys.empty());
    EXPECT_EQ(r.run(&MenuHandler::runStatePage, {alt(K::F12), key(K::Enter)}), 1);
    ASSERT_EQ(r.links.saved.size(), 1u);
    EXPECT_EQ(r.links.saved[0], t / "freeze2.c64");
}

// The payload length of a record in a state file, -1 when it is not there.
long payloadLength(const std::vector<uint8_t>& file, const std::string& tag, size_t* at = nullptr) {
    // A record has a 32-byte header: a NUL-terminated name in the first 28 bytes, then the payload
    // length, low byte first. The search moves byte by byte, so it needs no knowledge of the
    // records before the one it looks for, and the loop bound keeps the length bytes inside the
    // file.
    for (size_t i = 0; i + 32 <= file.size(); i++) {
        if (std::string(reinterpret_cast<const char*>(&file[i])) == tag) {
            if (at) *at = i + 32;
            return long(file[i + 28] | file[i + 29] << 8 | file[i + 30] << 16 | uint32_t(file[i + 31]) << 24);
        }
    }
    return -1;
}

TEST(MenuState, SectionLayoutAndRoundTrip) {
    TempFolder t;
    MenuRig r;
    const std::string empty = t / "empty.c64", named = t / "named.c64";
    {
        StateWriter w{String(empty.c_str())};
        EXPECT_EQ(r.menu->saveMenuState(w), 1);
        EXPECT_EQ(w.close(), 1);
    }
    // Sixteen empty names take 5 bytes each, a 4-byte length and a NUL, which makes 80. A name
    // adds its characters: the length counts the NUL, so disk.d64 has length 9 and brings the
    // total to 88.
    EXPECT_EQ(payloadLength(fileBytes(empty), "lastDevFileName"), 80);
    r.menu->lastDevFileName[8] = String("disk.d64");
    r.menu->lastDevFileName[1] = String("tape.tap");
    r.menu->romSet = 2, r.menu->systemMode = 1, r.menu->reuSize = 8;
    {
        StateWriter w{String(named.c_str())};
        r.menu->saveMenuState(w);
        w.close();
    }
    // Emptying the tape name leaves disk.d64 as the only name, so its place can be worked out from
    // eight entries of the same size.
    r.menu->lastDevFileName[1] = String();
    {
        StateWriter w{String((t / "one.c64").c_str())};
        r.menu->saveMenuState(w);
        w.close();
    }
    const std::vector<uint8_t> one = fileBytes(t / "one.c64");
    size_t at = 0;
    EXPECT_EQ(payloadLength(one, "lastDevFileName", &at), 88);
    const size_t ninth = at + 8 * 5;  // eight empty names before it: a length and a NUL each
    EXPECT_EQ(one[ninth], 9) << "the ninth entry's length";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&one[ninth + 4])), "disk.d64");
    EXPECT_EQ(payloadLength(one, "MENU"), 4);
    MenuRig fresh;
    StateReader reader{String(named.c_str())};
    EXPECT_EQ(fresh.menu->loadMenuState(reader), 1);
    EXPECT_EQ(std::string(fresh.menu->lastDevFileName[8].c_str()), "disk.d64");
    EXPECT_EQ(std::string(fresh.menu->lastDevFileName[1].c_str()), "tape.tap");
    EXPECT_EQ(fresh.menu->romSet, 2);
    EXPECT_EQ(fresh.menu->systemMode, 1);
    EXPECT_EQ(fresh.menu->reuSize, 8);
    // A file without the section leaves everything as it was.
    writeFileBytes(t / "none.c64", {1, 2, 3});
    // Three bytes are less than one record header. Loading still returns 1: a missing section is
    // not an error.
    StateReader none{String((t / "none.c64").c_str())};
    EXPECT_EQ(fresh.menu->loadMenuState(none), 1);
    EXPECT_EQ(fresh.menu->reuSize, 8);
}

}  // namespace
