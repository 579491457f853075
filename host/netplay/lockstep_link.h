// The network link of a network game: our own small lockstep exchange over
// TCP. The host (player 1) listens on the port the user chose and takes
// the joiners; every joiner talks to the host only. Each frame every joiner
// sends its input record and waits; the host waits for all of them and sends
// every machine the same records in player order, so every machine applies
// the same input at the same frame. A player who stalls holds everyone up
// (nobody runs ahead) until the frame timeout drops them; a host that is
// gone ends the game on the joiners within a bounded time. Every wait is
// bounded and asks the session whether the user quits.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/netplay/lockstep_message.h"
#include "shell/play_exchange.h"

class LockstepLink : public PlayExchange {
public:
    struct Timeouts {
        int connectMs = 5000;     // a joiner's connect
        int handshakeMs = 30000;  // each answer of the start's conversation (a joiner may ask its user first)
        int frameMs = 5000;       // the host's wait for a frame's records; a joiner waits twice as long and 2 s more
        int joinWaitMs = 600000;  // the host's wait for its players, a joiner's for the start
    };

    // lockstep_link.cpp
    LockstepLink();
    ~LockstepLink() override;
    LockstepLink(const LockstepLink&) = delete;
    LockstepLink& operator=(const LockstepLink&) = delete;

    int open(const NetPlayChoice& choice, const String& settings, const PlayExchangeEvents& events) override;
    // Hosting in two steps: listen on address ("" = every interface) and port
    // (0 = any free one, then boundPort() tells it), then wait for the players.
    int listen(const char* address, int port);
    int boundPort() const { return listenPort; }
    int waitForPlayers(int players, const std::string& game, const std::string& settings);
    int join(const char* address, int port);
    int exchange(const uint8_t* local, uint8_t* records, int maxRecords) override;
    void close() override;

    int playerNumber() const override { return player; }
    int playerCount() const override { return count; }
    String gameName() const override { return String(game.c_str()); }
    String problem() const override { return String(why.c_str()); }

    Timeouts timeouts;
    PlayExchangeEvents events;

private:
    struct Peer {
        int fd = -1;
        int player = 0;
        lockstep::MessageReader reader;
        uint8_t record[lockstep::kRecordSize] = {};  // this frame's, once hasRecord
        int hasRecord = 0;
    };
    // lockstep_link.cpp
    int exchangeAsHost(const uint8_t* local, uint8_t* records, int maxRecords);
    int exchangeAsJoiner(const uint8_t* local, uint8_t* records, int maxRecords);
    // The next message on fd by the deadline (ms of the monotonic clock); 0
    // with `why` set when the peer closed, sent something bad, the time ran
    // out or the user stopped the wait.
    int receive(int fd, lockstep::MessageReader& reader, lockstep::Message& out, int64_t deadline);
    int offerGame(int fd, lockstep::MessageReader& reader, const std::string& settings);
    void dropPeer(size_t index);
    int stopRequested();
    void notice(const std::string& text);

    int listenFd = -1;
    int listenPort = 0;
    int hostFd = -1;  // joining: the connection to the host
    lockstep::MessageReader hostReader;
    std::vector<std::unique_ptr<Peer>> peers;  // hosting: the joiners, by player number
    std::vector<int> leftThisFrame;            // hosting: to be told before the next records
    int hosting = 0;
    int player = 0, count = 0;
    uint32_t frame = 0;
    std::string game, why;
};

// lockstep_link.cpp: the monotonic clock in ms.
int64_t monotonicMs();
// Sends a whole message; 0 when the connection failed.
int sendMessage(int fd, lockstep::MessageType type, const void* payload, size_t size);
