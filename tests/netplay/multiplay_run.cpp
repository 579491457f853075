// One player of a network game, headless: the whole session (configuration,
// machine, input, image handler, network play) as the program runs it,
// with the window's dialog answered from the command line.
//   multiplay-run --roms DIR --file GAME (--host PORT --players N | --join PORT)
//                 [--frames N] [--seed N] [--script] [--join-wait MS] --dump FILE
// The game ends after --frames frames (default 1000); then the machine's RAM,
// colour RAM, VIC-II registers, processor registers and the last frame's
// picture go to the --dump file, and the tool ends. --script types keys and
// moves joystick 2 (key set 1) during the game. --seed starts the machine
// from its own random state before the game. Prints the status texts, the
// frames played and the byte at $C000 (the test program's joystick count).
// Exit 0 when the game was played to its end, 3 when none started.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/netplay/lockstep_link.h"
#include "machine/c64.h"
#include "shell/configuration.h"
#include "shell/globals.h"
#include "shell/host_services.h"
#include "shell/key_event_queue.h"
#include "shell/multi_play.h"
#include "shell/session.h"
#include "video/display.h"

namespace {

struct Options {
    std::string roms, file, dump;
    int hosting = 0, port = 0, players = 2, frames = 1000, script = 0, joinWaitMs = 60000;
    uint32_t seed = 1;
} options;

std::mutex textsLock;
std::vector<std::string> texts;
std::atomic<int> gameRunning{0}, dialogCalls{0}, framesPlayed{-1}, joystickFrames{0};
std::string typed;  // the keys the test game took
// DISKSAVEMODE as the per-frame work sees it during the game and after it
// (the tool's configuration sets 2: write changed disks back continuously).
std::atomic<int> saveModeDuring{-1}, saveModeAfter{-1};

void recordText(const char* text) {
    if (!text || !*text) return;
    std::lock_guard<std::mutex> guard(textsLock);
    texts.push_back(text);
}

int writeDump() {
    FILE* f = std::fopen(options.dump.c_str(), "wb");
    if (!f) return 0;
    std::vector<uint8_t> bytes;
    for (uint32_t a = 0; a < 65536 + 1024; a++) bytes.push_back(uint8_t(gC64->ramCells[a]));
    uint8_t vic[0x40];
    gC64->peekMemory(0xD000, sizeof vic, vic, 7);
    bytes.insert(bytes.end(), vic, vic + sizeof vic);
    CpuRegisters cpu;
    gC64->getCpuRegisters(&cpu);
    const uint8_t regs[] = {uint8_t(cpu.PC), uint8_t(cpu.PC >> 8), uint8_t(cpu.A), uint8_t(cpu.X), uint8_t(cpu.Y),
                            uint8_t(cpu.SP)};
    bytes.insert(bytes.end(), regs, regs + sizeof regs);
    const uint8_t* picture = gDisplay->frameBufferPixels();
    bytes.insert(bytes.end(), picture, picture + 504 * 312);
    const int ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

int answerDialog(const String* games, int count, NetPlayChoice& choice) {
    if (dialogCalls++ == 0) {
        // The machine starts from a state of its own before the game.
        gC64->seedRandom(options.seed);
        gC64->hardReset();
        gMultiPlay->frameLimit = options.frames;
        choice.hosting = options.hosting;
        choice.address = "127.0.0.1";
        choice.port = options.port;
        choice.players = options.players;
        choice.game = count > 0 ? games[0] : String();
        gameRunning = 1;
        return 1;
    }
    gameRunning = 0;
    framesPlayed = gMultiPlay->framesPlayed;
    saveModeAfter = gConfiguration->DISKSAVEMODE;
    joystickFrames = int(gC64->ramCells[0xC000] & 0xFF);
    // The test game keeps the keys it took at $C100, their count at $C001.
    for (uint32_t i = 0; i < (gC64->ramCells[0xC001] & 0xFF); i++) {
        const uint8_t petscii = uint8_t(gC64->ramCells[0xC100 + i]);
        typed += petscii >= 0x20 && petscii < 0x7F ? char(petscii) : '?';
    }
    if (!writeDump()) std::fprintf(stderr, "multiplay-run: cannot write %s\n", options.dump.c_str());
    sessionLink.quitRequest.store(1);
    return 0;
}

PlayExchange* newLink() {
    auto* link = new LockstepLink;
    link->timeouts.joinWaitMs = options.joinWaitMs;
    return link;
}

// Keys on the live ring as the window would put them there: key set 1's
// "down" (keypad 5) and fire (right Alt) on joystick 2, and a few letters.
void playScript() {
    struct Step {
        unsigned flags;
        int down;
    };
    const Step steps[] = {{0x4C, 1}, {0x4C, 0}, {0x23, 1}, {0x23, 0}, {0x17, 1}, {0x17, 0}, {0x4C, 1},
                          {0x138, 1}, {0x138, 0}, {0x4C, 0}, {0x1E, 1}, {0x1E, 0}, {0x4C, 1}, {0x4C, 0}};
    // Past the autostart's typing, then a key change every 200 ms.
    std::this_thread::sleep_for(std::chrono::seconds(6));
    // A look from outside while the game runs (a plain int the emulation
    // thread does not change during the game).
    if (gameRunning.load()) saveModeDuring = gConfiguration->DISKSAVEMODE;
    for (const Step& s : steps) {
        if (!gameRunning.load()) return;
        if (s.down)
            queueKeyDown(s.flags);
        else
            queueKeyUp(s.flags);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

int usage(const char* problem) {
    std::fprintf(stderr, "multiplay-run: %s\nusage: multiplay-run --roms DIR --file GAME (--host PORT --players N | "
                         "--join PORT) [--frames N] [--seed N] [--script] [--join-wait MS] --dump FILE\n",
                 problem);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--script") {
            options.script = 1;
            continue;
        }
        if (!v) return usage(("missing value after " + a).c_str());
        i++;
        if (a == "--roms") options.roms = v;
        else if (a == "--file") options.file = v;
        else if (a == "--dump") options.dump = v;
        else if (a == "--host") options.hosting = 1, options.port = std::atoi(v);
        else if (a == "--join") options.hosting = 0, options.port = std::atoi(v);
        else if (a == "--players") options.players = std::atoi(v);
        else if (a == "--frames") options.frames = std::atoi(v);
        else if (a == "--seed") options.seed = uint32_t(std::strtoul(v, nullptr, 0));
        else if (a == "--join-wait") options.joinWaitMs = std::atoi(v);
        else return usage(("unknown option " + a).c_str());
    }
    if (options.roms.empty() || options.file.empty() || options.dump.empty() || !options.port)
        return usage("--roms, --file, --dump and --host or --join are needed");

    // A program folder of its own, with a configuration that names the ROMs.
    char folder[] = "/tmp/multiplay-run-XXXXXX";
    if (!mkdtemp(folder)) return usage("cannot make a folder");
    const std::string programFolder = std::string(folder) + "/";
    if (FILE* cfg = std::fopen((programFolder + "C64.CFG").c_str(), "w")) {
        // Joystick 2 on key set 1, for the script; disks written back
        // continuously, which no game may do.
        std::fprintf(cfg, "$ROMPATH=%s/\n$SOUNDENABLE=0\n$CONTROLPORT2=1\n$CONTROLPORT2MODE=2\n$DISKSAVEMODE=2\n", options.roms.c_str());
        std::fclose(cfg);
    }
    hostServices.statusText = recordText;
    hostServices.netPlayDialog = answerDialog;
    hostServices.newPlayExchange = newLink;

    EmulatorSession session;
    const char* args[] = {"vrn"};
    session.setCommandLine(String(programFolder.c_str()), 1, args);
    std::thread emulation([&] { session.run(); });
    for (int i = 0; i < 500 && !sessionLink.sessionActive.load(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EmulatorSession::requestMultiPlay(options.file.c_str());
    if (options.script) {
        while (!gameRunning.load() && dialogCalls.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        playScript();
    }
    emulation.join();
    std::remove((programFolder + "C64.CFG").c_str());
    rmdir(folder);

    for (const std::string& t : texts) std::printf("status: %s\n", t.c_str());
    std::printf("frames played: %d\n", framesPlayed.load());
    if (framesPlayed.load() > 0) std::printf("joystick frames: %d\ntyped: %s\n", joystickFrames.load(), typed.c_str());
    if (options.script)
        std::printf("disk save mode during the game: %d, after it: %d\n", saveModeDuring.load(), saveModeAfter.load());
    return framesPlayed.load() == options.frames ? 0 : 3;
}
