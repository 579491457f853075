// The deck in the machine with the real ROMs: BASIC saves a program to a new
// TAP and a fresh machine loads it back; a program pulsing the cassette
// write line records its own periods; a turbo stream read by a small
// FLAG-driven loader running in the machine gives back the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "media/tape/c2n.h"
#include "media/tape/tap_file.h"
#include "media/tape/turbo_stream.h"
#include "tests/support/headless_machine.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_roms.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::unique_ptr<C64> bootedMachine(uint32_t seed) {
    auto m = std::make_unique<C64>();
    m->seedRandom(seed);
    m->setDriveEmulation(0);
    if (!headless::loadRoms(*m, vrntest::romFolder())) return nullptr;
    if (headless::bootToReady(*m) < 0) return nullptr;
    return m;
}

// Types the text and runs frames until the screen shows `until`; false
// when it does not within maxFrames.
bool typeAndWait(C64& m, const std::string& text, const std::string& until, int maxFrames) {
    headless::KeyboardTyper typer;
    headless::keysForText(text, typer.keys);
    for (int f = 0; f < maxFrames; f++) {
        typer.step(m);
        m.runUntil(0);
        if (typer.done() && headless::screenShows(m, until)) return true;
    }
    return false;
}

// BASIC's program text: $0801 up to its end pointer.
Bytes basicProgram(const C64& m) {
    const uint32_t end = m.ramCells[0x2D] | m.ramCells[0x2E] << 8;
    Bytes bytes(end > 0x0801 ? end - 0x0801 : 0);
    m.readRam(0x0801, uint32_t(bytes.size()), bytes.data());
    return bytes;
}

TEST(TapeInMachine, BasicSavesToTapeAndLoadsBackInAFreshMachine) {
    VRN_REQUIRE_ROMS();
    TempFolder tmp;
    const std::string tape = tmp / "saved.tap";
    Bytes saved;
    {
        auto m = bootedMachine(41);
        ASSERT_TRUE(m);
        ASSERT_TRUE(typeAndWait(*m, "10 FOR I=1 TO 3:PRINT I*I;:NEXT\n20 PRINT \"TAPE\"+\"WORKS\"\n", "20 PRINT", 200));
        m->c2n.startRecording(std::fopen(tape.c_str(), "wb"));
        // The next line waits in the keyboard buffer until SAVE is done.
        ASSERT_TRUE(typeAndWait(*m, "SAVE\"NAME\",1\nPRINT \"SA\"+\"VED\"\n", "SAVED", 4000));
        EXPECT_TRUE(headless::screenShows(*m, "SAVING NAME"));
        EXPECT_EQ(m->c2n.stopRecording(), 1);
        saved = basicProgram(*m);
    }
    ASSERT_GT(saved.size(), 20u);
    const Bytes file = fileBytes(tape);
    TapLayout layout;
    ASSERT_EQ(readTapLayout(file.data(), file.size(), &layout), 1);
    EXPECT_EQ(layout.version, 1);
    EXPECT_EQ(layout.length, file.size() - 20);
    EXPECT_GT(layout.length, 10000u);

    auto m = bootedMachine(42);
    ASSERT_TRUE(m);
    ASSERT_EQ(insertTapFile(m->c2n, String(tape.c_str())), 1);
    ASSERT_TRUE(typeAndWait(*m, "LOAD\"NAME\",1\nRUN\n", "TAPEWORKS", 6000));
    EXPECT_TRUE(headless::screenShows(*m, "FOUND NAME"));
    EXPECT_TRUE(headless::screenShows(*m, " 1  4  9"));
    EXPECT_EQ(basicProgram(*m), saved);
    // Once the motor stops, the deck is at the tape's end or before it.
    EXPECT_LE(m->c2n.getCounter(), int(layout.length));
}

// The sound of frames: every sample the SID made in them.
std::vector<int16_t> framesOfSound(C64& m, int frames) {
    std::vector<int16_t> all, buffer(size_t(m.sid.getTakeLimit()) + 16);
    for (int f = 0; f < frames; f++) {
        m.runUntil(0);
        const int n = m.takeSoundSamples(buffer.data());
        all.insert(all.end(), buffer.begin(), buffer.begin() + n);
    }
    return all;
}

TEST(TapeInMachine, NoiseAndCassetteSenseFollowTheDeck) {
    VRN_REQUIRE_ROMS();
    // The same machine with C2NNOISEENABLE off and on: while the tape plays
    // its pulses click in the sound; with PLAY up there is nothing to hear.
    std::vector<int16_t> playing[2], stopped[2];
    for (int noise : {0, 1}) {
        auto m = bootedMachine(81);
        ASSERT_TRUE(m);
        m->settings.tapeNoise = noise;
        const uint8_t volume = 15;
        m->pokeMemory(0xD418, 1, &volume, 7);
        EXPECT_EQ(m->getProcessorPort() & 0x10, 0x10) << "no PLAY: sense high";
        const Bytes tape(5000, 0x30);
        m->c2n.insertTap(tape.data(), int(tape.size()), 1);
        playing[noise] = framesOfSound(*m, 20);
        EXPECT_EQ(m->getProcessorPort() & 0x10, 0) << "PLAY pressed: sense low";
        EXPECT_TRUE(m->c2n.isMotorOn()) << "the KERNAL runs the motor while PLAY is down";
        EXPECT_GT(m->c2n.getCounter(), 100);
        m->c2n.setPlay(0);
        framesOfSound(*m, 2);
        EXPECT_EQ(m->getProcessorPort() & 0x10, 0x10);
        EXPECT_FALSE(m->c2n.isMotorOn());
        stopped[noise] = framesOfSound(*m, 5);
    }
    ASSERT_EQ(playing[0].size(), playing[1].size());
    EXPECT_NE(playing[0], playing[1]);
    EXPECT_EQ(stopped[0], stopped[1]);
}

