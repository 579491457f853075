// Network play as the session sees it: the game list and its names, the
// byte sum, taking a peer's game only by its exact name, the settings that
// must agree, and the frame's exchange through a link.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "machine/c64.h"
#include "media/image_handler.h"
#include "menu/menu_handler.h"
#include "shell/configuration.h"
#include "shell/globals.h"
#include "shell/menu_links.h"
#include "shell/multi_play.h"
#include "tests/support/temp_folder.h"

namespace {

// The objects the game list reads: the machine (its system mode), the menu
// (its folder list), the image handler (the drives' emulation) and the
// configuration.
struct MultiPlayTest : ::testing::Test {
    TempFolder folder;
    // The image handler below is built on this machine, so the machine must be declared first;
    // members are also destroyed in reverse order, which lets it outlive its user.
    C64 machine{1};
    ImageHandler images{machine};
    Configuration config;
    std::unique_ptr<MenuHandler> menuObject;  // made once the globals its links read are set
    MultiPlay play;
    MenuHandler& menu() { return *menuObject; }
    void SetUp() override {
        // These three pointers come before programMenuLinks() is used; the menu's own pointer can
        // only follow once the menu exists.
        gC64 = &machine;
        gImageHandler = &images;
        gConfiguration = &config;
        menuObject = std::make_unique<MenuHandler>(programMenuLinks());
        gMenuHandler = menuObject.get();
    }
    // Runs while the fixture's members are still alive, so no global is left pointing at a
    // destroyed object when the next test starts.
    void TearDown() override {
        gC64 = nullptr;
        gMenuHandler = nullptr;
        gImageHandler = nullptr;
        gConfiguration = nullptr;
    }
    // The temporary stream closes at the end of its statement, so the bytes are on disk before the
    // path is returned. Binary mode keeps them exact, which the byte sums rely on.
    std::string write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return folder / name;
    }
    std::string folderPath() const { return folder.path + "/"; }
    // Replaces the menu's list with made-up entries, which need not match the folder on disk. Only
    // name and kind are set; a test that wants the image type known beforehand must fill it in
    // itself.
    void listFolder(const std::vector<std::pair<std::string, int>>& entries) {
        menu().folderList.clear();
        for (const auto& [name, kind] : entries) {
            auto* e = new FolderEntry;
            e->name = String(name.c_str());
            e->kind = kind;
            menu().folderList.add(e);
        }
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const GameEntry& g : play.games) out.push_back(g.name.c_str());
        return out;
    }
};

}  // namespace

TEST_F(MultiPlayTest, ByteSumOfAFileAndOfWhatIsNoPlainFile) {
    EXPECT_EQ(MultiPlay::fileByteSum(write("three.prg", std::string("\x01\x02\x03", 3)).c_str()), 6u);
    // The sum is 1,275,000, far above 65,535, so the result must not be cut to the four hex digits
    // that the game names show.
    EXPECT_EQ(MultiPlay::fileByteSum(write("big.prg", std::string(5000, '\xFF')).c_str()), 5000u * 255u);
    EXPECT_EQ(MultiPlay::fileByteSum((folder / "missing.prg").c_str()), 0u);
    EXPECT_EQ(MultiPlay::fileByteSum(folder.path.c_str()), 0u);
    EXPECT_EQ(MultiPlay::fileByteSum("/dev/zero"), 0u);  // endless: never read
    EXPECT_EQ(MultiPlay::fileByteSum(nullptr), 0u);
}

