// What network play needs of the network: a link between the players'
// machines that starts one game and then, once per frame, hands every
// player's input record to every machine. The platform layer (host/)
// provides it; the emulation side sees no socket.
#pragma once
#include <cstdint>

#include "foundation/string.h"

// How the user wants to play, as the window's dialog asks it.
struct NetPlayChoice {
    int hosting = 0;     // 1 host a game, 0 join one
    String address;      // joining: the host; hosting: the address to listen on ("" = every interface)
    int port = 27886;    // TCP port
    int players = 2;     // hosting: players to wait for, 2 to 7
    String game;         // hosting: the game's name from the list
};

// What the link reports back while it waits and plays.
struct PlayExchangeEvents {
    void* context = nullptr;
    // 1 when the user wants to stop waiting (quitting the program).
    int (*stopWaiting)(void* context) = nullptr;
    // A player left the game (the game goes on with the others).
    void (*playerLeft)(void* context, int player) = nullptr;
    // A line for the user about the start (a player refused, waiting).
    void (*notice)(void* context, const char* text) = nullptr;
    // Joining: the host offers `game`. 1 when it is in the local game list,
    // with this machine's settings for it in `settings`.
    int (*acceptGame)(void* context, const char* game, String& settings) = nullptr;
};

class PlayExchange {
public:
    virtual ~PlayExchange() = default;
    // Starts a game: hosting, waits for the players and offers the choice's
    // game with `settings`; joining, connects and takes the host's game.
    // 1 when the game starts; 0 with problem() telling why.
    virtual int open(const NetPlayChoice& choice, const String& settings, const PlayExchangeEvents& events) = 0;
    // One frame: the local record out, every player's record in (player
    // order) into `records`, room for `maxRecords`. The number of records;
    // 0 when the game cannot go on.
    virtual int exchange(const uint8_t* local, uint8_t* records, int maxRecords) = 0;
    virtual void close() = 0;
    virtual int playerNumber() const = 0;  // 1 for the host
    virtual int playerCount() const = 0;
    virtual String gameName() const = 0;   // the game that started
    virtual String problem() const = 0;
};
