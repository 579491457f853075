// Disks written back, blank disks, REU.RAM and the handler's snapshot
// section: what reaches the files, when, and what is refused (a failed
// write, a file longer than a disk, a path that came from a snapshot).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drive/c1541.h"
#include "foundation/state_file.h"
#include "machine/c64.h"
#include "media/image_handler.h"
#include "tests/media/media_rig.h"

namespace {

using media_test::lastStatus;
using media_test::Rig;

// Waits for the drive to finish writing (LED out, head reading), as a user
// waits before taking the disk out.
void waitForDrive(Rig& rig, C1541& drive) {
    // Gives up after 500 frames without reporting it, so a caller that depends on the result has
    // to check the drive afterwards.
    for (int f = 0; f < 500 && (drive.isLedOn() || drive.getHeadMode() == 1); f++) rig.frame();
}

// Takes a program the whole way: typed in, saved by the emulated drive, written to the host file,
// then started from that file by a second machine. The drive is attached in both rounds; the fast
// round adds the fast-load attachment to it.
TEST(DiskWriteBack, SavedProgramReachesTheFileInBothLoadModes) {
    VRN_REQUIRE_ROMS();
    for (int fast : {1, 0}) {
        SCOPED_TRACE(fast ? "fast loading on" : "true drive only");
        TempFolder folder;
        String disk((folder / "save.d64").c_str());
        Rig rig;
        ASSERT_TRUE(rig.boot(41 + uint32_t(fast), true));
        ASSERT_EQ(rig.images.createBlankD64(disk), 1);
        rig.images.attachDiskImage(disk, 8);
        if (fast) rig.images.attachForFastLoad(disk, 0, 8);
        ASSERT_GT(headless::bootToReady(*rig.machine), 0);
        // The blank disk as the drive lists it.
        rig.type("LOAD\"$\",8\n");
        // The start screen already shows a READY., so only one that comes after the search message
        // means the directory has finished loading.
        auto loaded = [&] {
            std::string shown = headless::visibleScreen(*rig.machine);
            size_t searching = shown.find("SEARCHING FOR $");
            return searching != std::string::npos && shown.find("READY.", searching) != std::string::npos;
        };
        for (int f = 0; f < 50 * 30 && !loaded(); f++) rig.frame();
        ASSERT_TRUE(loaded());
        rig.type("LIST\n", 20);
        EXPECT_TRUE(headless::screenShows(*rig.machine, "664 BLOCKS FREE."));
        EXPECT_TRUE(headless::screenShows(*rig.machine, "\"VRN VRN VRN VRN \" 01 2A"));
        // 55295 is $D7FF, the address watched below. The value 7 arriving there proves that the
        // saved program loads and also runs.
        rig.type("NEW\n10 POKE 55295,7\nSAVE\"NEWPROG\",8\n", 0);
        for (int f = 0; f < 50 * 30 && !headless::screenShows(*rig.machine, "SAVING NEWPROG"); f++) rig.frame();
        C1541& drive = *rig.machine->drive[0];
        // The wait for a changed disk must come before waitForDrive: until the drive starts
        // writing, its LED and head can look idle, and waitForDrive would return at once.
        for (int f = 0; f < 50 * 30 && !drive.isDiskDirty(); f++) rig.frame();
        waitForDrive(rig, drive);
        // Catches a timeout in any of the waits above, and shows that the change is still pending
        // before saveDiskImage writes it and clears the mark.
        ASSERT_TRUE(drive.isDiskDirty());
        rig.images.saveDiskImage(8);
        EXPECT_FALSE(drive.isDiskDirty());
        // A fresh machine starts it from the file.
        Rig fresh;
        ASSERT_TRUE(fresh.boot(3));
        fresh.images.autostartProgram(disk, 0, 8, 1, 1);
        headless::WriteWatch watch(*fresh.machine, 0xD7FF);
        EXPECT_EQ(fresh.runUntilWrite(watch, 600), 7);
    }
}

// The flags are set by hand, so no ROMs and no emulated writing are needed. Byte 0 of each file
// tells who wrote last: the test's marker means no write-back took place, 0 means the blank disk's
// bytes were put back.
TEST(DiskWriteBack, ModeTwoWritesChangedDisksEveryFiftyFrames) {
    TempFolder folder;
    auto m = std::make_unique<C64>();
    m->setDriveCount(2);
    ImageHandler images(*m);
    images.settings.diskSaveMode = 2;
    std::string paths[2] = {folder / "a.d64", folder / "b.d64"};
    for (int d = 0; d < 2; d++) {
        ASSERT_EQ(images.createBlankD64(String(paths[d].c_str())), 1);
        images.attachDiskImage(String(paths[d].c_str()), 8 + d);
        // The file changes under it; a write-back puts the disk's bytes back.
        std::vector<uint8_t> bytes = fileBytes(paths[d]);
        bytes[0] = 0x55;
        writeFileBytes(paths[d], bytes);
    }
    m->drive[0]->disk.diskNeedSave = 1;
    m->drive[1]->disk.diskNeedSave = 1;
    // 49 frames must leave the file alone; the fiftieth writes both drives' disks.
    for (int f = 0; f < 49; f++) images.advanceFrame();
    EXPECT_EQ(fileBytes(paths[0])[0], 0x55);
    images.advanceFrame();
    EXPECT_EQ(fileBytes(paths[0])[0], 0x00);
    EXPECT_EQ(fileBytes(paths[1])[0], 0x00);
    // Unchanged since: the next fifty frames write nothing.
    std::vector<uint8_t> bytes = fileBytes(paths[0]);
    // A new marker is needed, because the write-back has just replaced the first one. It survives
    // fifty more frames only if that write also cleared the changed flag.
    bytes[0] = 0x66;
    writeFileBytes(paths[0], bytes);
    for (int f = 0; f < 50; f++) images.advanceFrame();
    EXPECT_EQ(fileBytes(paths[0])[0], 0x66);
    // With mode 1 nothing is written by the frames.
    images.settings.diskSaveMode = 1;
    m->drive[0]->disk.diskNeedSave = 1;
    for (int f = 0; f < 100; f++) images.advanceFrame();
    EXPECT_EQ(fileBytes(paths[0])[0], 0x66);
}

// Compares three copies of byte 5: the drive holds 0 from the blank disk, the file gets 0x99 after
// attaching, and whichever value the file has later tells whether a write got through.
TEST(DiskWriteBack, FailedWriteKeepsTheOldImageAndSaysSo) {
    TempFolder folder;
    std::string path = folder / "full.d64";
    auto m = std::make_unique<C64>();
    ImageHandler images(*m);
    images.links.statusText = [](const char* text) { lastStatus() = text; };
    ASSERT_EQ(images.createBlankD64(String(path.c_str())), 1);
    images.attachDiskImage(String(path.c_str()), 8);
    std::vector<uint8_t> old = fileBytes(path);
    old[5] = 0x99;  // marks the file as it was before the write
    writeFileBytes(path, old);
    m->drive[0]->disk.diskNeedSave = 1;
    // The disk fills up: no file may grow past 1,000 bytes.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Going past the size limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with an error instead, the case to be tested.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process can raise the soft one
    // again afterwards.
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);
    images.saveDiskImage(8);
    // The limit and the signal handler go back before the first check, so that nothing later in
    // the test process runs under them.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    // The image is far larger than 1,000 bytes, so the write must have failed part way. Neither a
    // shortened image nor a leftover temporary file may remain.
    EXPECT_EQ(fileBytes(path), old);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_NE(lastStatus().find("NOT written back"), std::string::npos) << lastStatus();
    EXPECT_NE(lastStatus().find("old image"), std::string::npos);
    // Still changed: the next try (with room) writes it.
    EXPECT_TRUE(m->drive[0]->isDiskDirty());
    images.saveDiskImage(8);
    EXPECT_EQ(fileBytes(path)[5], 0x00);
}

