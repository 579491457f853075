// The lockstep link on loopback: a host and its joiners in one process, each
// player on a thread of its own as each would be on a machine of its own.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/netplay/lockstep_link.h"

using namespace lockstep;

namespace {

const char* const kGame = "game.d64,0 (PAL Device:8 CRC:1234)";
const char* const kSettings = "SID model=0\nREU=0\n";

// One player's link and what it was told.
struct Player {
    LockstepLink link;
    std::string settings = kSettings;
    std::string knownGame = kGame;
    // Guards left: the playerLeft callback appends to it from whichever thread calls it, while
    // leftPlayers copies it out.
    std::mutex lock;
    std::vector<int> left;
    // Atomic because one thread sets it while another polls it through stopWaiting.
    std::atomic<int> stop{0};

    // The callbacks get this object back as their context, so a Player must keep its address for
    // as long as its link is in use.
    Player() {
        // Short limits keep the failure tests quick. Tests read these values again for their time
        // bounds or lower them before waiting, so a change here shifts what they measure.
        link.timeouts.frameMs = 400;
        link.timeouts.handshakeMs = 3000;
        link.timeouts.joinWaitMs = 10000;
        link.events.context = this;
        link.events.stopWaiting = [](void* c) { return static_cast<Player*>(c)->stop.load(); };
        link.events.playerLeft = [](void* c, int player) {
            Player& p = *static_cast<Player*>(c);
            std::lock_guard<std::mutex> guard(p.lock);
            p.left.push_back(player);
        };
        link.events.acceptGame = [](void* c, const char* game, String& settings) {
            Player& p = *static_cast<Player*>(c);
            // Compares the whole text, so a single different digit in the CRC is enough to turn
            // the game down with 0.
            if (p.knownGame != game) return 0;
            settings = String(p.settings.c_str());
            return 1;
        };
    }
    // Hands out a copy made under the lock, so the caller can compare it without holding anything.
    std::vector<int> leftPlayers() {
        std::lock_guard<std::mutex> guard(lock);
        return left;
    }
};

// The record a player sends in a frame: its number and the frame.
void recordOf(int player, uint32_t frame, uint8_t out[kRecordSize]) {
    // Clears the whole record first, so the bytes that carry neither number nor frame do not hold
    // stack leftovers.
    std::memset(out, 0, kRecordSize);
    out[0] = uint8_t(player);
    // The frame goes in and comes out by memcpy in the machine's own byte order, which is enough
    // because both ends run in this process. It needs a record of at least 8 bytes.
    std::memcpy(out + 4, &frame, 4);
}

// A host waiting on a free loopback port and its joiners, started.
struct Game {
    // Index 0 is the host and index i is player i + 1. The pointers keep each Player in place
    // while the vector grows.
    std::vector<std::unique_ptr<Player>> players;
    int port = 0;

