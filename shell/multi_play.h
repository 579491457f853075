// Network play: two to seven machines run the same game in lock step. Every
// machine emulates the whole C64; what travels each frame is only every
// player's input record (PlayValues), through the platform's PlayExchange.
// Every machine starts the game from a hard reset with the same file (its
// name carries the system mode, the loading device and the file's byte sum),
// the same random seed and the same settings, and applies all players'
// combined input at every frame.
//
// The whole session runs on the emulation thread inside start(): the window's
// dialog chooses hosting or joining, the link starts the game, the game runs
// its own frame loop until a player ends it, and the dialog comes back until
// the user closes it.
//
// A peer is outside input: it can name a game only by its exact name in the
// local game list, its records only reach the C64's keys, joysticks,
// paddles, RESTORE and the lockstep disk swap, and no disk is written back
// to a host file while a game runs (the user is asked afterwards).
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/string.h"
#include "shell/control_port.h"
#include "shell/play_exchange.h"

// One game of the list: the name offered to the other players and what it
// stands for here.
struct GameEntry {
    String name;     // "file,index (PAL Device:8 CRC:1a2b)"
    String file;     // without folder
    int index = 0;   // entry inside the file
    int device = 0;  // 0 cartridge, 1 tape or program, 8 to 11 disk
};

class MultiPlay {
public:
    static constexpr int gameListBytes = 65536;  // the names, each with its zero byte, and the closing one
    static constexpr int maxPlayers = 7;
    static constexpr int exchangeBytes = 200;     // seven 28-byte records

    // multi_play.cpp: the session
    MultiPlay();
    ~MultiPlay();
    MultiPlay(const MultiPlay&) = delete;
    MultiPlay& operator=(const MultiPlay&) = delete;
    // A message in the picture (the status bar without one), then, when
    // asked, the short pause that lets it be read.
    static void showMessage(const char* text, int pause);
    // Runs the whole network session with the device's folder or the file;
    // returns when the user has left the dialog.
    void start(int device, const char* folder, const char* fileName, int index);
    // The frame's exchange (processMultiPlayInput): the local record out,
    // every player's record of this frame into `records`, in player order.
    int exchangePlayValues(const PlayValues& local, PlayValues* records, int max);
    void onPlayerDropped(int player);

    // multi_play_games.cpp: the game list
    void buildGameList(int device, const char* folder, const char* fileName, int index);
    // The entry named exactly `name`; null for any other name.
    const GameEntry* findGame(const char* name) const;
    // What must agree between the players besides the name, as
    // "name=value" lines.
    String settingsFor(const GameEntry& game) const;
    // The 32-bit sum of the file's bytes; 0 when it cannot be read.
    static uint32_t fileByteSum(const char* path);
    // The system mode's name in game names: "PAL", "NTSC2", "NTSC1".
    static const char* systemName(int systemMode);

    // multi_play_session.cpp: one game
    // Loads the game and runs the frame loop until it ends.
    void runSession(const GameEntry& game);
    void runMultiPlayLoop();
    // Before a game: the changed-disk question for its drive. After it: the
    // changed disks may be written back, on the user's yes.
    int askBeforeGame(const GameEntry& game);
    void offerDiskWriteBack();

    std::vector<GameEntry> games;
    int playerNumber = 0;
    int playerCount = 0;
    String gameName;
    int gameIndex = 0;
    int restoreScreenMode = -1;  // display mode to return to, -1 none
    int device = -1;             // as start() was given it
    String folder;               // ends in "/"
    NetPlayChoice lastChoice;    // the dialog opens with the last answers
    uint8_t exchangeBuffer[exchangeBytes] = {};
    PlayExchange* link = nullptr;  // the running game's
    int linkFailed = 0;            // the link could not go on: the game ends
    // Ends every game after this many frames (the lockstep test tool); 0 none.
    int frameLimit = 0;
    int framesPlayed = 0;
    int savedDiskSaveMode = -1;    // DISKSAVEMODE while a game runs
};