TEST(DiskWriteBack, RefusesFilesLongerThanADiskAndPathsFromSnapshots) {
    TempFolder folder;
    std::string longPath = folder / "long.d64";
    // 174,848 is 683 sectors of 256 bytes, a 35-track disk; the 100 bytes more make the file
    // something else than a plain image. Writing the disk over it would lose that tail.
    writeFileBytes(longPath, std::vector<uint8_t>(174848 + 100, 0x11));
    auto m = std::make_unique<C64>();
    ImageHandler images(*m);
    images.links.statusText = [](const char* text) { lastStatus() = text; };
    images.attachDiskImage(String(longPath.c_str()), 8);
    m->drive[0]->disk.diskNeedSave = 1;
    images.saveDiskImage(8);
    EXPECT_EQ(fileBytes(longPath).size(), 174848u + 100);
    EXPECT_NE(lastStatus().find("longer than a disk image"), std::string::npos) << lastStatus();

    // A snapshot names another disk: written only after a yes.
    std::string victim = folder / "victim.d64";
    writeFileBytes(victim, std::vector<uint8_t>(174848, 0x22));
    ImageHandler saver(*m);
    // The name is set without attaching the disk, so the snapshot is the only way the path reaches
    // the handlers below. The index is the device number: 8 belongs to drive[0].
    saver.lastD64Name[8] = String(victim.c_str());
    std::string snapshot = folder / "s.c64";
    {
        StateWriter w{String(snapshot.c_str())};
        saver.saveState(w);
        ASSERT_EQ(w.close(), 1);
    }
    // The round without an answer must come first, because the round with a yes overwrites the
    // file that both of them check.
    for (int yes : {0, 1}) {
        SCOPED_TRACE(yes ? "the user says yes" : "no answer");
        ImageHandler loaded(*m);
        loaded.links.statusText = [](const char* text) { lastStatus() = text; };
        // With no askYesNo link set there is nobody to ask, and that has to count as a no.
        if (yes) loaded.links.askYesNo = [](const char*) { return 1; };
        StateReader r{String(snapshot.c_str())};
        ASSERT_EQ(loaded.loadState(r), 1);
        EXPECT_EQ(std::string(loaded.lastD64Name[8].c_str()), victim);
        // Set in each round, as a successful write clears it and an unchanged disk would not be
        // written at all.
        m->drive[0]->disk.diskNeedSave = 1;
        loaded.saveDiskImage(8);
        // The file was filled with 0x22, so another first byte means that the drive's disk was
        // written over it.
        EXPECT_EQ(fileBytes(victim)[0] != 0x22, yes == 1);
        if (!yes) {
            EXPECT_NE(lastStatus().find("came from a snapshot"), std::string::npos);
        }
    }
}