// Assembles 64tass source into a program file's bytes (load address first).
bool assemble(const TempFolder& tmp, const std::string& source, Bytes& prg, std::string& why) {
    if (std::system("command -v 64tass >/dev/null 2>&1") != 0) {
        why = "64tass is not installed";
        return false;
    }
    const std::string asmPath = tmp / "test.asm", prgPath = tmp / "test.prg";
    writeFileBytes(asmPath, Bytes(source.begin(), source.end()));
    const std::string command = "64tass -q -o '" + prgPath + "' '" + asmPath + "' >'" + (tmp / "asm.txt") + "' 2>&1";
    if (std::system(command.c_str()) != 0) {
        const Bytes out = fileBytes(tmp / "asm.txt");
        why = "64tass: " + std::string(out.begin(), out.end());
        return false;
    }
    prg = fileBytes(prgPath);
    return prg.size() > 2;
}

// Puts a program at its load address, types SYS 49152 and runs until it
// writes its result to $D7FF; the result, or -1 after maxFrames.
int runAt49152(C64& m, const Bytes& prg, int maxFrames) {
    m.writeRam(uint32_t(prg[0] | prg[1] << 8), uint32_t(prg.size() - 2), prg.data() + 2);
    headless::WriteWatch watch(m, 0xD7FF);
    headless::KeyboardTyper typer;
    headless::keysForText("SYS 49152\n", typer.keys);
    for (int f = 0; f < maxFrames; f++) {
        typer.step(m);
        m.runUntil(0);
        if (watch.hit()) return int(watch.value());
    }
    return -1;
}

// Timer A of CIA1 interrupts at each period's end; the interrupt raises and
// lowers the write line. The main loop is a JMP to itself, so the interrupt
// comes within three cycles of the underflow; the screen is off, so no bad
// line holds the processor. Short periods lie mid-unit (4 mod 8), where
// those three cycles cannot move them into the next unit.
const char* writeLineSource = R"(
periods = [1004, 204, 404, 1004, 2044, 2052, 10004, 30004, 65532, 1004, 1004]
index   = $fb
        * = $c000
        sei
        lda #$0b
        sta $d011           ; screen off from the next frame on
        lda #$07
        sta $01             ; motor on, write line low
        ldx #0
        ldy #0
-       dex                 ; a little more than a frame
        bne -
        dey
        bne -
        lda #<irq
        sta $0314
        lda #>irq
        sta $0315
        lda #$7f
        sta $dc0d
        lda $dc0d
        lda #<(periods[0] - 1)
        sta $dc04
        lda #>(periods[0] - 1)
        sta $dc05
        lda #$11            ; force load, continuous, start
        sta $dc0e
        lda #<(periods[1] - 1)
        sta $dc04
        lda #>(periods[1] - 1)
        sta $dc05
        lda #2
        sta index
        lda #$81            ; timer A interrupts
        sta $dc0d
        cli
wait    jmp wait

irq     lda $dc0d
        lda #$0f
        sta $01             ; rising edge
        lda #$07
        sta $01
        ldy index
        lda lo,y
        sta $dc04
        lda hi,y
        sta $dc05
        iny
        sty index
        cpy #len(periods)
        bne +
        lda #$7f
        sta $dc0d
        lda #0
        sta $d7ff
+       jmp $ea81

lo      .byte <(periods - 1)
hi      .byte >(periods - 1)
)";

TEST(TapeInMachine, RecordsTheWriteLinePeriodsWithinOneUnit) {
    VRN_REQUIRE_ROMS();
    TempFolder tmp;
    Bytes prg;
    std::string why;
    if (!assemble(tmp, writeLineSource, prg, why)) GTEST_SKIP() << why;
    const std::vector<uint32_t> periods = {204, 404, 1004, 2044, 2052, 10004, 30004, 65532};
    for (uint32_t seed : {51u, 52u}) {
        auto m = bootedMachine(seed);
        ASSERT_TRUE(m);
        const std::string tape = tmp / "periods.tap";
        m->c2n.startRecording(std::fopen(tape.c_str(), "wb"));
        ASSERT_EQ(runAt49152(*m, prg, 500), 0) << "seed " << seed;
        ASSERT_EQ(m->c2n.stopRecording(), 1);
        const Bytes file = fileBytes(tape);
        TapLayout layout;
        ASSERT_EQ(readTapLayout(file.data(), file.size(), &layout), 1);
        std::vector<uint32_t> recorded;
        for (size_t at = 20; at < 20 + layout.length;) {
            const uint8_t b = file[at++];
            if (b) {
                recorded.push_back(8u * b);
            } else if (at + 3 <= file.size()) {
                recorded.push_back(file[at] | file[at + 1] << 8 | file[at + 2] << 16);
                at += 3;
            }
        }
        ASSERT_EQ(recorded.size(), periods.size()) << "seed " << seed;
        for (size_t i = 0; i < periods.size(); i++) {
            EXPECT_LT(std::abs(int64_t(recorded[i]) - int64_t(periods[i])), 8)
                << "period " << periods[i] << " recorded as " << recorded[i] << ", seed " << seed;
            // Below 2,048 cycles one byte, from there on the long form.
            EXPECT_EQ(recorded[i] < 2048, periods[i] < 2048) << periods[i];
        }
    }
}

