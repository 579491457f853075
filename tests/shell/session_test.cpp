// The session's whole run, headless: the syntax help, start-up with missing
// ROMs, requests taken on the emulation thread, and the shut-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/globals.h"
#include "shell/host_services.h"
#include "shell/session.h"
#include "shell/startup_log.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_roms.h"

namespace {

std::mutex seenLock;
std::vector<std::string> boxes, statusLines;

void recordBox(const char* title, const char* text) {
    std::lock_guard<std::mutex> guard(seenLock);
    boxes.push_back(std::string(title) + "|" + text);
}
void recordStatus(const char* text) {
    std::lock_guard<std::mutex> guard(seenLock);
    statusLines.push_back(text);
}

struct SessionTest : ::testing::Test {
    TempFolder folder;
    HostServices saved = hostServices;
    void SetUp() override {
        sessionLink.reset();
        boxes.clear();
        statusLines.clear();
        hostServices.messageBox = recordBox;
        hostServices.statusText = recordStatus;
    }
    void TearDown() override {
        hostServices = saved;
        sessionLink.reset();
    }
    String programFolder() const { return String((folder.path + "/").c_str()); }
    bool exists(const std::string& name) const { return std::ifstream(folder / name).good(); }
};

TEST_F(SessionTest, QuestionMarkShowsTheLogAndEndsWithoutTheEmulator) {
    EmulatorSession session;
    const char* args[] = {"vrn", "?"};
    session.setCommandLine(programFolder(), 2, args);
    session.run();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Varno|", 0), 0u);
    EXPECT_NE(boxes[0].find("Varno V3.2"), std::string::npos);
    EXPECT_NE(boxes[0].find(" - Linux/GTK\n"), std::string::npos);
    EXPECT_NE(boxes[0].find("\nSYNTAX:\nVRN [filename"), std::string::npos);
    EXPECT_FALSE(exists("C64.CFG"));
    EXPECT_EQ(gConfiguration, nullptr);
    EXPECT_EQ(gC64, nullptr);
}

// Runs the session on a thread of its own, as the program does, until `work`
// has had its chance; then quits and waits for the shut-down.
template <class Work>
void runSession(EmulatorSession& session, Work work) {
    std::thread thread([&] { session.run(); });
    for (int i = 0; i < 200 && !sessionLink.sessionActive.load(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    work();
    sessionLink.quitRequest.store(1);
    thread.join();
}

TEST_F(SessionTest, MissingRomsAreNamedAndTheConfigurationIsSaved) {
    EmulatorSession session;
    const char* args[] = {"vrn"};
    session.setCommandLine(programFolder(), 1, args);
    runSession(session, [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
    std::string log = startupLogText().c_str();
    // The folder looked in twice (ROMPATH and the program folder) is named once.
    std::string expected = "ROM file kernal.rom not found in: " + folder.path + "/\n";
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    EXPECT_NE(log.find("ROM file c1541.rom not found in:"), std::string::npos);
    // One box the user has to close names every missing file, not a status line.
    int shown = 0;
    for (const std::string& box : boxes)
        if (box.rfind("Varno ERROR|", 0) == 0 && box.find(expected) != std::string::npos &&
            box.find("ROM file c1541.rom not found in:") != std::string::npos)
            shown++;
    EXPECT_EQ(shown, 1);
    for (const std::string& line : statusLines) EXPECT_EQ(line.find("not found"), std::string::npos) << line;
    EXPECT_TRUE(exists("C64.CFG"));
    EXPECT_FALSE(exists("C64.CFG.tmp"));
    // Every object is gone, and the quit request was cleared before the
    // shut-down's questions.
    EXPECT_EQ(gC64, nullptr);
    EXPECT_EQ(gDisplay, nullptr);
    EXPECT_EQ(gConfiguration, nullptr);
    EXPECT_EQ(sessionLink.quitRequest.load(), 0);
    EXPECT_EQ(sessionLink.sessionActive.load(), 0);
}

TEST_F(SessionTest, CfgFileIsTheOneSavedAtExit) {
    std::ofstream(folder / "C64.CFG") << "$SAMPLEFREQ=22050\n";
    std::ofstream(folder / "other.cfg") << "$SCREENROTATE=2\n";
    EmulatorSession session;
    std::string other = folder / "other.cfg";
    const char* args[] = {"vrn", "-cfg", other.c_str()};
    session.setCommandLine(programFolder(), 3, args);
    runSession(session, [] {});
    std::ifstream in(other);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("$SAMPLEFREQ=44100\n"), std::string::npos);
    EXPECT_NE(text.find("$SCREENROTATE=2\n"), std::string::npos);
    std::ifstream first(folder / "C64.CFG");
    std::string firstText((std::istreambuf_iterator<char>(first)), std::istreambuf_iterator<char>());
    EXPECT_EQ(firstText, "$SAMPLEFREQ=22050\n");
}

// The cycle budget of a speed other than 100 % belongs to the frame length of
// the system mode the machine runs in.
TEST_F(SessionTest, SpeedBudgetFollowsTheSystemMode) {
    std::ofstream(folder / "C64.CFG") << "$SYSTEMMODE=1\n";  // NTSC, 65 x 263 cycles
    EmulatorSession session;
    const char* args[] = {"vrn"};
    session.setCommandLine(programFolder(), 1, args);
    session.setSpeedPercent(500, 19656);
    EXPECT_EQ(session.frameCycles.load(), 19656 * 5);
    runSession(session, [&] {
        for (int i = 0; i < 300 && session.frameCycles.load() != 17095 * 5; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(session.frameCycles.load(), 17095 * 5);
    });
}

TEST_F(SessionTest, RequestsAreTakenOnceAndFailedRecordingsAreNotReportedAsStarted) {
    EmulatorSession session;
    const char* args[] = {"vrn"};
    session.setCommandLine(programFolder(), 1, args);
    // The WAV can be written; the AVI's folder does not exist.
    std::string wav = folder / "x.wav", avi = std::string(folder / "none") + "/x.avi", prg = folder / "x.prg";
    runSession(session, [&] {
        EmulatorSession::requestWavStart(wav.c_str());
        EmulatorSession::requestAviStart(avi.c_str());
        EmulatorSession::requestAviStop();
        EmulatorSession::openFile(prg.c_str());
        for (int i = 0; i < 300; i++) {
            if (!sessionLink.wavStartRequest.load() && !sessionLink.aviStartRequest.load() &&
                !sessionLink.aviStopRequest.load() && !sessionLink.reconfigureRequest.load())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(sessionLink.wavStartRequest.load(), 0);
        EXPECT_EQ(sessionLink.reconfigureRequest.load(), 0);
    });
    std::lock_guard<std::mutex> guard(seenLock);
    int wavStarted = 0;
    for (const std::string& line : statusLines) {
        wavStarted += line == "Sound Sampling: " + wav;
        EXPECT_EQ(line.rfind("AVI Recording: ", 0), std::string::npos) << line;
    }
    EXPECT_EQ(wavStarted, 1);
    EXPECT_TRUE(exists("x.wav"));
}

TEST_F(SessionTest, ProgramSaveWritesTheBasicProgramAfterBoot) {
    VRN_REQUIRE_ROMS();
    for (const char* name : {"kernal.rom", "basic.rom", "char.rom", "c1541.rom"}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(vrntest::readRom(name, bytes));
        writeFileBytes(folder / name, bytes);
    }
    EmulatorSession session;
    const char* args[] = {"vrn"};
    session.setCommandLine(programFolder(), 1, args);
    std::string target = folder / "out.prg";
    runSession(session, [&] {
        // Boot to READY. (about 2.5 s of machine time, run at maximum speed),
        // asking for the save until the booted machine's program is written.
        // Every save holds the machine still for its message's pause (0.6 s),
        // so the machine gets a growing stretch to run between two requests:
        // requests at a fixed short interval would keep a slow (loaded,
        // sanitized) machine from ever booting.
        session.maximumSpeed.store(1);
        using Clock = std::chrono::steady_clock;
        auto saved = [&] {
            std::vector<uint8_t> bytes = fileBytes(target);
            return bytes.size() == 4 && bytes[0] == 0x01 && bytes[1] == 0x08;
        };
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        for (int pause = 100; !saved() && Clock::now() < deadline; pause = std::min(pause * 2, 3200)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
            EmulatorSession::requestProgramSave(target.c_str());
            // Taken, written and its pause over, or the next, longer try.
            const auto until = Clock::now() + std::chrono::milliseconds(1500);
            while (!saved() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    std::vector<uint8_t> bytes = fileBytes(target);
    // An empty BASIC program: start $0801, end $0803, the two zero link bytes.
    ASSERT_EQ(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[1], 0x08);
}

}  // namespace