TEST_F(MultiPlayTest, OneFileGivesOneNameWithSystemDeviceAndByteSum) {
    struct Case {
        const char* file;
        int systemMode, device, index;
        const char* name;
    };
    // With device -1 the file's type picks the device: disk images give 8, tape kinds and programs
    // 1, a cartridge 0, and an unknown type stays -1. A given device, such as 9, is kept. The
    // number after the comma is the index passed in.
    const Case cases[] = {
        {"game.d64", 0, -1, 0, "game.d64,0 (PAL Device:8 CRC:0006)"},
        {"game.d64", 1, -1, 0, "game.d64,0 (NTSC2 Device:8 CRC:0006)"},
        {"game.d64", 2, -1, 0, "game.d64,0 (NTSC1 Device:8 CRC:0006)"},
        {"game.d64", 0, 9, 3, "game.d64,3 (PAL Device:9 CRC:0006)"},
        {"game.g64", 0, -1, 0, "game.g64,0 (PAL Device:8 CRC:0006)"},
        {"game.t64", 0, -1, 2, "game.t64,2 (PAL Device:1 CRC:0006)"},
        {"game.prg", 0, -1, 0, "game.prg,0 (PAL Device:1 CRC:0006)"},
        {"game.p00", 0, -1, 0, "game.p00,0 (PAL Device:1 CRC:0006)"},
        {"game.tap", 0, -1, 0, "game.tap,0 (PAL Device:1 CRC:0006)"},
        {"game.crt", 0, -1, 0, "game.crt,0 (PAL Device:0 CRC:0006)"},
        {"game.txt", 0, -1, 0, "game.txt,0 (PAL Device:-1 CRC:0006)"},
    };
    for (const Case& c : cases) {
        write(c.file, std::string("\x01\x02\x03", 3));
        machine.setSystemMode(SystemMode(c.systemMode));
        // The folder is passed here without a closing slash, while other tests pass it with one.
        // The sum 0006 shows that the file was found and read all the same.
        play.buildGameList(c.device, folder.path.c_str(), c.file, c.index);
        EXPECT_EQ(names(), std::vector<std::string>{c.name}) << c.file << " mode " << c.systemMode;
        ASSERT_EQ(play.games.size(), 1u);
        // The entry keeps the bare file name, without the folder and without the text added for
        // the list.
        EXPECT_STREQ(play.games[0].file.c_str(), c.file);
        EXPECT_EQ(play.games[0].index, c.index);
    }
    // A file that cannot be read still has its name, with byte sum 0.
    machine.setSystemMode(SystemMode(0));
    play.buildGameList(-1, folderPath().c_str(), "gone.d64", 0);
    EXPECT_EQ(names(), std::vector<std::string>{"gone.d64,0 (PAL Device:8 CRC:0000)"});
}

TEST_F(MultiPlayTest, AFolderListsTheGamesOfTheDevice) {
    // Each file holds the single byte "x", which is 0x78, hence CRC:0078 in the names expected
    // below. The text file really exists, so only its type can keep it out.
    for (const char* f : {"a.crt", "b.prg", "c.p01", "d.t64", "e.tap", "f.d64", "g.g41", "h.txt"}) write(f, "x");
    // Besides plain files the list has folders, an entry of kind 0 and a .prg name that leads out
    // of the folder. None of these may turn up, not even for device 1, which takes .prg files.
    listFolder({{"..", 1}, {"sub", 1}, {"/", 0}, {"a.crt", 2}, {"b.prg", 2}, {"c.p01", 2}, {"d.t64", 2},
                {"e.tap", 2}, {"f.d64", 2}, {"g.g41", 2}, {"h.txt", 2}, {"../x.prg", 2}});
    struct Case {
        int device;
        std::vector<std::string> files;
        const char* tag;
    };
    // Devices 8 and 11 list the same disk images and differ only in the tag; device 5 takes no
    // kind of file and gives an empty list.
    const Case cases[] = {
        {0, {"a.crt"}, "Device:0"},
        {1, {"b.prg", "c.p01", "d.t64", "e.tap"}, "Device:1"},
        {8, {"f.d64", "g.g41"}, "Device:8"},
        {11, {"f.d64", "g.g41"}, "Device:11"},
        {5, {}, ""},
    };
    for (const Case& c : cases) {
        // Without a file name the whole folder list is used. The exact comparison below also shows
        // that each call starts a new list instead of adding to the last one.
        play.buildGameList(c.device, folderPath().c_str(), nullptr, 0);
        std::vector<std::string> expected;
        for (const std::string& f : c.files) expected.push_back(f + ",0 (PAL " + c.tag + " CRC:0078)");
        EXPECT_EQ(names(), expected) << "device " << c.device;
    }
    // Device -1 reads the menu's folder list anew first: the folder's own
    // files, not the list above, and of them the tape device's kinds.
    listFolder({{"stale.prg", 2}});
    play.buildGameList(-1, folderPath().c_str(), nullptr, 0);
    std::vector<std::string> expected;
    for (const char* f : {"b.prg", "c.p01", "d.t64", "e.tap"}) expected.push_back(f + std::string(",0 (PAL Device:1 CRC:0078)"));
    EXPECT_EQ(names(), expected);
}