TEST(BlankDisk, LayoutAndUnwritablePlaces) {
    TempFolder folder;
    auto m = std::make_unique<C64>();
    ImageHandler images(*m);
    String path((folder / "new.d64").c_str());
    ASSERT_EQ(images.createBlankD64(path), 1);
    std::vector<uint8_t> bytes = fileBytes(path.c_str());
    ASSERT_EQ(bytes.size(), 174848u);
    // Sector 18/0 holds four bytes for each track t at offset 4 * t: the number of free sectors,
    // then a bitmap with a 1 for each free sector.
    const uint8_t* bam = &bytes[size_t(d64SectorOffset(18, 0))];
    EXPECT_EQ(bam[0], 0x12);
    // Track 18 has 19 sectors, of which 0 and 1 are taken: 17 (0x11) are free, and the lowest
    // bitmap byte is 11111100 in binary, 0xFC.
    EXPECT_EQ(bam[4 * 18], 0x11);
    EXPECT_EQ(bam[4 * 18 + 1], 0xFC);
    // The disk has 683 sectors and track 18 is left out of the sum, so 683 - 19 = 664, the number
    // BASIC lists as free.
    int freeSectors = 0;
    for (int t = 1; t <= 35; t++)
        if (t != 18) freeSectors += bam[4 * t];
    EXPECT_EQ(freeSectors, 664);
    ImageHeader h;
    images.readImageHeader(path, &h);
    EXPECT_EQ(h.fileCount, 0);
    // The title is laid out as in a directory listing, with the high bit set in the characters
    // checked here. Position 0 is the opening quote, 1 to 16 the name, 17 the closing quote and 18
    // a space, so the ID starts at 19.
    EXPECT_EQ(h.title[1], 'V' | 0x80);
    EXPECT_EQ(h.title[19], '0' | 0x80);
    // Both failures must come back as 0: a parent folder that does not exist, and a path that is
    // itself a folder.
    EXPECT_EQ(images.createBlankD64(String((folder / "no/folder.d64").c_str())), 0);
    EXPECT_EQ(images.createBlankD64(String(folder.path.c_str())), 0);  // a folder
}

