// The command line, file names and the window's requests.
#include <gtest/gtest.h>

#include "foundation/path_names.h"
#include "shell/session.h"
#include "shell/startup_log.h"

namespace {

// Feeds command lines, paths and window requests to the session code and checks the file fields
// and flags they leave in sessionLink. That object is shared by everything here, so the fixture
// resets it around each test and marks a session as active, without which openFile raises nothing.
// The parse helper puts the program name first, sets the command line, parses it and returns a
// copy of the fields. The static requests skip the parser and write to the same fields, so their
// effects build up within a test.
struct CommandLineTest : ::testing::Test {
    EmulatorSession session;
    void SetUp() override {
        sessionLink.reset();
        sessionLink.sessionActive.store(1);
    }
    void TearDown() override { sessionLink.reset(); }
    SessionFiles parse(std::vector<const char*> args) {
        args.insert(args.begin(), "/opt/vrn/vrn");
        session.setCommandLine(String("/opt/vrn/"), int(args.size()), args.data());
        session.parseCommandLine();
        return sessionLink.copyFiles();
    }
};

// The folder keeps its closing slash, and a name without a slash has an empty folder.
TEST(PathNames, FolderTypeAndIndexSuffix) {
    EXPECT_STREQ(folderOfPath("/games/x.prg").c_str(), "/games/");
    EXPECT_STREQ(folderOfPath("/x.prg").c_str(), "/");
    EXPECT_STREQ(folderOfPath("x.prg").c_str(), "");
    EXPECT_STREQ(folderOfPath("").c_str(), "");
    // Types go by the ending, whatever its case. A P with two digits counts as P00 while PX1 does
    // not, and a bare "prg" without a dot is no program.
    struct { const char* name; FileType type; } types[] = {
        {"a.prg", FileType::Prg}, {"A.P17", FileType::P00}, {"a.PX1", FileType::Other},
        {"b.t64", FileType::T64}, {"c.D64", FileType::D64}, {"d.tap", FileType::Tap},
        {"e.crt", FileType::Crt}, {"f.g41", FileType::G64}, {"f.G64", FileType::G64},
        {"g.c64", FileType::State}, {"prg", FileType::Other}, {"x.txt", FileType::Other},
    };
    for (auto& t : types) EXPECT_EQ(getFileType(String(t.name)), t.type) << t.name;

    // An index of 9999 means none was given. "game.t64,3" gives 3, and "demo.prg,x" loses its
    // suffix but has no number to offer. A comma inside a folder name cuts nothing, while one
    // after the file name still works in such a folder.
    struct { const char* argument; const char* name; int index; } cuts[] = {
        {"game.t64,3", "game.t64", 3},
        {"demo.prg,x", "demo.prg", 9999},
        {"/home/u/My,Games/x.prg", "/home/u/My,Games/x.prg", 9999},
        {"/home/u/My,Games/x.t64,2", "/home/u/My,Games/x.t64", 2},
        {"plain.d64", "plain.d64", 9999},
    };
    for (auto& c : cuts) {
        String name;
        // Starts at 5, a value no case expects, so an index left unset would be noticed.
        int index = 5, hasComma;
        cutIndexSuffix(String(c.argument), name, index, hasComma);
        EXPECT_STREQ(name.c_str(), c.name);
        EXPECT_EQ(index, c.index) << c.argument;
    }
    String folder, file;
    splitPath(String("/games/x.d64"), folder, file);
    EXPECT_STREQ(folder.c_str(), "/games/");
    EXPECT_STREQ(file.c_str(), "x.d64");
}

TEST_F(CommandLineTest, DiskArgumentAutostartsOnDeviceEight) {
    // A single disk argument fills both the autostart file and the disk file, and its folder
    // becomes the one to browse for programs.
    SessionFiles f = parse({"/data/game.d64"});
    EXPECT_STREQ(session.programFolder.c_str(), "/opt/vrn/");
    EXPECT_STREQ(f.autostartFile.c_str(), "/data/game.d64");
    EXPECT_STREQ(f.diskFile.c_str(), "/data/game.d64");
    EXPECT_STREQ(f.programBrowseFolder.c_str(), "/data/");
    EXPECT_EQ(f.autostartDevice, 8);
    EXPECT_EQ(f.fastLoad, 1);
    EXPECT_EQ(f.autostartIndex, 9999);
}

TEST_F(CommandLineTest, OrderOfFileAndLoadOptions) {
    // The option follows the file and so takes effect on it.
    SessionFiles a = parse({"game.t64,3", "-normalload"});
    EXPECT_EQ(a.autostartIndex, 3);
    EXPECT_EQ(a.fastLoad, 0);
    // The fields outlast a parse, so they are cleared before the next command line.
    sessionLink.reset();
    // Here the option comes first and the file then sets fastLoad back to 1, so -normalload has to
    // stand after the file name.
    SessionFiles b = parse({"-NormalLoad", "game.t64,3"});
    EXPECT_EQ(b.fastLoad, 1);
    sessionLink.reset();
    SessionFiles tape = parse({"tape.TAP", "-manualrun"});
    EXPECT_EQ(tape.autostartDevice, 1);
    // A tape has fastLoad 0 without any option, and -manualrun clears only autoRun.
    EXPECT_EQ(tape.fastLoad, 0);
    EXPECT_EQ(tape.autoRun, 0);
}

TEST_F(CommandLineTest, CfgHardsidAndOddArguments) {
    // Options match in any case, while the configuration name keeps its own. The 2 is taken as the
    // value of -hardsid and not as a file, the two empty arguments are passed over, and each file
    // lands in the field for its type.
    SessionFiles f = parse({"-CfG", "My.cfg", "-hardsid", "2", "game.prg", "\"\"", "", "-window", "cart.crt",
                            "/s/snap.C64"});
    EXPECT_STREQ(session.configFile.c_str(), "My.cfg");
    EXPECT_STREQ(f.autostartFile.c_str(), "game.prg");
    EXPECT_STREQ(f.cartridgeFile.c_str(), "cart.crt");
    EXPECT_STREQ(f.snapshotFile.c_str(), "/s/snap.C64");
    EXPECT_STREQ(f.snapshotBrowseFolder.c_str(), "/s/");
    EXPECT_EQ(session.syntaxError, 0);
    // A second session, so the configuration name seen below cannot come from the first.
    EmulatorSession last;
    // The option is the last argument, so its value is missing. The parser must not read beyond
    // the end, and the name stays empty.
    const char* args[] = {"vrn", "-cfg"};
    last.setCommandLine(String("/"), 2, args);
    last.parseCommandLine();
    EXPECT_STREQ(last.configFile.c_str(), "");
}

TEST_F(CommandLineTest, QuestionMarkAddsTheSyntax) {
    parse({"?"});
    EXPECT_EQ(session.syntaxError, 1);
    std::string log = startupLogText().c_str();
    // Searched for as a part, so other text in the log does not matter.
    EXPECT_NE(log.find("\nSYNTAX:\nVRN [filename.{prg/p00/p01/t64/d64/g41/g64/tap/crt/c64}[,index]] \n"),
              std::string::npos);
    EXPECT_NE(log.find("[-window] [-hardsid id]\n"), std::string::npos);
}

TEST_F(CommandLineTest, RequestsRaiseTheirFlagsAfterTheFields) {
    EmulatorSession::openFile("/home/u/My,Games/x.d64");
    SessionFiles f = sessionLink.copyFiles();
    EXPECT_EQ(sessionLink.reconfigureRequest.load(), 1);
    EXPECT_STREQ(f.diskFile.c_str(), "/home/u/My,Games/x.d64");
    EXPECT_EQ(f.autoRun, 1);
    // Lowered by hand, so the next check sees only what the next request does.
    sessionLink.reconfigureRequest = 0;

    EmulatorSession::openFile("/t/tape.tap");
    f = sessionLink.copyFiles();
    EXPECT_EQ(f.autostartDevice, 1);
    EXPECT_EQ(f.fastLoad, 0);
    // The disk from the request before is gone: opening a file replaces the earlier choice and
    // does not add to it.
    EXPECT_STREQ(f.diskFile.c_str(), "");
    sessionLink.reconfigureRequest = 0;

    EmulatorSession::openFile("/t/readme.txt");  // clears, raises nothing
    f = sessionLink.copyFiles();
    EXPECT_EQ(sessionLink.reconfigureRequest.load(), 0);
    EXPECT_STREQ(f.autostartFile.c_str(), "");

    EmulatorSession::loadProgram("/p/a,b.prg");
    f = sessionLink.copyFiles();
    // The difference from openFile: the program is loaded but not started.
    EXPECT_EQ(f.autoRun, 0);
    EXPECT_STREQ(f.autostartFile.c_str(), "/p/a,b.prg");

    EmulatorSession::openFile("/c/My,Cart.CRT");  // loads are not cut at a comma
    EXPECT_STREQ(sessionLink.copyFiles().cartridgeFile.c_str(), "/c/My,Cart.CRT");

    // A snapshot name must end in .c64, in any case. Other names leave the flag down.
    EmulatorSession::requestSnapshotSave("/s/x.sav");
    EXPECT_EQ(sessionLink.snapshotSaveRequest.load(), 0);
    EmulatorSession::requestSnapshotSave("/s/a,b.C64");
    EXPECT_EQ(sessionLink.snapshotSaveRequest.load(), 1);
    EXPECT_STREQ(sessionLink.copyFiles().snapshotFile.c_str(), "/s/a,b.C64");

    // Saving is stricter than loading: .p00 can be opened but not saved, .prg can.
    EmulatorSession::requestProgramSave("/p/x.p00");
    EXPECT_EQ(sessionLink.programSaveRequest.load(), 0);
    EmulatorSession::requestProgramSave("/p/Saves,1/x.prg");
    EXPECT_EQ(sessionLink.programSaveRequest.load(), 1);
    f = sessionLink.copyFiles();
    EXPECT_STREQ(f.autostartFile.c_str(), "/p/Saves,1/x.prg");
    EXPECT_STREQ(f.programBrowseFolder.c_str(), "/p/Saves,1/");

    EmulatorSession::requestMultiPlay("/games/x.d64");
    f = sessionLink.copyFiles();
    EXPECT_STREQ(f.multiPlayFolder.c_str(), "/games/");
    EXPECT_STREQ(f.multiPlayFile.c_str(), "x.d64");

    EmulatorSession::requestAviStop();
    // Taking a flag returns it and lowers it in one step, so the second take finds 0 and a request
    // is served once.
    EXPECT_EQ(SessionLink::take(sessionLink.aviStopRequest), 1);
    EXPECT_EQ(SessionLink::take(sessionLink.aviStopRequest), 0);

    sessionLink.sessionActive.store(0);  // no session: nothing happens
    // The loads above may have left the flag up, so it is lowered first. Otherwise the last check
    // could not tell an ignored request from an old one.
    sessionLink.reconfigureRequest = 0;
    EmulatorSession::openFile("/x.prg");
    EXPECT_EQ(sessionLink.reconfigureRequest.load(), 0);
}

}  // namespace