TEST_F(MultiPlayTest, TheListStopsAtItsSixtyFourKilobytes) {
    std::vector<std::pair<std::string, int>> entries;
    for (int i = 0; i < 400; i++) {
        char name[300];
        // A file name has 207 characters; the system, device and sum text adds 26 and the
        // terminator one, so an entry takes 234 bytes. All 400 would need 93,600 bytes, well over
        // the limit.
        std::snprintf(name, sizeof name, "%03d%s.prg", i, std::string(200, 'n').c_str());
        entries.push_back({name, 2});
    }
    listFolder(entries);
    // The entries know their type: the files need not be there.
    for (int i = 0; i < menu().folderList.count(); i++) menu().folderList.at(i)->imageType = int(FileType::Prg);
    play.buildGameList(1, folderPath().c_str(), nullptr, 0);
    // Counts each name with its terminator, plus one byte for the list as a whole.
    size_t bytes = 1;
    for (const GameEntry& g : play.games) bytes += std::strlen(g.name.c_str()) + 1;
    EXPECT_LE(bytes, size_t(MultiPlay::gameListBytes));
    // The margin of 300 is more than one entry's 234 bytes, so the list may stop only when it is
    // nearly full, not far earlier.
    EXPECT_GT(bytes, size_t(MultiPlay::gameListBytes) - 300);
    EXPECT_LT(play.games.size(), entries.size());
}

TEST_F(MultiPlayTest, APeersGameIsTakenOnlyByItsExactName) {
    // The bytes of "abc" add up to 97 + 98 + 99 = 294, or 0x0126, the sum used in the names below.
    write("game.d64", "abc");
    play.buildGameList(-1, folderPath().c_str(), "game.d64", 0);
    ASSERT_EQ(play.games.size(), 1u);
    const std::string name = play.games[0].name.c_str();
    EXPECT_NE(play.findGame(name.c_str()), nullptr);
    // The two paths carry the right device and sum, so only the file part can rule them out. The
    // others are the bare file name, the name one character short and one too long, another
    // device, and nothing at all.
    for (const std::string& other :
         {std::string("../../etc/passwd,0 (PAL Device:8 CRC:0126)"), std::string("/etc/passwd,0 (PAL Device:8 CRC:0126)"),
          std::string("game.d64"), name.substr(0, name.size() - 1), name + " ", std::string("game.d64,0 (PAL Device:9 CRC:0126)"),
          std::string("")})
        EXPECT_EQ(play.findGame(other.c_str()), nullptr) << other;
    EXPECT_EQ(play.findGame(nullptr), nullptr);
}

TEST_F(MultiPlayTest, SettingsNameWhatMustAgree) {
    // The last two values are the index and the device: a disk game on device 8, whose own drive
    // line must therefore be absent below.
    GameEntry disk{String("g"), String("g.d64"), 0, 8};
    config.SIDVERSION = 0;
    const std::string a = play.settingsFor(disk).c_str();
    config.SIDVERSION = 1;
    const std::string b = play.settingsFor(disk).c_str();
    // Only the SID version changed between the two texts, so players with different models get
    // texts that differ.
    EXPECT_NE(a, b);
    for (const char* name : {"System mode=", "Number of drives=", "REU=", "SID model=", "SID filter=", "ROM set=",
                             "Memory pattern at reset=", "Drive emulation of device 9="})
        EXPECT_NE(a.find(name), std::string::npos) << name;
    // The game's own drive is set by the load itself.
    EXPECT_EQ(a.find("Drive emulation of device 8="), std::string::npos);
    // REU size and file only count while the REU is on.
    EXPECT_EQ(a.find("REU size="), std::string::npos);
    config.REUENABLE = 1;
    EXPECT_NE(std::string(play.settingsFor(disk).c_str()).find("REU size="), std::string::npos);
}

namespace {

// A link that hands back what a test sets.
struct FakeExchange : PlayExchange {
    std::vector<uint8_t> reply;
    int count = 0;
    std::vector<uint8_t> sent;
    int open(const NetPlayChoice&, const String&, const PlayExchangeEvents&) override { return 1; }
    // A record is 28 bytes, seven values of 32 bits. The copy stops at the smaller of the reply
    // and the room given, while the returned count is whatever the test set, so a link can claim
    // players it sent no data for.
    int exchange(const uint8_t* local, uint8_t* records, int maxRecords) override {
        sent.assign(local, local + 28);
        std::memcpy(records, reply.data(), std::min<size_t>(reply.size(), size_t(maxRecords) * 28));
        return count;
    }
    void close() override {}
    int playerNumber() const override { return 1; }
    int playerCount() const override { return count; }
    String gameName() const override { return String(); }
    String problem() const override { return String("gone"); }
};

// Lowest byte first: 0xE049 becomes 49 E0 00 00. The cast to unsigned makes -1 four FF bytes.
std::vector<uint8_t> littleEndian(const std::vector<int32_t>& values) {
    std::vector<uint8_t> out;
    for (int32_t v : values)
        for (int i = 0; i < 4; i++) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    return out;
}

}  // namespace

