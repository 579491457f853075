/*
 * Runs network play from the first dialog to the last. start() builds the game list, lets the user
 * host or join, opens an exchange with the other machines and passes the agreed game to
 * runSession(), then shows the dialog again. During a game, exchangePlayValues() trades the local
 * input record for those of all players through `link`, which is set only around runSession(). A
 * failed exchange sets linkFailed, and the frame loop ends the game on seeing it.
 */
#include "shell/multi_play.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "menu/menu_handler.h"
#include "shell/configuration.h"
#include "shell/globals.h"
#include "shell/host_services.h"
#include "shell/input_handler.h"
#include "shell/session_parts.h"
#include "video/display.h"
#include "video/text_screen.h"

namespace {

// Also handed to the exchange as stopWaiting, so the dialog loop and a waiting link go by the same
// flag.
int quitting() { return gInputHandler && gInputHandler->quitRequest.load(); }

int linkStopWaiting(void*) { return quitting(); }
void linkPlayerLeft(void* context, int player) { static_cast<MultiPlay*>(context)->onPlayerDropped(player); }
void linkNotice(void*, const char* text) {
    setStatusText(text);
    MultiPlay::showMessage(text, 0);
}
// The joiner's side of the agreement: the host's game must be in the local list and the disk
// question must be answered before `settings` is filled. On refusal it is left untouched.
int linkAcceptGame(void* context, const char* name, String& settings) {
    MultiPlay& play = *static_cast<MultiPlay*>(context);
    const GameEntry* game = play.findGame(name);
    if (!game || !play.askBeforeGame(*game)) return 0;
    settings = play.settingsFor(*game);
    return 1;
}

// Written byte by byte, so the machine's own byte order does not matter: 258 becomes 2, 1, 0, 0
// and -1 becomes four bytes of 255.
void put32(uint8_t* p, int32_t value) {
    const uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}
int32_t get32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// A record travels as seven little-endian 32-bit integers in field order.
void packRecord(const PlayValues& v, uint8_t* out) {
    // Both paddle X values come before the Y values. unpackRecord must keep the same order, and a
    // new field would also change the 28-byte record size used in exchangePlayValues.
    const int32_t fields[7] = {v.keyEvent, v.joystick1, v.joystick2, v.paddle1X, v.paddle2X, v.paddle1Y, v.paddle2Y};
    for (int i = 0; i < 7; i++) put32(out + 4 * i, fields[i]);
}
PlayValues unpackRecord(const uint8_t* in) {
    PlayValues v;
    int32_t* fields[7] = {&v.keyEvent, &v.joystick1, &v.joystick2, &v.paddle1X, &v.paddle2X, &v.paddle1Y, &v.paddle2Y};
    for (int i = 0; i < 7; i++) *fields[i] = get32(in + 4 * i);
    return v;
}

}  // namespace

MultiPlay::MultiPlay() = default;
MultiPlay::~MultiPlay() = default;

// Without an overlay the text goes to the status bar and `pause` has no effect.
void MultiPlay::showMessage(const char* text, int pause) {
    TextScreen* overlay = gDisplay ? gDisplay->links.overlay : nullptr;
    if (!overlay) {
        setStatusText(text);
        return;
    }
    overlay->messageBox(text);
    if (pause) overlay->shortDelay();
}

void MultiPlay::start(int dev, const char* folderText, const char* fileName, int index) {
    if (gDisplay && !gDisplay->mode().windowed) {
        // Held only while the message is shown in mode 0, then set back to -1, because runSession
        // takes any other value as a mode to switch to.
        restoreScreenMode = gDisplay->screenModeIndex();
        gDisplay->setScreenMode(0);
        showMessage("MultiPlay Only In Windowed Mode!", 1);
        gDisplay->setScreenMode(restoreScreenMode);
        restoreScreenMode = -1;
        return;
    }
    restoreScreenMode = -1;
    device = dev;
    buildGameList(dev, folderText, fileName, index);
    if (games.empty()) {
        showMessage("No MultiPlay Game Here", 1);
        return;
    }
    if (!hostServices.netPlayDialog || !hostServices.newPlayExchange) {
        setStatusText("MultiPlay is not available in this build");
        return;
    }
    std::vector<String> names;
    for (const GameEntry& game : games) names.push_back(game.name);
    // Keeps the last game selected if it is still listed; games[0] exists because an empty list
    // has returned above.
    if (!findGame(lastChoice.game.c_str())) lastChoice.game = games[0].name;
    while (!quitting()) {
        pauseSound();
        // The dialog works on a copy, so a cancelled one leaves the last answers as they were.
        NetPlayChoice choice = lastChoice;
        if (!hostServices.netPlayDialog(names.data(), int(names.size()), choice)) break;
        lastChoice = choice;
        const GameEntry* chosen = nullptr;
        // The host's disk question comes before the link opens. A joiner does not know the game
        // yet and is asked in linkAcceptGame.
        if (choice.hosting) {
            chosen = findGame(choice.game.c_str());
            if (!chosen || !askBeforeGame(*chosen)) continue;
        }
        std::unique_ptr<PlayExchange> exchange(hostServices.newPlayExchange());
        if (!exchange) break;
        PlayExchangeEvents events;
        events.context = this;
        events.stopWaiting = linkStopWaiting;
        events.playerLeft = linkPlayerLeft;
        events.notice = linkNotice;
        events.acceptGame = linkAcceptGame;
        showMessage(choice.hosting ? "Waiting for players" : "Joining MultiPlay game", 0);
        const String settings = chosen ? settingsFor(*chosen) : String();
        if (!exchange->open(choice, settings, events)) {
            const String problem = exchange->problem();
            setStatusText(problem.c_str());
            showMessage(problem.c_str(), 1);
            continue;
        }
        // Joining, the game is the host's, taken from the local list by
        // its exact name (the link asked acceptGame).
        const String startedName = exchange->gameName();
        const GameEntry* game = findGame(startedName.c_str());
        if (!game) continue;
        gameName = game->name;
        playerNumber = exchange->playerNumber();
        playerCount = exchange->playerCount();
        link = exchange.get();
        // A copy, so the running game does not depend on its list entry staying in place.
        const GameEntry running = *game;
        runSession(running);
        link = nullptr;
        exchange->close();
        // Asked after the link is closed, so the answer keeps no other player waiting.
        offerDiskWriteBack();
    }
    setStatusText("");
}

// Returns how many records were written, 0 when there is no link or it failed. With three players
// and a `max` of 2, two records are written while playerCount becomes 3.
int MultiPlay::exchangePlayValues(const PlayValues& local, PlayValues* records, int max) {
    if (!link) return 0;
    uint8_t packed[28];
    packRecord(local, packed);
    std::memcpy(exchangeBuffer, packed, sizeof packed);
    const int count = link->exchange(packed, exchangeBuffer, maxPlayers);
    // Checked before unpacking: seven records take 196 of the buffer's 200 bytes, and a larger
    // count would read past them.
    if (count < 1 || count > maxPlayers) {
        // A joiner's link fails when the host (player 1) is gone.
        if (playerNumber != 1) onPlayerDropped(1);
        linkFailed = 1;
        return 0;
    }
    playerCount = count;
    const int n = count < max ? count : max;
    for (int i = 0; i < n; i++) records[i] = unpackRecord(exchangeBuffer + 28 * i);
    return n;
}

// Only announces the departure; it does not end the game itself.
void MultiPlay::onPlayerDropped(int player) {
    char text[64];
    std::snprintf(text, sizeof text, "Player %d Left MultiPlay Session", player);
    setStatusText(text);
    showMessage(text, 1);
}

