// The exact time of a LOAD through the true drive. The C64 counts its own
// cycles with CIA2's two timers chained while the KERNAL loads a 20-block
// file over the serial bus; every byte is a handshake with the drive's ROM,
// so a drive or link that is off by a cycle anywhere (processor, VIAs, head,
// scheduler, catch-up) ends with another count. The counts below were taken
// from the drive as it stood before its speed work and must never move
// unless the drive's timing is meant to change.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/headless_disk.h"
#include "tests/support/headless_machine.h"
#include "tests/support/test_roms.h"

namespace {

constexpr uint32_t programAddress = 0xC000;
constexpr uint32_t loadAddress = 0x3000;
constexpr int fileBlocks = 20;
constexpr uint32_t fileBytes = fileBlocks * 254 - 2;    // after the load address

uint8_t fileByte(uint32_t i) { return uint8_t(i * 7 + 3 + (i >> 8)); }

// A 35-track disk with one program, "TIMED", at loadAddress: its blocks on
// track 17, ten sectors apart as a drive writes them.
std::vector<uint8_t> timedDisk() {
    std::vector<uint8_t> image(683 * 256, 0);
    auto sector = [&](int track, int s) { return &image[size_t((track - 1) * 21 + s) * 256]; };
    uint8_t* bam = &image[357 * 256];
    bam[0] = 18;
    bam[1] = 1;
    bam[2] = 'A';
    for (int i = 0; i < 16; i++) bam[0x90 + i] = 0xA0;
    bam[0xA2] = 'T';
    bam[0xA3] = 'M';
    bam[0xA5] = '2';
    bam[0xA6] = 'A';
    uint8_t* dir = bam + 256;
    dir[1] = 0xFF;
    dir[2] = 0x82;      // PRG, closed
    dir[3] = 17;
    dir[4] = 0;
    const std::string name = "TIMED";
    for (int i = 0; i < 16; i++) dir[5 + i] = i < int(name.size()) ? uint8_t(name[size_t(i)]) : 0xA0;
    dir[30] = fileBlocks;
    std::vector<uint8_t> file = {uint8_t(loadAddress & 0xFF), uint8_t(loadAddress >> 8)};
    for (uint32_t i = 0; i < fileBytes; i++) file.push_back(fileByte(i));
    int s = 0;
    for (int b = 0; b < fileBlocks; b++) {
        uint8_t* block = sector(17, s);
        const int next = (s + 10) % 21;
        const size_t from = size_t(b) * 254;
        const size_t n = std::min<size_t>(254, file.size() - from);
        if (b + 1 < fileBlocks) {
            block[0] = 17;
            block[1] = uint8_t(next);
        } else {
            block[0] = 0;
            block[1] = uint8_t(n + 1);
        }
        std::copy(file.begin() + long(from), file.begin() + long(from + n), block + 2);
        s = next;
    }
    return image;
}

// At $C000: the cycle count of LOAD"TIMED",8,1 in CIA2 timer B (periods of
// 65,536) and timer A, stopped right after the KERNAL returns; the end
// address and the status after it; then a write of 0 to $C0FF.
const std::vector<uint8_t> timingProgram = {
    0xA9, 0xFF,             //        lda #$ff
    0x8D, 0x04, 0xDD,       //        sta $dd04      ; timer A latch $ffff
    0x8D, 0x05, 0xDD,       //        sta $dd05
    0x8D, 0x06, 0xDD,       //        sta $dd06      ; timer B latch $ffff
    0x8D, 0x07, 0xDD,       //        sta $dd07
    0xA9, 0x51,             //        lda #$51       ; B counts A's underflows, loaded, on
    0x8D, 0x0F, 0xDD,       //        sta $dd0f
    0xA9, 0x01,             //        lda #1
    0xA2, 0x08,             //        ldx #8
    0xA0, 0x01,             //        ldy #1
    0x20, 0xBA, 0xFF,       //        jsr $ffba      ; SETLFS 1,8,1
    0xA9, 0x05,             //        lda #5
    0xA2, 0xC0,             //        ldx #<name
    0xA0, 0xC0,             //        ldy #>name
    0x20, 0xBD, 0xFF,       //        jsr $ffbd      ; SETNAM
    0xA9, 0x11,             //        lda #$11       ; timer A loaded and on
    0x8D, 0x0E, 0xDD,       //        sta $dd0e
    0xA9, 0x00,             //        lda #0
    0x20, 0xD5, 0xFF,       //        jsr $ffd5      ; LOAD
    0x08,                   //        php
    0xA9, 0x00,             //        lda #0
    0x8D, 0x0E, 0xDD,       //        sta $dd0e      ; both timers stop
    0xAD, 0x04, 0xDD,       //        lda $dd04
    0x8D, 0xF0, 0xC0,       //        sta $c0f0
    0xAD, 0x05, 0xDD,       //        lda $dd05
    0x8D, 0xF1, 0xC0,       //        sta $c0f1
    0xAD, 0x06, 0xDD,       //        lda $dd06
    0x8D, 0xF2, 0xC0,       //        sta $c0f2
    0xAD, 0x07, 0xDD,       //        lda $dd07
    0x8D, 0xF3, 0xC0,       //        sta $c0f3
    0x8E, 0xF4, 0xC0,       //        stx $c0f4      ; end address
    0x8C, 0xF5, 0xC0,       //        sty $c0f5
    0x68,                   //        pla
    0x8D, 0xF6, 0xC0,       //        sta $c0f6      ; status: carry = error
    0xA9, 0x00,             //        lda #0
    0x8D, 0xFF, 0xC0,       //        sta $c0ff
    0x4C, 0x00, 0x00,       // done   jmp done (its address patched in)
};
constexpr uint32_t nameAddress = 0xC0C0;

struct Timing {
    uint32_t seed;
    uint32_t cycles;    // C64 cycles from starting timer A to stopping it
};

class LoadTiming : public ::testing::TestWithParam<Timing> {};

TEST_P(LoadTiming, TakesExactlyAsLongAsBefore) {
    VRN_REQUIRE_ROMS();
    const Timing expected = GetParam();
    auto m = std::make_unique<C64>();
    m->seedRandom(expected.seed);
    m->setDriveEmulation(1);
    m->setDriveCount(1);
    ASSERT_TRUE(headless::loadRoms(*m, vrntest::romFolder()));
    ASSERT_TRUE(headless::loadDriveRom(*m, vrntest::romFolder()));
    m->hardReset();
    const std::vector<uint8_t> disk = timedDisk();
    m->drive[0]->insertD64(disk.data(), 35);
    ASSERT_GT(headless::bootToReady(*m), 0);

    std::vector<uint8_t> program = timingProgram;
    const uint32_t done = programAddress + uint32_t(program.size()) - 3;
    program[program.size() - 2] = uint8_t(done & 0xFF);
    program[program.size() - 1] = uint8_t(done >> 8);
    m->writeRam(programAddress, uint32_t(program.size()), program.data());
    m->writeRam(nameAddress, 5, reinterpret_cast<const uint8_t*>("TIMED"));
    const uint8_t notYet = 0xFF;
    m->writeRam(0xC0FF, 1, &notYet);

    headless::typeAndRunUntilCleared(*m, "SYS49152\\n", 0xC0FF, 3000);
    ASSERT_EQ(m->ramCells[0xC0FF], 0) << headless::visibleScreen(*m);
    EXPECT_EQ(m->ramCells[0xC0F6] & 1, 0) << "LOAD reported an error";
    const uint32_t end = m->ramCells[0xC0F4] | m->ramCells[0xC0F5] << 8;
    EXPECT_EQ(end, loadAddress + fileBytes);
    std::vector<uint8_t> loaded(fileBytes);
    m->readRam(loadAddress, fileBytes, loaded.data());
    uint32_t wrong = 0;
    for (uint32_t i = 0; i < fileBytes; i++)
        if (loaded[i] != fileByte(i)) wrong++;
    EXPECT_EQ(wrong, 0u) << "bytes loaded wrongly";

    // Timer A runs 65,536 cycles a period from $FFFF, timer B counts its
    // underflows down from $FFFF.
    const uint32_t timerA = m->ramCells[0xC0F0] | m->ramCells[0xC0F1] << 8;
    const uint32_t timerB = m->ramCells[0xC0F2] | m->ramCells[0xC0F3] << 8;
    EXPECT_EQ((0xFFFF - timerB) * 65536 + (0xFFFF - timerA), expected.cycles);
}

// Two start states: the seed moves the machine's first cycle within the frame.
INSTANTIATE_TEST_SUITE_P(Seeds, LoadTiming,
                         ::testing::Values(Timing{1, 14009483}, Timing{7, 14002624}));

}  // namespace
