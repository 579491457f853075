// The line blocks the C64 shares with its drives: the serial bus and the
// parallel cable. Line levels are bytes; released lines read 0xFF.
#pragma once
#include <cstdint>

struct SerialBus {
    uint32_t serC64Out = 0;             // NOT DDRA OR PRA of CIA2 port A
    uint32_t serC64In = 0xFF;           // the bus as the C64 sees it
    uint32_t serC1541Out[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // Bit n set while drive n exists: only existing drives take part in the
    // ATN acknowledge.
    uint32_t drivesPresent = 0;
};

struct ParallelCable {
    uint32_t parC64Out = 0xFF;          // NOT DDRB OR PRB of CIA2 port B
    uint32_t parC64In = 0xFF;           // the cable byte as the C64 reads it
    uint32_t parC64InFlag = 0;          // handshake from drive 1
    uint32_t parC64OutFlag = 0;         // 0x10 on every port B access
};