// A turbo loader of the test's own: each FLAG pulse restarts timer A as a
// one-shot of 271 cycles; a timer that ran out before the next pulse makes
// that bit a 1 (341 cycles), one still running a 0 (201 cycles). Bits come
// most significant first; the pilot's 0x02 bytes give the byte boundaries.
// The header block goes to $C800, the data block to the header's start
// address, checksums checked; the result goes to $D7FF (0 for success).
const char* turboReaderSource = R"(
header  = $c800
byte    = $f7
sum     = $f8
want    = $f9
ptr     = $fb
        * = $c000
        sei
        lda #$7f
        sta $dc0d
        lda $dc0d
        lda #$0b
        sta $d011
        lda #$07
        sta $01             ; motor on
        lda #<271
        sta $dc04
        lda #>271
        sta $dc05
        lda #$19            ; force load, one-shot, start
        sta $dc0e

        jsr block           ; the header block
        cmp #1
        bne fail1
        ldy #0
        sty sum
-       jsr getbyte
        sta header,y
        eor sum
        sta sum
        iny
        cpy #192
        bne -
        jsr getbyte
        cmp sum
        bne fail2

        jsr block           ; the data block
        cmp #0
        bne fail3
        lda header
        sta ptr
        lda header+1
        sta ptr+1
        lda #0
        sta sum
data    lda ptr
        cmp header+2
        bne +
        lda ptr+1
        cmp header+3
        beq done
+       jsr getbyte
        ldy #0
        sta (ptr),y
        eor sum
        sta sum
        inc ptr
        bne data
        inc ptr+1
        jmp data
done    jsr getbyte
        cmp sum
        bne fail4
        lda #0
        sta $d7ff
        jmp *
fail1   lda #1
        .byte $2c
fail2   lda #2
        .byte $2c
fail3   lda #3
        .byte $2c
fail4   lda #4
        sta $d7ff
        jmp *

; Pilot, countdown 9 to 1: the block type in A.
block   jsr getbit          ; byte boundaries: shift until a pilot byte shows
        rol byte
        lda byte
        cmp #$02
        bne block
-       jsr getbyte
        cmp #$02
        beq -
        cmp #9
        bne block
        lda #8
        sta want
-       jsr getbyte
        cmp want
        bne block
        dec want
        bne -
        jmp getbyte

getbyte lda #1              ; a marker bit: done when it comes out
        sta byte
-       jsr getbit
        rol byte
        bcc -
        lda byte
        rts

; Waits for a pulse; carry = 1 when the timer ran out (a long interval).
getbit  lda #$10
-       bit $dc0d
        beq -
        lda $dc0e
        eor #$01
        lsr
        lda #$19
        sta $dc0e
        rts
)";

TEST(TapeInMachine, TurboStreamReadsBackThroughFlag) {
    VRN_REQUIRE_ROMS();
    TempFolder tmp;
    Bytes reader;
    std::string why;
    if (!assemble(tmp, turboReaderSource, reader, why)) GTEST_SKIP() << why;
    // 102 bytes: load address $0801 and 100 bytes.
    Bytes prg = {0x01, 0x08};
    for (int i = 0; i < 100; i++) prg.push_back(uint8_t(i * 73 + 5));
    writeFileBytes(tmp / "turbo.prg", prg);
    for (uint32_t seed : {61u, 62u}) {
        auto m = bootedMachine(seed);
        ASSERT_TRUE(m);
        ASSERT_EQ(programToTape(m->c2n, String((tmp / "turbo.prg").c_str()), 0), 1);
        ASSERT_EQ(runAt49152(*m, reader, 600), 0) << "seed " << seed;
        Bytes header(192), program(100);
        m->readRam(0xC800, 192, header.data());
        m->readRam(0x0801, 100, program.data());
        EXPECT_EQ(Bytes(header.begin(), header.begin() + 5), Bytes({0x01, 0x08, 0x65, 0x08, 0x03}));
        EXPECT_EQ(std::string(header.begin() + 5, header.begin() + 21), "turbo           ");
        EXPECT_EQ(program, Bytes(prg.begin() + 2, prg.end())) << "seed " << seed;
    }
}

}  // namespace