    // Returns 1 when every player's link has started.
    int start(int count) {
        for (int i = 0; i < count; i++) players.push_back(std::make_unique<Player>());
        return startPlayers();
    }
    // Expects players to be filled already. Gives 0 when the host cannot listen or any link
    // reports failure, but only after all threads have ended.
    int startPlayers() {
        Player& host = *players[0];
        // Port 0 lets the system pick a free port, which boundPort then reports. Listening comes
        // before any thread starts, so no joiner can call too early.
        if (!host.link.listen("127.0.0.1", 0)) return 0;
        port = host.link.boundPort();
        // One int per thread, sized up front: each thread writes only its own element and nothing
        // is reallocated meanwhile. A vector<bool> would pack neighbours into shared bytes and
        // make those writes race.
        std::vector<int> ok(players.size(), 0);
        std::vector<std::thread> threads;
        // The count handed over includes the host itself, so 3 means waiting for two joiners.
        threads.emplace_back([&] { ok[0] = host.link.waitForPlayers(int(players.size()), kGame, host.settings); });
        for (size_t i = 1; i < players.size(); i++) {
            // One after the other, so the player numbers follow the order.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            // The index is captured by value, since the loop moves on while the thread is still
            // running.
            threads.emplace_back([&, i] { ok[i] = players[i]->link.join("127.0.0.1", port); });
        }
        for (auto& t : threads) t.join();
        for (int v : ok)
            if (!v) return 0;
        return 1;
    }
};

// Every player runs `frames` exchanges on its own thread; results[p][f] is
// what player p got in frame f (the players' numbers in record order).
using Seen = std::vector<std::vector<std::vector<int>>>;
// With the default stopAfter of -1 nobody stops. With stopAfter 10 and stopper 2, the player at
// index 2 finishes frames 0 to 9 and leaves before exchanging frame 10. It closes its link, or
// with closeWhenStopping false just falls silent with the connection open.
Seen playFrames(Game& game, int frames, int stopAfter = -1, size_t stopper = 0, bool closeWhenStopping = true) {
    Seen seen(game.players.size());
    std::vector<std::thread> threads;
    for (size_t p = 0; p < game.players.size(); p++) {
        threads.emplace_back([&, p] {
            Player& player = *game.players[p];
            for (int f = 0; f < frames; f++) {
                if (p == stopper && f == stopAfter) {
                    if (closeWhenStopping) player.link.close();
                    return;
                }
                uint8_t local[kRecordSize], records[kMaxPlayers * kRecordSize];
                // Uses the number the link was given instead of p + 1, so a wrong assignment shows
                // up in the results.
                recordOf(player.link.playerNumber(), uint32_t(f), local);
                int n = player.link.exchange(local, records, kMaxPlayers);
                // Without records the game is over for this player. Its row stays shorter than
                // frames, which is why the tests check the row's size before its content.
                if (n == 0) return;
                std::vector<int> order;
                for (int i = 0; i < n; i++) {
                    uint32_t frame;
                    std::memcpy(&frame, records + i * kRecordSize + 4, 4);
                    // A record that belongs to another frame becomes -1, which is no player's
                    // number. If player 2's record of frame 4 turned up in frame 5, the row would
                    // read {1, -1, 3} and the comparison would fail.
                    order.push_back(frame == uint32_t(f) ? records[i * kRecordSize] : -1);
                }
                seen[p].push_back(order);
            }
        });
    }
    for (auto& t : threads) t.join();
    return seen;
}

// A plain connection to the loopback port, as any program could make one;
// -1 when nobody listens.
int connectLoopback(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) return fd;
    // The failed socket is closed here, so a caller only has to close a descriptor it actually
    // received.
    close(fd);
    return -1;
}

}  // namespace

TEST(LockstepLink, EveryPlayerGetsEveryRecordOfTheFrameInPlayerOrder) {
    // The smallest and the largest allowed game, and one in between.
    for (int count : {2, 3, 7}) {
        Game game;
        ASSERT_TRUE(game.start(count)) << count;
        std::vector<int> expected;
        for (int p = 1; p <= count; p++) {
            expected.push_back(p);
            EXPECT_EQ(game.players[size_t(p - 1)]->link.playerNumber(), p);
            EXPECT_EQ(game.players[size_t(p - 1)]->link.playerCount(), count);
            EXPECT_EQ(std::string(game.players[size_t(p - 1)]->link.gameName().c_str()), kGame);
        }
        const int frames = 60;
        Seen seen = playFrames(game, frames);
        for (int p = 0; p < count; p++) {
            // The size has to be asserted first: the loop below would pass over a row that ended
            // early without noticing the missing frames.
            ASSERT_EQ(seen[size_t(p)].size(), size_t(frames)) << count << " players, player " << p + 1;
            for (const auto& order : seen[size_t(p)]) EXPECT_EQ(order, expected);
        }
    }
}

TEST(LockstepLink, APlayerWhoLeavesIsToldToTheOthersAndTheGameGoesOn) {
    Game game;
    ASSERT_TRUE(game.start(3));
    Seen seen = playFrames(game, 40, 10, 2);  // player 3 closes before frame 10
    // Indices 0 and 1 are players 1 and 2, the ones who stay. They must reach all 40 frames, with
    // three records up to frame 9 and two from frame 10 on.
    for (size_t p : {size_t(0), size_t(1)}) {
        ASSERT_EQ(seen[p].size(), 40u) << p;
        for (int f = 0; f < 10; f++) EXPECT_EQ(seen[p][size_t(f)], (std::vector<int>{1, 2, 3}));
        for (int f = 10; f < 40; f++) EXPECT_EQ(seen[p][size_t(f)], (std::vector<int>{1, 2})) << f;
        // The list holds exactly one entry, so the departure was reported once and not again in
        // each later frame.
        EXPECT_EQ(game.players[p]->leftPlayers(), std::vector<int>{3});
    }
}