TEST(ReuFile, WrittenBesideTheConfigurationOrReported) {
    TempFolder folder;
    auto m = std::make_unique<C64>();
    ImageHandler images(*m);
    images.links.statusText = [](const char* text) { lastStatus() = text; };
    m->reuSetEnabled(1);
    images.settings.reuFileEnable = 1;
    // The file name is put straight after this setting, so the folder needs its closing slash.
    images.settings.programFolder = String((folder.path + "/").c_str());
    const uint8_t marker = 0x5A;
    m->reu.ram[1234] = marker;
    ASSERT_EQ(images.saveReuFile(), 1);
    std::vector<uint8_t> saved = fileBytes(folder / "REU.RAM");
    // reuGetSize counts in units of 64 KB.
    ASSERT_EQ(saved.size(), size_t(m->reuGetSize()) * 65536);
    EXPECT_EQ(saved[1234], marker);
    // Cleared first, so that the marker can only come back from the file.
    m->reu.ram[1234] = 0;
    images.loadReuFile();
    EXPECT_EQ(m->reu.ram[1234], marker);
    images.settings.programFolder = String((folder.path + "/missing/").c_str());
    // The status text is shared between the tests; an older message must not pass for the one
    // expected here.
    lastStatus().clear();
    EXPECT_EQ(images.saveReuFile(), 0);
    EXPECT_NE(lastStatus().find("REU.RAM NOT written"), std::string::npos);
}

// The records of a state file, tag by tag.
std::vector<std::string> tagsOf(const std::string& path) {
    // Each record is a 28-byte tag padded with zeros, a 4-byte length with the low byte first, and
    // that many bytes of data. A record with 4 bytes of data at offset 0 is followed by the next
    // one at 36. Fewer than 32 bytes at the end stop the loop, as no header fits there.
    std::vector<uint8_t> bytes = fileBytes(path);
    std::vector<std::string> tags;
    for (size_t at = 0; at + 32 <= bytes.size();) {
        // A tag may fill all 28 bytes and then has no closing zero, so the search for its end is
        // bounded.
        tags.push_back(std::string(reinterpret_cast<const char*>(&bytes[at]), strnlen(reinterpret_cast<const char*>(&bytes[at]), 28)));
        uint32_t length = bytes[at + 28] | (bytes[at + 29] << 8) | (bytes[at + 30] << 16) | (uint32_t(bytes[at + 31]) << 24);
        at += 32 + length;
    }
    return tags;
}

