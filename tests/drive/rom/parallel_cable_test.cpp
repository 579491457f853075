// The parallel cable between the C64's user port (CIA2 port B, PC2 out, FLAG
// in) and drive 8's VIA1 port A (CA2 out, CB1 in), with a small program on
// each end: the C64 sends four bytes, each acknowledged by the drive's CA2
// pulse on FLAG; on a turn byte the drive sends them back inverted, each
// taken by the C64's read whose PC2 pulse reaches CB1.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/headless_disk.h"
#include "tests/support/headless_machine.h"
#include "tests/support/test_roms.h"

namespace {

// At $C000; the bytes to send at $C040, the bytes received at $C080, and a
// write of 0 to $C0FF when done.
const std::vector<uint8_t> c64Program = {
    0x78,                   //        sei
    0xA9, 0xFF,             //        lda #$ff
    0x8D, 0x03, 0xDD,       //        sta $dd03      ; port B out
    0xAD, 0x0D, 0xDD,       //        lda $dd0d      ; flags cleared
    0xA2, 0x00,             //        ldx #0
    0xBD, 0x40, 0xC0,       // send   lda $c040,x
    0x8D, 0x01, 0xDD,       //        sta $dd01      ; byte, PC2 pulse
    0xAD, 0x0D, 0xDD,       // ack    lda $dd0d
    0x29, 0x10,             //        and #$10       ; FLAG: the drive took it
    0xF0, 0xF9,             //        beq ack
    0xE8,                   //        inx
    0xE0, 0x04,             //        cpx #4
    0xD0, 0xEE,             //        bne send
    0xA9, 0xFF,             //        lda #$ff
    0x8D, 0x01, 0xDD,       //        sta $dd01      ; turn: lines released
    0xA2, 0x00,             //        ldx #0
    0xAD, 0x0D, 0xDD,       // recv   lda $dd0d
    0x29, 0x10,             //        and #$10       ; FLAG: a byte is there
    0xF0, 0xF9,             //        beq recv
    0xAD, 0x01, 0xDD,       //        lda $dd01      ; take it, PC2 pulse
    0x9D, 0x80, 0xC0,       //        sta $c080,x
    0xE8,                   //        inx
    0xE0, 0x04,             //        cpx #4
    0xD0, 0xEE,             //        bne recv
    0xA9, 0x00,             //        lda #0
    0x8D, 0xFF, 0xC0,       //        sta $c0ff
    0x4C, 0x00, 0x00,       // done   jmp done (its address patched in)
};

// At $0500 in drive RAM.
const std::vector<uint8_t> driveProgram = {
    0x78,                   //        sei
    0xA9, 0x0A,             //        lda #$0a
    0x8D, 0x0C, 0x18,       //        sta $180c      ; CA2 pulses on port A access
    0xA9, 0x00,             //        lda #0
    0x8D, 0x03, 0x18,       //        sta $1803      ; port A in
    0xA2, 0x00,             //        ldx #0
    0x20, 0x40, 0x05,       // rx     jsr waitcb1
    0xAD, 0x01, 0x18,       //        lda $1801      ; byte, CA2 pulse (ack)
    0x9D, 0x00, 0x03,       //        sta $0300,x
    0xE8,                   //        inx
    0xE0, 0x04,             //        cpx #4
    0xD0, 0xF2,             //        bne rx
    0x20, 0x40, 0x05,       //        jsr waitcb1    ; the turn
    0xA9, 0xFF,             //        lda #$ff
    0x8D, 0x03, 0x18,       //        sta $1803      ; port A out
    0xA2, 0x00,             //        ldx #0
    0xBD, 0x00, 0x03,       // tx     lda $0300,x
    0x49, 0xFF,             //        eor #$ff
    0x8D, 0x01, 0x18,       //        sta $1801      ; byte, CA2 pulse
    0x20, 0x40, 0x05,       //        jsr waitcb1    ; the C64 took it
    0xE8,                   //        inx
    0xE0, 0x04,             //        cpx #4
    0xD0, 0xF0,             //        bne tx
    0x4C, 0x35, 0x05,       // done   jmp done
};
// $0540: waitcb1 lda $180d / and #$10 / beq waitcb1 / lda #$10 / sta $180d / rts
const std::vector<uint8_t> waitCb1 = {0xAD, 0x0D, 0x18, 0x29, 0x10, 0xF0, 0xF9,
                                      0xA9, 0x10, 0x8D, 0x0D, 0x18, 0x60};

TEST(ParallelCable, BytesBothWaysWithTheirHandshakes) {
    VRN_REQUIRE_ROMS();
    auto m = std::make_unique<C64>();
    m->setParallelCable(1);
    ASSERT_TRUE(headless::loadRoms(*m, vrntest::romFolder()));
    ASSERT_TRUE(headless::loadDriveRom(*m, vrntest::romFolder()));
    m->hardReset();
    ASSERT_GT(headless::bootToReady(*m), 0);

    std::vector<uint8_t> c64 = c64Program;
    const size_t doneAt = c64.size() - 3;
    c64[doneAt + 1] = uint8_t(0xC000 + doneAt);
    c64[doneAt + 2] = uint8_t((0xC000 + doneAt) >> 8);
    m->writeRam(0xC000, uint32_t(c64.size()), c64.data());
    const uint8_t sent[4] = {0x12, 0xA5, 0x00, 0xFF};
    m->writeRam(0xC040, 4, sent);
    const uint8_t notDone = 0xEE;
    m->writeRam(0xC0FF, 1, &notDone);

    C1541& drive = *m->drive[0];
    drive.pokeMemory(0x0500, int(driveProgram.size()), driveProgram.data());
    drive.pokeMemory(0x0540, int(waitCb1.size()), waitCb1.data());
    CpuRegisters regs;
    drive.getRegisters(&regs);
    regs.PC = 0x0500;
    drive.setRegisters(regs);

    headless::typeAndRunUntilCleared(*m, "SYS49152\n", 0xC0FF, 500);
    ASSERT_EQ(m->ramCells[0xC0FF], 0) << "the exchange did not end";
    uint8_t atDrive[4];
    drive.peekMemory(0x0300, 4, atDrive);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(atDrive[i], sent[i]) << "byte " << i << " at the drive";
        EXPECT_EQ(m->ramCells[0xC080 + i], uint8_t(~sent[i])) << "byte " << i << " back at the C64";
    }
}

}  // namespace