TEST(LockstepLink, AStalledPlayerHoldsEveryoneUntilTheTimeoutDropsThem) {
    Game game;
    ASSERT_TRUE(game.start(3));
    // Player 2 stops sending but keeps its connection open.
    const auto begin = std::chrono::steady_clock::now();
    // Stopper index 1 is player 2. Because its link is not closed, the others see no end of the
    // connection and can only notice the silence.
    Seen seen = playFrames(game, 20, 5, 1, false);
    const auto took = std::chrono::steady_clock::now() - begin;
    for (size_t p : {size_t(0), size_t(2)}) {
        ASSERT_EQ(seen[p].size(), 20u) << p;
        // Nobody ran ahead: frame 5 came only after the wait, and without player 2.
        for (int f = 0; f < 5; f++) EXPECT_EQ(seen[p][size_t(f)], (std::vector<int>{1, 2, 3}));
        for (int f = 5; f < 20; f++) EXPECT_EQ(seen[p][size_t(f)], (std::vector<int>{1, 3}));
        EXPECT_EQ(game.players[p]->leftPlayers(), std::vector<int>{2});
    }
    // The run cannot be shorter than frameMs, 400 ms here, unless player 2 was dropped before its
    // time was up.
    EXPECT_GE(took, std::chrono::milliseconds(game.players[0]->link.timeouts.frameMs));
}

TEST(LockstepLink, AHostThatDisappearsEndsTheJoinersWaitInBoundedTime) {
    Game game;
    ASSERT_TRUE(game.start(2));
    Player& joiner = *game.players[1];
    uint8_t local[kRecordSize] = {}, records[kMaxPlayers * kRecordSize];
    // The host simply stops answering (its connection stays open).
    const auto begin = std::chrono::steady_clock::now();
    // The host's side never calls exchange, so the joiner gets no answer and must give up by
    // itself with 0.
    EXPECT_EQ(joiner.link.exchange(local, records, kMaxPlayers), 0);
    const auto took = std::chrono::steady_clock::now() - begin;
    // With frameMs at 400 the bound comes to 3800 ms.
    EXPECT_LE(took, std::chrono::milliseconds(2 * joiner.link.timeouts.frameMs + 2000 + 1000));
    EXPECT_FALSE(std::string(joiner.link.problem().c_str()).empty());
    // Closed outright, the joiner knows at once.
    game.players[0]->link.close();
    // A fresh pair is needed, since the first joiner's exchange has already failed and could not
    // show how a close is noticed.
    Game second;
    ASSERT_TRUE(second.start(2));
    second.players[0]->link.close();
    const auto again = std::chrono::steady_clock::now();
    EXPECT_EQ(second.players[1]->link.exchange(local, records, kMaxPlayers), 0);
    // Far below the 3800 ms allowed for a silent host, so the close itself must have ended the
    // wait.
    EXPECT_LE(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(1000));
}

