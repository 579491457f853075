/*
 * Opens the TCP connections of a lockstep game and trades one input record per player for each
 * frame. open() resets the link through close(), then either listens and admits joiners one at a
 * time or connects to a host; both ways end by setting hosting, player, count and frame, on which
 * exchange() depends. Bytes from a socket collect in a MessageReader, come out as whole messages
 * and pass a decode function before use. The waits for players and messages are cut into short
 * polls, so that the deadline and the user's stop are both noticed.
 */
#include "host/netplay/lockstep_link.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

using namespace lockstep;

namespace {

constexpr int kPollSliceMs = 20;  // how often a wait asks whether the user quits

// Leaves the descriptor at -1, so a second call does nothing and cannot close a number the system
// has since given to another file.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void tuneSocket(int fd) {
    int one = 1;
    // Each side waits for the other's small records, so Nagle's algorithm, which holds small
    // segments back until earlier data is acknowledged, would delay frames.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A peer that stops reading must not hold a send for ever.
    timeval limit = {2, 0};
    // When the limit passes without progress, send() fails with EAGAIN, which sendMessage()
    // reports as a failed connection.
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

std::string portText(int port) { return std::to_string(port); }

// Connects with a bounded wait; -1 when no address answers in time.
int connectWithin(const addrinfo* address, int timeoutMs) {
    int fd = socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
    if (fd < 0) return -1;
    int flags = fcntl(fd, F_GETFL);
    // Non-blocking for the connect alone: the call returns at once with EINPROGRESS and poll() can
    // bound the wait.
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    if (connect(fd, address->ai_addr, address->ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            closeFd(fd);
            return -1;
        }
        pollfd p = {fd, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        // Writable only means that the attempt has ended, since a refused connection wakes poll()
        // too; SO_ERROR tells whether it succeeded.
        if (poll(&p, 1, timeoutMs) != 1 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error) {
            closeFd(fd);
            return -1;
        }
    }
    // Back to blocking, since sendMessage() takes EAGAIN for a failure and relies on the send
    // timeout instead.
    fcntl(fd, F_SETFL, flags);
    tuneSocket(fd);
    return fd;
}

// Low byte first, as read32() in lockstep_message.cpp expects: 0x01020304 is stored as 04 03 02
// 01.
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

// Not moved by changes of the wall clock, so a deadline computed from it keeps its length.
int64_t monotonicMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int sendMessage(int fd, MessageType type, const void* payload, size_t size) {
    uint8_t bytes[kHeaderSize + kMaxPayload];
    size_t length = encodeMessage(type, static_cast<const uint8_t*>(payload), size, bytes);
    if (!length || fd < 0) return 0;
    size_t sent = 0;
    while (sent < length) {
        // The kernel may take only part of the bytes, so the loop goes on from sent. MSG_NOSIGNAL
        // turns the SIGPIPE of a closed connection into an error return; the signal would by
        // default end the process.
        ssize_t n = send(fd, bytes + sent, length - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        sent += size_t(n);
    }
    return 1;
}

LockstepLink::LockstepLink() = default;
LockstepLink::~LockstepLink() { close(); }

int LockstepLink::stopRequested() { return events.stopWaiting && events.stopWaiting(events.context); }

void LockstepLink::notice(const std::string& text) {
    if (events.notice) events.notice(events.context, text.c_str());
}

int LockstepLink::open(const NetPlayChoice& choice, const String& settings, const PlayExchangeEvents& e) {
    close();
    // Stored before anything waits, because stopRequested() and notice() read it.
    events = e;
    // Checked here and not in listen(), which also takes 0 for a free port.
    if (choice.port < 1 || choice.port > 65535) {
        why = "The port must be 1 to 65535";
        return 0;
    }
    if (!choice.hosting) return join(choice.address.c_str(), choice.port);
    return listen(choice.address.c_str(), choice.port) &&
           waitForPlayers(choice.players, choice.game.c_str(), settings.c_str());
}

int LockstepLink::listen(const char* address, int port) {
    closeFd(listenFd);
    addrinfo hints = {};
    // With an address either IP version may match; without one, AI_PASSIVE and AF_INET give the
    // IPv4 wildcard address.
    hints.ai_family = address && *address ? AF_UNSPEC : AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* list = nullptr;
    if (getaddrinfo(address && *address ? address : nullptr, portText(port).c_str(), &hints, &list) != 0 || !list) {
        why = std::string("Cannot listen on the address ") + (address ? address : "");
        return 0;
    }
    for (addrinfo* a = list; a && listenFd < 0; a = a->ai_next) {
        int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        int one = 1;
        // Lets the port be bound again while connections of an earlier game linger in TIME_WAIT.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 8) == 0) {
            listenFd = fd;
            sockaddr_storage bound = {};
            socklen_t length = sizeof bound;
            // For port 0 the system picks the number, so the real one is read back for
            // boundPort().
            getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
            listenPort = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                                     : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
        } else {
            ::close(fd);
        }
    }
    freeaddrinfo(list);
    if (listenFd < 0) why = "Cannot listen on port " + portText(port) + ": " + std::strerror(errno);
    return listenFd >= 0;
}

int LockstepLink::receive(int fd, MessageReader& reader, Message& out, int64_t deadline) {
    for (;;) {
        const char* problem = "";
        // The reader is asked before the socket: one recv() may have brought several messages, and
        // poll() would not wake for one that is already buffered.
        Parse parse = reader.next(out, problem);
        if (parse == Parse::Complete) return 1;
        if (parse == Parse::Bad) {
            why = std::string("The other machine sent ") + problem;
            return 0;
        }
        if (stopRequested()) {
            why = "Stopped";
            return 0;
        }
        const int64_t left = deadline - monotonicMs();
        if (left <= 0) {
            why = "The other machine did not answer in time";
            return 0;
        }
        pollfd p = {fd, POLLIN, 0};
        // With 5000 ms left this waits 20 ms at most, with 7 ms left only 7.
        int ready = poll(&p, 1, int(std::min<int64_t>(left, kPollSliceMs)));
        if (ready < 0 && errno != EINTR) {
            why = "The connection failed";
            return 0;
        }
        // The slice ran out or a signal came: go round again, past the checks for a stop and the
        // deadline.
        if (ready <= 0) continue;
        ssize_t n = recv(fd, reader.space(), reader.spaceLeft(), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            why = "The other machine closed the connection";
            return 0;
        }
        reader.added(size_t(n));
    }
}

// Runs one joiner's handshake: the game's name goes out, and a Hello with the joiner's settings or
// a Refuse comes back. Returns 1 only when the settings agree. The caller keeps fd and closes it
// on 0.
int LockstepLink::offerGame(int fd, MessageReader& reader, const std::string& settings) {
    if (!sendMessage(fd, MessageType::Offer, game.data(), game.size())) return 0;
    Message m;
    if (!receive(fd, reader, m, monotonicMs() + timeouts.handshakeMs)) {
        notice("A player could not join: " + why);
        return 0;
    }
    std::string text;
    if (!decodeText(m, text)) {
        notice("A player could not join: a message out of order");
        return 0;
    }
    if (m.type == MessageType::Refuse) {
        notice("A player refused the game: " + text);
        return 0;
    }
    // decodeText() also lets an Offer through, which has no place here.
    if (m.type != MessageType::Hello) return 0;
    const std::string differs = firstDifferentSetting(settings, text);
    if (!differs.empty()) {
        const std::string reason = "The setting \"" + differs + "\" differs between the players";
        // join() puts this text in its own why, so both sides learn which setting differs.
        sendMessage(fd, MessageType::Refuse, reason.data(), reason.size());
        notice("A player was refused: " + reason);
        return 0;
    }
    return 1;
}

int LockstepLink::waitForPlayers(int players, const std::string& gameName, const std::string& settings) {
    if (players < 2 || players > kMaxPlayers) {
        why = "A game has 2 to 7 players";
        return 0;
    }
    if (listenFd < 0) {
        why = "Not listening";
        return 0;
    }
    if (gameName.empty() || gameName.size() > kMaxText || settings.size() > kMaxText) {
        why = "No game to offer";
        return 0;
    }
    game = gameName;
    peers.clear();
    const int64_t deadline = monotonicMs() + timeouts.joinWaitMs;
    // Matches no real count, so the first pass announces as well. For 3 players the notices are "1
    // of 3", then "2 of 3" after the first joiner.
    size_t announced = size_t(-1);
    while (int(peers.size()) < players - 1) {
        if (announced != peers.size()) {
            announced = peers.size();
            notice("Waiting for players: " + std::to_string(peers.size() + 1) + " of " + std::to_string(players));
        }
        if (stopRequested()) {
            why = "Stopped";
            close();
            return 0;
        }
        if (monotonicMs() > deadline) {
            why = "Not enough players came";
            close();
            return 0;
        }
        pollfd p = {listenFd, POLLIN, 0};
        if (poll(&p, 1, kPollSliceMs) != 1) continue;
        int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        tuneSocket(fd);
        auto peer = std::make_unique<Peer>();
        peer->fd = fd;
        // The host is player 1, so the first joiner is 2. A refused joiner uses up no number, as
        // peers has not grown.
        peer->player = int(peers.size()) + 2;
        if (offerGame(fd, peer->reader, settings)) {
            peers.push_back(std::move(peer));
        } else {
            ::close(fd);
        }
    }
    // The game is full: nobody else may connect.
    closeFd(listenFd);
    // Sent only when everyone is in, because it carries the final player count. The two bytes are
    // in the order decodeStart() reads.
    for (auto& peer : peers) {
        uint8_t start[2] = {uint8_t(peer->player), uint8_t(players)};
        if (!sendMessage(peer->fd, MessageType::Start, start, sizeof start)) {
            why = "A player left before the start";
            close();
            return 0;
        }
    }
    hosting = 1;
    player = 1;
    count = players;
    // Host and joiners both begin at 0 and must agree on the number from here on.
    frame = 0;
    return 1;
}

int LockstepLink::join(const char* address, int port) {
    if (!address || !*address) {
        why = "No address to join";
        return 0;
    }
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(address, portText(port).c_str(), &hints, &list) != 0 || !list) {
        why = std::string("Unknown address ") + address;
        return 0;
    }
    // Tries the addresses in turn, each for up to connectMs. Expects hostFd to be -1, as close()
    // leaves it; with a connection still open the loop would not run.
    for (addrinfo* a = list; a && hostFd < 0; a = a->ai_next) hostFd = connectWithin(a, timeouts.connectMs);
    freeaddrinfo(list);
    if (hostFd < 0) {
        why = std::string("No game at ") + address + " port " + portText(port);
        return 0;
    }
    Message m;
    std::string offered;
    if (!receive(hostFd, hostReader, m, monotonicMs() + timeouts.handshakeMs) || !decodeText(m, offered) ||
        m.type != MessageType::Offer) {
        if (why.empty()) why = "The host sent something else than a game";
        close();
        return 0;
    }
    String settings;
    // The callback judges the offered game and fills in settings, which go back in the Hello for
    // the host to compare. Without a callback the game is refused.
    if (!events.acceptGame || !events.acceptGame(events.context, offered.c_str(), settings)) {
        const std::string reason = "The game is not in this player's game list";
        sendMessage(hostFd, MessageType::Refuse, reason.data(), reason.size());
        why = "The host's game is not in the game list: " + offered;
        close();
        return 0;
    }
    const size_t settingsLength = std::strlen(settings.c_str());
    if (!sendMessage(hostFd, MessageType::Hello, settings.c_str(), settingsLength)) {
        why = "The host closed the connection";
        close();
        return 0;
    }
    notice("Waiting for the game to start");
    // The long joinWaitMs and not handshakeMs: the host sends Start only after its last player has
    // joined.
    if (!receive(hostFd, hostReader, m, monotonicMs() + timeouts.joinWaitMs)) {
        close();
        return 0;
    }
    std::string reason;
    if (m.type == MessageType::Refuse && decodeText(m, reason)) {
        why = reason;
        close();
        return 0;
    }
    int number = 0, players = 0;
    if (!decodeStart(m, number, players)) {
        why = "The host sent a wrong start";
        close();
        return 0;
    }
    // Written only after the whole handshake. With hosting 0 and hostFd open, exchange() takes the
    // joiner's branch.
    game = offered;
    hosting = 0;
    player = number;
    count = players;
    frame = 0;
    return 1;
}

// Moves the later peers down one place, so a loop over peers must step its index back, walk
// backwards or stop after a drop. Player numbers do not move: when player 2 leaves a game of
// three, count becomes 2 and the other joiner is still player 3.
void LockstepLink::dropPeer(size_t index) {
    // Saved first, because erase() destroys the Peer.
    const int gone = peers[index]->player;
    ::close(peers[index]->fd);
    peers.erase(peers.begin() + long(index));
    leftThisFrame.push_back(gone);
    count = int(peers.size()) + 1;
    if (events.playerLeft) events.playerLeft(events.context, gone);
}

int LockstepLink::exchange(const uint8_t* local, uint8_t* records, int maxRecords) {
    if (hosting) return exchangeAsHost(local, records, maxRecords);
    if (hostFd >= 0) return exchangeAsJoiner(local, records, maxRecords);
    why = "No game";
    return 0;
}

// Collects this frame's record from every peer, then sends the full set to all. Each pass drains
// the readers, lists the peers still missing and polls only those, until nobody is missing or the
// late ones are dropped. With no peers left it still succeeds, with the host's record alone.
int LockstepLink::exchangeAsHost(const uint8_t* local, uint8_t* records, int maxRecords) {
    for (auto& peer : peers) peer->hasRecord = 0;
    const int64_t deadline = monotonicMs() + timeouts.frameMs;
    for (;;) {
        // Whole messages already read first; a peer that sends anything but
        // this frame's record is dropped. At most six joiners: the wait
        // list needs no allocation each frame.
        pollfd waiting[kMaxPlayers];
        nfds_t waitingCount = 0;
        for (size_t i = 0; i < peers.size(); i++) {
            Peer& peer = *peers[i];
            if (peer.hasRecord) continue;
            Message m;
            const char* problem = "";
            Parse parse = peer.reader.next(m, problem);
            uint32_t number = 0;
            if (parse == Parse::NeedMore) {
                waiting[waitingCount++] = {peer.fd, POLLIN, 0};
            } else if (parse == Parse::Complete && decodeFrame(m, number, peer.record) && number == frame) {
                peer.hasRecord = 1;
            } else {
                // The next peer has moved into this slot, so it must be visited again. At i = 0
                // the unsigned index wraps and the loop's increment brings it back to 0.
                dropPeer(i--);
            }
        }
        if (waitingCount == 0) break;
        if (stopRequested()) {
            why = "Stopped";
            return 0;
        }
        const int64_t left = deadline - monotonicMs();
        if (left <= 0) {
            // Stalled too long: the game goes on without them.
            for (size_t i = peers.size(); i-- > 0;)
                if (!peers[i]->hasRecord) dropPeer(i);
            break;
        }
        if (poll(waiting, waitingCount, int(std::min<int64_t>(left, kPollSliceMs))) <= 0) continue;
        for (nfds_t w = 0; w < waitingCount; w++) {
            const pollfd& p = waiting[w];
            // Hang-ups and errors count too: recv() then returns 0 or fails, which leads to the
            // drop below.
            if (!p.revents) continue;
            // Searched by descriptor, because waiting leaves out peers whose record is in, and a
            // drop earlier in this loop shifts the indexes.
            for (size_t i = 0; i < peers.size(); i++) {
                Peer& peer = *peers[i];
                if (peer.fd != p.fd) continue;
                ssize_t n = recv(p.fd, peer.reader.space(), peer.reader.spaceLeft(), 0);
                if (n > 0)
                    peer.reader.added(size_t(n));
                else if (n == 0 || (errno != EINTR && errno != EAGAIN))
                    dropPeer(i);
                // Also needed after a drop, when the reference peer no longer points to a live
                // object.
                break;
            }
        }
    }
    // The records of the players still there, in player order (the peers
    // are kept in that order).
    uint8_t payload[5 + kMaxPlayers * kRecordSize];
    // The layout decodeFrames() reads: 4 bytes of frame number, 1 byte of player count, then the
    // records.
    put32(payload, frame);
    const int n = int(peers.size()) + 1;
    payload[4] = uint8_t(n);
    std::memcpy(payload + 5, local, kRecordSize);
    // Slot 0 is the host's. The slots are packed: without player 2, player 3's record stands in
    // slot 1.
    for (size_t i = 0; i < peers.size(); i++) std::memcpy(payload + 5 + (i + 1) * kRecordSize, peers[i]->record, kRecordSize);
    std::vector<int> leftNow;
    // Emptied before sending, so each departure is told once.
    leftNow.swap(leftThisFrame);
    for (auto& peer : peers) {
        // A peer that cannot be reached shows on the next frame.
        for (int gone : leftNow) {
            uint8_t who = uint8_t(gone);
            // Left goes ahead of Frames, since a joiner's exchange returns at Frames and must know
            // of the departure by then.
            sendMessage(peer->fd, MessageType::Left, &who, 1);
        }
        sendMessage(peer->fd, MessageType::Frames, payload, size_t(5 + n * kRecordSize));
    }
    frame++;
    count = n;
    // The result is the number of players even when fewer records fit: with 4 players and
    // maxRecords 2, two are copied and 4 is returned. A negative maxRecords copies nothing.
    const int copied = std::min(n, std::max(maxRecords, 0));
    std::memcpy(records, payload + 5, size_t(copied) * kRecordSize);
    return n;
}

// Sends this machine's record, then reads until the host's set for the same frame arrives. With
// the default timeouts it waits up to 12 s, against the host's 5 s.
int LockstepLink::exchangeAsJoiner(const uint8_t* local, uint8_t* records, int maxRecords) {
    uint8_t payload[4 + kRecordSize];
    put32(payload, frame);
    std::memcpy(payload + 4, local, kRecordSize);
    if (!sendMessage(hostFd, MessageType::Frame, payload, sizeof payload)) {
        why = "The host left";
        return 0;
    }
    // Longer than the host's own wait, so a stalled third player is dropped
    // by the host before this wait gives up.
    const int64_t deadline = monotonicMs() + 2 * int64_t(timeouts.frameMs) + 2000;
    for (;;) {
        Message m;
        if (!receive(hostFd, hostReader, m, deadline)) return 0;
        int gone = 0;
        // Several departures may come before the records; the deadline is not extended for them.
        if (decodeLeft(m, gone)) {
            if (events.playerLeft) events.playerLeft(events.context, gone);
            continue;
        }
        uint32_t number = 0;
        int n = 0;
        uint8_t all[kMaxPlayers * kRecordSize];
        // Records of another frame would make this machine apply different input from the others,
        // so the exchange fails instead.
        if (!decodeFrames(m, number, n, all) || number != frame) {
            why = "The host sent records out of step";
            return 0;
        }
        frame++;
        count = n;
        const int copied = std::min(n, std::max(maxRecords, 0));
        std::memcpy(records, all, size_t(copied) * kRecordSize);
        return n;
    }
}

// Can be called repeatedly, as every descriptor is forgotten once closed. The reason in why stays,
// so problem() still tells it afterwards.
void LockstepLink::close() {
    closeFd(listenFd);
    closeFd(hostFd);
    for (auto& peer : peers) ::close(peer->fd);
    peers.clear();
    leftThisFrame.clear();
    // Bytes left over from the old connection would otherwise be read as the start of the next
    // one's first message.
    hostReader = MessageReader();
    hosting = 0;
    frame = 0;
}