// The values are chosen to pass the checks made on loading: the program, disk and folder named
// here all exist, and device 8 is a drive this machine has.
TEST(ImageHandlerState, RoundTripInTableOrder) {
    TempFolder folder;
    std::string prg = folder / "game.prg", disk = folder / "disk.d64";
    writeFileBytes(prg, {0x01, 0x08, 0xEA});
    writeFileBytes(disk, std::vector<uint8_t>(174848, 0));
    auto m = std::make_unique<C64>();
    ImageHandler a(*m);
    a.lastD64Tracks[8] = 0x10023;
    a.step = 77;
    a.mode = 1;
    a.rlFileName = String(prg.c_str());
    a.rlIndex = 0;
    a.rlDevice = 8;
    a.rlFast = 0;
    a.emulMode[8] = EmulationHostFolder;
    a.emulPath[8] = String(prg.c_str());
    a.emulIndex[1] = 2;
    a.emulDirPath[8] = String((folder.path + "/").c_str());
    a.autoRun = 0;
    a.lastD64Name[8] = String(disk.c_str());
    a.lastD64Name[5] = String("lpt5.txt");
    std::string path = folder / "s.c64";
    {
        StateWriter w{String(path.c_str())};
        EXPECT_EQ(a.saveState(w), 1);
        ASSERT_EQ(w.close(), 1);
    }
    // Pins both the names and the order of the records, so renaming, moving or adding a field
    // changes the snapshot format and fails here.
    EXPECT_EQ(tagsOf(path), (std::vector<std::string>{"IMAGEHANDLER", "lastD64Tracks", "step", "mode", "rlFileName",
                                                       "rlIndex", "rlDevice", "rlFast", "emulMode", "emulPath",
                                                       "emulIndex", "emulDirPath", "autoRun", "lastD64Name"}));
    ImageHandler b(*m);
    StateReader r{String(path.c_str())};
    ASSERT_EQ(b.loadState(r), 1);
    EXPECT_EQ(b.lastD64Tracks[8], 0x10023);
    EXPECT_EQ(b.step, 77);
    EXPECT_EQ(b.mode, 1);
    EXPECT_EQ(b.rlFast, 0);
    EXPECT_EQ(b.emulMode[8], EmulationHostFolder);
    EXPECT_EQ(std::string(b.emulPath[8].c_str()), prg);
    EXPECT_EQ(b.emulIndex[1], 2);
    EXPECT_EQ(std::string(b.emulDirPath[8].c_str()), folder.path + "/");
    EXPECT_EQ(b.autoRun, 0);
    EXPECT_EQ(std::string(b.lastD64Name[8].c_str()), disk);
    EXPECT_EQ(std::string(b.lastD64Name[5].c_str()), "lpt5.txt");
    // No record carries the start address. It has to be read again from game.prg, whose first two
    // bytes are 01 08.
    EXPECT_EQ(b.autostartEntry.startAddress, 0x0801);
    EXPECT_TRUE(b.hostFileLists[8].empty());
}

// Saving writes the values as they are; the checks are made on loading. A bad value does not fail
// the load, which still returns 1: each one is replaced by a default and the rest of the snapshot
// is used.
TEST(ImageHandlerState, HostileValuesAreRefused) {
    TempFolder folder;
    auto m = std::make_unique<C64>();
    ImageHandler a(*m);
    a.step = 5000;
    a.mode = 7;
    a.rlDevice = 11;  // one drive only
    a.rlFileName = String("/etc/hostname.prg");
    a.emulMode[8] = 9;
    // The mode itself is valid here, but its folder does not exist, so the mode has to fall back
    // to off as well.
    a.emulMode[9] = EmulationHostFolder;
    a.emulDirPath[9] = String("/no/such/folder/");
    a.emulPath[8] = String("/etc/passwd");
    a.emulIndex[8] = -5;
    a.lastD64Tracks[8] = 12345;
    a.lastD64Name[4] = String("/tmp/../etc/evil.txt");
    a.lastD64Name[8] = String((folder / "none.d64").c_str());
    a.lastD64Name[9] = String("/etc/passwd");
    std::string path = folder / "s.c64";
    {
        StateWriter w{String(path.c_str())};
        a.saveState(w);
        ASSERT_EQ(w.close(), 1);
    }
    ImageHandler b(*m);
    StateReader r{String(path.c_str())};
    ASSERT_EQ(b.loadState(r), 1);
    EXPECT_EQ(b.mode, 0);
    EXPECT_EQ(b.step, 0);
    EXPECT_EQ(b.rlDevice, 8);
    EXPECT_EQ(b.rlFileName.length(), 0);
    EXPECT_EQ(b.emulMode[8], EmulationOff);
    EXPECT_EQ(b.emulMode[9], EmulationOff);
    EXPECT_EQ(b.emulPath[8].length(), 0);
    EXPECT_EQ(b.emulIndex[8], 0);
    // 12345 is no usable track count, so the count goes back to 35 tracks.
    EXPECT_EQ(b.lastD64Tracks[8], 35);
    // A name that climbs out through ".." is replaced by the default printer file, whereas the
    // plain lpt5.txt of the round trip is kept.
    EXPECT_EQ(std::string(b.lastD64Name[4].c_str()), "Printer4.txt");
    EXPECT_EQ(b.lastD64Name[8].length(), 0);
    EXPECT_EQ(b.lastD64Name[9].length(), 0);
    // Nothing of it is used: the frames run without a drive for device 11.
    for (int f = 0; f < 200; f++) b.advanceFrame();
}

}  // namespace