TEST(LockstepLink, GamesAreRefusedBeforeTheStartWhenGameOrSettingsDiffer) {
    struct Case {
        const char* what;
        std::string joinerGame, joinerSettings;
        const char* problem;
    };
    // Each joiner departs from the host in one thing only, so the expected problem text can have
    // just one cause.
    const Case cases[] = {
        {"another file (its byte sum differs)", "game.d64,0 (PAL Device:8 CRC:1235)", kSettings, "not in the game list"},
        {"another SID model", kGame, "SID model=1\nREU=0\n", "\"SID model\" differs"},
        {"a setting missing", kGame, "SID model=0\n", "\"REU\" differs"},
    };
    for (const Case& c : cases) {
        Player host, joiner;
        joiner.knownGame = c.joinerGame;
        joiner.settings = c.joinerSettings;
        // A refused joiner does not end the host's wait: it goes on until this limit runs out,
        // once per case, so the limit is kept short.
        host.link.timeouts.joinWaitMs = 1500;
        ASSERT_TRUE(host.link.listen("127.0.0.1", 0));
        // Starts at -1, so the 0 expected below must come from waitForPlayers.
        int hostOk = -1;
        std::thread waiting([&] { hostOk = host.link.waitForPlayers(2, kGame, kSettings); });
        EXPECT_FALSE(joiner.link.join("127.0.0.1", host.link.boundPort())) << c.what;
        EXPECT_NE(std::string(joiner.link.problem().c_str()).find(c.problem), std::string::npos)
            << c.what << ": " << joiner.link.problem().c_str();
        waiting.join();
        EXPECT_EQ(hostOk, 0) << c.what;  // nobody joined in time
    }
}

TEST(LockstepLink, WrongPeersAreDroppedAndAFullGameListensNoMore) {
    Player host, joiner;
    // Bounds how long an incomplete greeting can hold up the host while the next caller is
    // waiting.
    host.link.timeouts.handshakeMs = 500;
    ASSERT_TRUE(host.link.listen("127.0.0.1", 0));
    const int port = host.link.boundPort();
    int hostOk = 0;
    std::thread waiting([&] { hostOk = host.link.waitForPlayers(2, kGame, kSettings); });
    // Three bad callers first: garbage, a message of another version, and one
    // that promises more bytes than a message may have.
    const std::vector<std::vector<uint8_t>> callers = {
        {'G', 'E', 'T', ' ', '/', '\n'},
        {'V', 'L', uint8_t(kVersion + 1), uint8_t(MessageType::Hello), 0, 0, 0, 0},
        {'V', 'L', kVersion, uint8_t(MessageType::Hello), 0xFF, 0xFF, 0xFF, 0x7F},
    };
    // The callers come one at a time, each waiting to be dropped before the next connects. The
    // last one's length bytes FF FF FF 7F, low byte first, promise 2147483647 bytes.
    for (const auto& bytes : callers) {
        int fd = connectLoopback(port);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(send(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
        // The host closes it: reading ends (after the offer it sent first).
        char sink[256];
        // Ends at 0 when the host closes and at -1 when the connection is reset. A host that kept
        // the caller would leave the test hanging here.
        while (recv(fd, sink, sizeof sink, 0) > 0) {
        }
        close(fd);
    }
    ASSERT_TRUE(joiner.link.join("127.0.0.1", port));
    waiting.join();
    EXPECT_TRUE(hostOk);
    // Number 2 shows that the dropped callers used up no player number.
    EXPECT_EQ(joiner.link.playerNumber(), 2);
    // The game is full: its port takes nobody else.
    EXPECT_LT(connectLoopback(port), 0);
}

TEST(LockstepLink, PlayerCountsOutsideTwoToSevenAreRefused) {
    for (int count : {0, 1, 8, 200}) {
        Player host;
        // Listening succeeds for each count, so the refusal that follows is about the count and
        // not the port.
        ASSERT_TRUE(host.link.listen("127.0.0.1", 0));
        EXPECT_FALSE(host.link.waitForPlayers(count, kGame, kSettings)) << count;
    }
    NetPlayChoice choice;
    choice.hosting = 0;
    choice.address = "127.0.0.1";
    // Port 0 names no port a joiner could call, so open must fail.
    choice.port = 0;
    Player joiner;
    EXPECT_FALSE(joiner.link.open(choice, String(kSettings), joiner.link.events));
}

TEST(LockstepLink, QuittingEndsTheWaitForPlayers) {
    Player host;
    ASSERT_TRUE(host.link.listen("127.0.0.1", 0));
    std::thread quit([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        host.stop = 1;
    });
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(host.link.waitForPlayers(2, kGame, kSettings));
    // The wait could last joinWaitMs, 10000 ms, so ending within 2000 shows that the stop flag
    // ended it.
    EXPECT_LE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(2000));
    quit.join();
}