TEST_F(MultiPlayTest, ExchangeSendsAndTakesLittleEndianRecordsInPlayerOrder) {
    FakeExchange link;
    // The link is local but play belongs to the fixture and outlives it, so the pointer is cleared
    // at the end of the test.
    play.link = &link;
    // Three players: 84 bytes back.
    link.reply = littleEndian({0x1E, 0x01, -1, -1, -1, -1, -1,  //
                               0, -1, 0x10, 200, -1, -1, -1,    //
                               0xE049, -1, -1, -1, -1, 7, -1});
    link.count = 3;
    PlayValues local = {0x23, 0x02, -1, -1, 128, -1, -1};
    PlayValues records[16];
    ASSERT_EQ(play.exchangePlayValues(local, records, 16), 3);
    // The local values leave in the same byte layout as the reply, and -1 goes out unchanged.
    EXPECT_EQ(link.sent, littleEndian({0x23, 0x02, -1, -1, 128, -1, -1}));
    EXPECT_EQ(records[0].keyEvent, 0x1E);
    EXPECT_EQ(records[0].joystick1, 1);
    EXPECT_EQ(records[1].joystick2, 0x10);
    EXPECT_EQ(records[1].paddle1X, 200);
    EXPECT_EQ(records[2].keyEvent, 0xE049);
    // paddle1X was the fourth value of its record and paddle1Y is the sixth, so a mixed-up field
    // order would show here.
    EXPECT_EQ(records[2].paddle1Y, 7);
    EXPECT_EQ(play.playerCount, 3);
    EXPECT_EQ(play.linkFailed, 0);
    // Fewer places than players: only those are filled, the count is theirs.
    EXPECT_EQ(play.exchangePlayValues(local, records, 2), 2);
    // A link that fails or claims more players than the exchange holds ends
    // the game.
    for (int bad : {0, -1, 8, 1000}) {
        // The flag is reset each round, since the round before has left it at 1. A count of 8
        // fails although the caller has room for 16, so the limit is the exchange's own and not
        // the caller's.
        play.linkFailed = 0;
        link.count = bad;
        EXPECT_EQ(play.exchangePlayValues(local, records, 16), 0) << bad;
        EXPECT_EQ(play.linkFailed, 1) << bad;
    }
    play.link = nullptr;
    EXPECT_EQ(play.exchangePlayValues(local, records, 16), 0);
}

TEST_F(MultiPlayTest, AChangedDiskGoesBackAfterTheGameOnlyOnTheUsersYes) {
    machine.setDriveCount(1);
    // Drive 0 is device 8 in the arrays below. The test stops here if it is missing, because the
    // later lines go through the pointer.
    ASSERT_NE(machine.drive[0], nullptr);
    const std::string disk = write("game.d64", std::string(174848, '\0'));
    // Static, because the lambda below captures nothing and could not reach ordinary locals.
    static int asked = 0, answer = 0;
    images.links.askYesNo = [](const char*) {
        asked++;
        return answer;
    };
    struct Case {
        int userMode, answer, asks, blocked;
    };
    // In the last case the answer would be yes, but with mode 0 the question must not come up, so
    // the count and the block both stay 0.
    const Case cases[] = {
        {2, 0, 1, 1},  // no: and not by the every-50-frames write-back later either
        {1, 0, 1, 1},
        {0, 1, 0, 0},  // the user never writes back: not even asked
    };
    for (const Case& c : cases) {
        asked = 0;
        answer = c.answer;
        // Each round starts from a changed disk with writing allowed; otherwise the block set by
        // the round before would hide a wrong result.
        images.lastD64Name[8] = String(disk.c_str());
        images.diskWriteBlocked[8] = 0;
        machine.drive[0]->disk.diskNeedSave = 1;
        play.savedDiskSaveMode = c.userMode;
        play.offerDiskWriteBack();
        EXPECT_EQ(asked, c.asks) << c.userMode;
        EXPECT_EQ(images.diskWriteBlocked[8], c.blocked) << c.userMode;
    }
    // A disk the game did not change is not asked about.
    asked = 0;
    machine.drive[0]->disk.diskNeedSave = 0;
    // Mode 2 did ask in the first case above, so the unchanged disk is the only reason for silence
    // here.
    play.savedDiskSaveMode = 2;
    play.offerDiskWriteBack();
    EXPECT_EQ(asked, 0);
    images.links.askYesNo = nullptr;
}
