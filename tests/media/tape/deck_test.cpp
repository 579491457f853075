// The deck on its own: what each TAP byte and each turbo bit schedules, the
// motor's spin delays, the tape's end, the frame rebase, recording, the TAP
// reader and the state section as outside input.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "foundation/state_file.h"
#include "media/tape/c2n.h"
#include "media/tape/tap_file.h"
#include "tests/media/tape/deck_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

// One pulse step: whether it pulsed and the cycles to the next one.
struct Step {
    int pulse;
    uint32_t wait;
};

// Reads the due time before and after one nextPulse(), so wait is how far that call moved tapecy
// and not an absolute time. The unsigned difference holds wherever tapecy stands at the moment.
Step step(C2N& d) {
    const uint32_t before = d.tapecy;
    d.nextPulse();
    return {d.triggIrq, d.tapecy - before};
}

// A deck whose tape starts with `spinUp` pulses of 8 cycles, the motor on
// and run up to full speed over them; the next step plays `rest`.
std::vector<uint8_t> withSpinUp(std::vector<uint8_t> rest, int spinUp = 8) {
    // 0x01 is the shortest plain pulse, 1 * 8 = 8 cycles. A 0x00 here would start a long gap and
    // swallow bytes of the tape under test.
    std::vector<uint8_t> tape(size_t(spinUp), 0x01);
    tape.insert(tape.end(), rest.begin(), rest.end());
    return tape;
}

// Uses up the first spinUp bytes so that the next step carries no motor delay. The extra delay
// reaches 0 on the seventh pulse (see MotorSpinsUpAndDownInSteps), so the default of 8 is enough.
// The tape must begin with that many bytes the test can spare; afterwards the counter stands at
// spinUp.
void playAtFullSpeed(C2N& d, const std::vector<uint8_t>& tape, int version, int spinUp = 8) {
    d.insertTap(tape.data(), int(tape.size()), version);
    d.setMotor(1);
    for (int i = 0; i < spinUp; i++) d.nextPulse();
}

TEST(TapePlay, EachByteSchedulesItsInterval) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int version;
        uint32_t wait;
        // Bytes the step takes off the tape. A version 1 gap takes the zero and three length
        // bytes, low byte first: 10 27 00 is 0x002710 = 10,000 cycles. In version 0 the zero
        // stands alone as 20,000 cycles, and the 0x10 after it is the next pulse.
        int counterAdvance;
    } cases[] = {
        {"a byte is 8 cycles a unit", {0x30}, 1, 384, 1},
        {"the largest short byte", {0xFF}, 1, 2040, 1},
        {"version 1 long gap in cycles", {0x00, 0x10, 0x27, 0x00}, 1, 10000, 4},
        {"version 0 zero byte", {0x00, 0x10, 0x27, 0x00}, 0, 20000, 1},
        {"a long gap cut by the tape's end reads what is there", {0x00, 0x10}, 1, 0x10, 2},
        {"a zero-length gap still waits a cycle", {0x00, 0x00, 0x00, 0x00}, 1, 1, 4},
    };
    for (const Case& c : cases) {
        C2N d;
        playAtFullSpeed(d, withSpinUp(c.bytes), c.version);
        // The spin-up pulses have already moved the counter to 8, so only the difference belongs
        // to the case.
        const int before = d.getCounter();
        const Step s = step(d);
        EXPECT_EQ(s.pulse, 1) << c.what;
        EXPECT_EQ(s.wait, c.wait) << c.what;
        EXPECT_EQ(d.getCounter() - before, c.counterAdvance) << c.what;
    }
}

TEST(TapePlay, MotorSpinsUpAndDownInSteps) {
    // Inserted (speed 999, step 20), then the motor on: the extra delays.
    C2N d;
    // The test takes 8 pulses spinning up and 7 slowing down, 15 of the 40. The tape must not run
    // out, because its end also gives a step without a pulse and would look like a stopped motor.
    std::vector<uint8_t> tape(40, 0x01);
    d.insertTap(tape.data(), int(tape.size()), 1);
    EXPECT_EQ(d.tapecy, 20000u);
    d.setMotor(1);
    // Each pulse takes step + 50 off the speed, and the step doubles from 10: 999 - 60 = 939, - 70
    // = 869, - 90 = 779, - 130 = 649, - 210 = 439, - 370 = 69. The next drop would pass zero, so
    // the speed is held at 0 and the pulse keeps its own 8 cycles.
    for (uint32_t extra : {939u, 869u, 779u, 649u, 439u, 69u, 0u, 0u})
        EXPECT_EQ(step(d).wait, 8 + extra);
    // The motor off at full speed: seven more pulses, slower each time.
    d.setMotor(0);
    // The same growing steps in the other direction: from 61 the delay rises by 70, 90, 130, 210
    // and 370 to 931, then is capped at 1,000. The step that reaches the cap still pulses; only
    // the ones after it find the motor stopped.
    for (uint32_t extra : {61u, 131u, 221u, 351u, 561u, 931u, 1000u}) {
        const Step s = step(d);
        EXPECT_EQ(s.pulse, 1);
        EXPECT_EQ(s.wait, 8 + extra);
    }
    // Stopped: no pulse, looked at again every 1,000 cycles.
    for (int i = 0; i < 3; i++) {
        const Step s = step(d);
        EXPECT_EQ(s.pulse, 0);
        EXPECT_EQ(s.wait, 1000u);
    }
}

// Inserting leaves the speed at 999, just short of the 1,000 that means stopped, so one byte is
// still played. The second step finds the motor stopped and must leave the counter at 1, or the
// tape would creep forward with the motor off.
TEST(TapePlay, TapeInsertedWithTheMotorOffGivesOnePulse) {
    C2N d;
    std::vector<uint8_t> tape(10, 0x20);
    d.insertTap(tape.data(), int(tape.size()), 1);
    EXPECT_EQ(step(d).pulse, 1);
    EXPECT_EQ(d.getCounter(), 1);
    EXPECT_EQ(step(d).pulse, 0);
    EXPECT_EQ(d.getCounter(), 1);
}

TEST(TapePlay, LongGapLetsTheMotorCatchUp) {
    // Motor on: speed 999, step 10. The gap takes 300 off before the step
    // of 10 + 50: 999 - 300 - 60 = 639.
    C2N d;
    // The gap's length bytes E8 03 00 are 0x0003E8 = 1,000 cycles. There is no spin-up prefix,
    // because the gap has to meet the motor while it is still slow.
    const std::vector<uint8_t> tape = {0x00, 0xE8, 0x03, 0x00, 0x01};
    d.insertTap(tape.data(), int(tape.size()), 1);
    d.setMotor(1);
    // Without the 300 taken off for the gap, the extra delay would be the 939 of an ordinary first
    // pulse.
    EXPECT_EQ(step(d).wait, 1000u + 639u);
}

TEST(TapePlay, EndReleasesPlayAndPlayStartsTheTapeAgain) {
    C2N d;
    playAtFullSpeed(d, withSpinUp({0x30}), 1);
    EXPECT_EQ(step(d).pulse, 1);
    // The ninth byte was the last one, so this step finds the end: no pulse, PLAY released and
    // nothing due. The mode stays TapeTap because the tape is still in the deck and can be wound
    // back.
    const Step end = step(d);
    EXPECT_EQ(end.pulse, 0);
    EXPECT_FALSE(d.isPlayPressed());
    EXPECT_FALSE(d.isPulseDue());
    EXPECT_EQ(d.getMode(), TapeTap);
    // Wound back and PLAY pressed again, the idle tape plays from there
    // (with the motor still running).
    d.windCounter(-1);
    EXPECT_EQ(d.getCounter(), 8);
    d.setPlay(1);
    EXPECT_TRUE(d.isPulseDue());
    // An absolute time, the same 20,000 cycles of lead that inserting a tape gives.
    EXPECT_EQ(d.tapecy, 20000u);
    EXPECT_EQ(step(d).pulse, 1);
    // Winding stays on the tape.
    d.windCounter(-1000);
    EXPECT_EQ(d.getCounter(), 0);
    d.windCounter(1000);
    // The upper limit is the length, 8 + 1 = 9, which is the position after the last byte. PLAY
    // pressed there would have nothing left to play.
    EXPECT_EQ(d.getCounter(), 9);
}

TEST(TapePlay, RebaseKeepsADueTimeThatLandsOnTheIdleMark) {
    C2N d;
    std::vector<uint8_t> tape(4, 0x01);
    d.insertTap(tape.data(), int(tape.size()), 1);
    d.rebaseFrame(19656);
    // Due times count from the start of the frame, so each rebase takes the frame's cycles off:
    // 20000 - 19656 = 344.
    EXPECT_EQ(d.tapecy, 344u);
    // A due time of exactly 0xFFFF is a time, not idle: it keeps moving.
    d.tapecy = 0xFFFF + 19656;
    d.rebaseFrame(19656);
    EXPECT_EQ(d.tapecy, 0xFFFFu);
    EXPECT_TRUE(d.isPulseDue());
    d.rebaseFrame(19656);
    // If the value 0xFFFF alone meant idle, this rebase would leave it in place and the pulse
    // would never come due. Whether the deck is idle has to be known from more than tapecy.
    EXPECT_EQ(d.tapecy, 0xFFFFu - 19656);
    // An idle deck stays idle.
    C2N empty;
    empty.rebaseFrame(19656);
    EXPECT_EQ(empty.tapecy, C2N::idleTime);
    EXPECT_FALSE(empty.isPulseDue());
}


TEST(TurboStream, PlaysEveryBitThenOneClosingPulse) {
    // A full-speed motor first, so every interval is the bit's own.
    C2N d;
    // The motor keeps its speed when the turbo program replaces this tape. On a slow motor the
    // waits below would be 341 or 201 plus a delay and could not be read as bits.
    playAtFullSpeed(d, withSpinUp({}), 1);
    std::vector<uint8_t> block(192, ' ');
    block.push_back(0xA5);
    ASSERT_EQ(d.insertTurboProgram(block.data(), int(block.size())), 1);
    const std::vector<uint8_t> stream = deckBytes(d);
    // The 192-byte header, the one program byte and 801 bytes that the deck adds itself; a block
    // of header alone gives 993 in the next test.
    ASSERT_EQ(stream.size(), 192u + 1 + 801);
    std::vector<uint8_t> played;
    int pulses = 0;
    uint8_t byte = 0;
    // Rebuilds the stream from the waits, high bit first: 341 cycles is a one, 201 a zero. 0xA5 =
    // 10100101 arrives as 341, 201, 341, 201, 201, 341, 201, 341. The loop ends when the deck
    // leaves TapeTurbo by itself.
    for (int bit = 0; d.getMode() == TapeTurbo; bit++) {
        const Step s = step(d);
        pulses += s.pulse;
        // The step that ends the stream still pulses, so it is counted above, but its wait is no
        // bit and must not reach the checks below. That makes 994 * 8 + 1 = 7,953 pulses.
        if (d.getMode() != TapeTurbo) break;
        EXPECT_TRUE(s.wait == 341 || s.wait == 201) << s.wait;
        byte = uint8_t(byte << 1 | (s.wait == 341));
        if (bit % 8 == 7) played.push_back(byte);
    }
    EXPECT_EQ(played, stream);
    EXPECT_EQ(pulses, int(stream.size()) * 8 + 1);
    EXPECT_FALSE(d.isPlayPressed());
    EXPECT_FALSE(d.isPulseDue());
    EXPECT_EQ(d.getCounter(), 0);
}

TEST(TurboStream, RefusesBlocksWithoutAHeaderOrTooLong) {
    C2N d;
    // One buffer serves all the calls: 191 bytes is one short of a header, the full size carries
    // 65,537 program bytes, one more than 64K, and 192 is a header with an empty program, which is
    // accepted.
    std::vector<uint8_t> block(192 + 65537, 0);
    EXPECT_EQ(d.insertTurboProgram(block.data(), 191), 0);
    EXPECT_EQ(d.insertTurboProgram(block.data(), int(block.size())), 0);
    EXPECT_EQ(d.getMode(), TapeEmpty);
    EXPECT_EQ(d.insertTurboProgram(block.data(), 192), 1);
    EXPECT_EQ(deckBytes(d).size(), 993u);
}

// Recording: rising edges of the write line at the given cycles (frame 1,
// PAL), the motor on; the pulse bytes of the file.
std::vector<uint8_t> recordEdges(const std::vector<int64_t>& risingAt, int motorOn = 1) {
    TempFolder tmp;
    const std::string path = tmp / "rec.tap";
    C2N d;
    d.setMotor(motorOn);
    d.startRecording(std::fopen(path.c_str(), "wb"));
    d.rebaseFrame(19656);
    for (int64_t t : risingAt) {
        // Splits a running cycle count into the frame number and the cycle within it, with frames
        // counted from 1: t = 20000 becomes frame 2, cycle 344.
        const int frame = int(1 + t / 19656), cycle = int(t % 19656);
        d.recordEdge(8, cycle, frame);
        // The line has to fall before it can rise again. On the frame's last cycle, 19655, the
        // fall shares the cycle of the rise, since cycle + 1 would lie outside the frame.
        d.recordEdge(0, cycle + 1 < 19656 ? cycle + 1 : cycle, frame);
    }
    // Recording has to be stopped before the file is read, because only then are the pulses and
    // the length field complete on disk.
    EXPECT_EQ(d.stopRecording(), 1);
    const std::vector<uint8_t> file = fileBytes(path);
    TapLayout layout;
    EXPECT_EQ(readTapLayout(file.data(), file.size(), &layout), 1);
    EXPECT_EQ(layout.version, 1);
    EXPECT_EQ(layout.length, file.size() - 20) << "the length field holds every pulse byte";
    return std::vector<uint8_t>(file.begin() + 20, file.end());
}

TEST(TapeRecord, EdgeIntervalsBecomePulseBytes) {
    using Bytes = std::vector<uint8_t>;
    // The interval is divided by 8 and rounded down: 2047 / 8 gives 255, the largest byte. 2048 /
    // 8 = 256 no longer fits, so the cycles themselves follow a zero mark as 00 08 00. A 4-cycle
    // pulse would round to 0, which is that mark, and is raised to 1.
    struct Case {
        const char* what;
        int64_t interval;
        Bytes bytes;
    } cases[] = {
        {"1,000 cycles", 1000, {125}},
        {"2,047 cycles", 2047, {255}},
        {"2,048 cycles is a long gap", 2048, {0x00, 0x00, 0x08, 0x00}},
        {"a pulse under 8 cycles is one unit, never the long-gap mark", 4, {1}},
        {"a gap of 2^24 cycles or more holds the longest gap", (int64_t(1) << 24) + 5, {0x00, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recordEdges({100, 100 + c.interval}), c.bytes) << c.what;
    EXPECT_TRUE(recordEdges({100}).empty()) << "the first edge writes nothing";
    EXPECT_TRUE(recordEdges({100, 1100, 2100}, 0).empty()) << "the motor off, edges are ignored";
}

TEST(TapeRecord, LengthFieldCountsWholeBlocks) {
    // 1,004 bytes after the header fill the first block exactly.
    for (int n : {1004, 1024, 3000}) {
        // The header's 20 bytes share the first 1,024-byte block: 20 + 1004 = 1024. The other two
        // counts end inside a later block, so full and partly filled blocks are both covered.
        std::vector<int64_t> edges;
        // n + 1 edges make n intervals of 400 cycles, each 400 / 8 = 50. The longer runs also
        // cross many frames, so an interval measured wrongly over a frame boundary would show as a
        // different byte.
        for (int i = 0; i <= n; i++) edges.push_back(100 + 400 * int64_t(i));
        const std::vector<uint8_t> bytes = recordEdges(edges);
        EXPECT_EQ(bytes.size(), size_t(n));
        EXPECT_EQ(bytes, std::vector<uint8_t>(size_t(n), 50));
    }
}

TEST(TapeRecord, WriteFailureIsReportedOnce) {
    // On Linux /dev/full opens normally and fails writes with "no space left", which gives a full
    // disk without filling one.
    FILE* full = std::fopen("/dev/full", "wb");
    if (!full) GTEST_SKIP() << "no /dev/full";
    C2N d;
    d.setMotor(1);
    ASSERT_EQ(d.startRecording(full), 1);
    EXPECT_TRUE(d.isRecording());
    // Rising edges 12 cycles apart give 1,499 pulse bytes, more than one 1,024-byte block, so data
    // must go out while recording is still on. The last edge, at 2999 * 6 = 17,994, stays within
    // frame 1.
    for (int i = 0; i < 3000; i++) d.recordEdge(i & 1 ? 0 : 8, i * 6, 1);
    EXPECT_EQ(d.stopRecording(), 0);
    EXPECT_FALSE(d.isRecording());
    EXPECT_EQ(d.takeRecordingFailure(), 1);
    // Taking the failure clears it, so a caller that asks regularly reports it once.
    EXPECT_EQ(d.takeRecordingFailure(), 0);
}

TEST(TapeRecord, EjectAndInsertFinishTheRecording) {
    TempFolder tmp;
    C2N d;
    d.setMotor(1);
    d.startRecording(std::fopen((tmp / "a.tap").c_str(), "wb"));
    d.recordEdge(8, 10, 1);
    d.recordEdge(0, 20, 1);
    d.recordEdge(8, 1010, 1);
    d.eject();
    // The 20-byte header and one byte for the 1,000 cycles between the two rises. The second file
    // has no edges and ends as a header alone.
    EXPECT_EQ(fileBytes(tmp / "a.tap").size(), 21u);
    d.startRecording(std::fopen((tmp / "b.tap").c_str(), "wb"));
    const uint8_t pulse = 0x30;
    d.insertTap(&pulse, 1, 1);
    EXPECT_EQ(fileBytes(tmp / "b.tap").size(), 20u);
    EXPECT_EQ(d.getMode(), TapeTap);
}

TEST(TapReader, TakesTheHeaderAndNoMoreThanTheFileHolds) {
    auto tap = [](uint8_t version, uint32_t field, size_t payload) {
        std::vector<uint8_t> bytes(20 + payload, 0x30);
        writeTapHeader(bytes.data(), field);
        // Set after writeTapHeader, so the version of the case stands whatever the writer put
        // there.
        bytes[12] = version;
        return bytes;
    };
    auto cut = [](std::vector<uint8_t> bytes, size_t size) {
        bytes.resize(size);
        return bytes;
    };
    // The length field comes from the file and cannot be relied on. 0xFFFFFFFF must be compared
    // with the bytes left after the header; added to the offset of 20 in 32 bits it would wrap to
    // 19 and seem to fit.
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int ok, version;
        size_t length;
    } cases[] = {
        {"length as the field says", tap(1, 5, 10), 1, 1, 5},
        {"a field past the file's end is cut to it", tap(1, 0xFFFFFFFF, 10), 1, 1, 10},
        {"version 0", tap(0, 3, 3), 1, 0, 3},
        {"another version plays as 1", tap(7, 3, 3), 1, 1, 3},
        {"a header alone", tap(1, 100, 0), 1, 1, 0},
        {"a cut header", cut(tap(1, 0, 0), 19), 0, 0, 0},
        {"no signature", std::vector<uint8_t>(30, 0x30), 0, 0, 0},
    };
    for (const Case& c : cases) {
        TapLayout layout;
        // A value no case expects, so an accepted file whose version was not filled in fails the
        // check.
        layout.version = -1;
        EXPECT_EQ(readTapLayout(c.file.data(), c.file.size(), &layout), c.ok) << c.what;
        if (!c.ok) continue;
        EXPECT_EQ(layout.version, c.version) << c.what;
        EXPECT_EQ(layout.payloadOffset, 20u) << c.what;
        EXPECT_EQ(layout.length, c.length) << c.what;
    }
}

TEST(TapReader, FilesThatAreNoTapeLeaveTheDeckAlone) {
    TempFolder tmp;
    writeFileBytes(tmp / "short.tap", {'C', '6', '4'});
    std::vector<uint8_t> good(25, 0x40);
    writeTapHeader(good.data(), 5);
    writeFileBytes(tmp / "good.tap", good);
    C2N d;
    String problem;
    // Three ways to fail: a file shorter than a header, a missing file, and the folder itself,
    // which on Linux can be opened for reading but gives no bytes.
    for (const std::string& bad : {tmp / "short.tap", tmp / "none.tap", tmp.path}) {
        EXPECT_EQ(insertTapFile(d, String(bad.c_str()), &problem), 0) << bad;
        EXPECT_GT(problem.length(), 0);
        EXPECT_EQ(d.getMode(), TapeEmpty);
    }
    EXPECT_EQ(insertTapFile(d, String((tmp / "good.tap").c_str())), 1);
    EXPECT_EQ(d.getMode(), TapeTap);
    EXPECT_TRUE(d.isPlayPressed());
}

// A state file of the deck's records with some values replaced.
struct StateRecords {
    // The defaults are a valid deck halfway through a four-byte TAP: mode 1 is TapeTap, and speed
    // 0 is a motor at full speed, which adds no delay.
    int32_t bit = 3, counter = 2, length = 4, mode = 1, version = 1, motor = 1, speed = 0, step = 40;
    int32_t time = 500, pulse = 0, play = 1;
    std::vector<uint8_t> data = std::vector<uint8_t>(4, 0x30);
    bool withData = true;
};

// Writes the deck's records by hand, since saveState would only write consistent ones. tapeLen
// comes from its own field and not from the data's size, so a file can claim more bytes than it
// holds.
std::string writeState(const TempFolder& tmp, const StateRecords& s) {
    const std::string path = tmp / "c2n.c64";
    StateWriter w(String(path.c_str()));
    w.writeInt("C2N", 1);
    w.writeInt("tapeBit", s.bit);
    w.writeInt("tapeCounter", s.counter);
    w.writeInt("tapeLen", s.length);
    if (s.withData) w.writeBytes("tapeData", s.data.data(), int(s.data.size()));
    w.writeInt("tapeMode", s.mode);
    w.writeInt("tapeVersion", s.version);
    w.writeInt("motorOn", s.motor);
    w.writeInt("motorSpeed", s.speed);
    w.writeInt("motorAcc", s.step);
    w.writeInt("tapecy", s.time);
    w.writeInt("triggIrq", s.pulse);
    w.writeInt("playOn", s.play);
    w.writeInt("stateChanged", 0);
    w.close();
    return path;
}

TEST(TapeState, RoundTripKeepsThePlayingTape) {
    TempFolder tmp;
    C2N d;
    std::vector<uint8_t> tape;
    // Neighbouring bytes differ, so a counter that is off by one after loading shows up in the
    // waits. The ten pulses played first leave the next at 0x2A, 42 * 8 = 336 cycles.
    for (int i = 0; i < 50; i++) tape.push_back(uint8_t(0x20 + i));
    playAtFullSpeed(d, tape, 1, 10);
    const std::string path = tmp / "deck.c64";
    {
        StateWriter w(String(path.c_str()));
        EXPECT_EQ(d.saveState(w), 1);
        EXPECT_EQ(w.close(), 1);
    }
    C2N loaded;
    StateReader r(String(path.c_str()));
    ASSERT_EQ(loaded.loadState(r), 1);
    EXPECT_EQ(loaded.getCounter(), d.getCounter());
    EXPECT_EQ(loaded.tapecy, d.tapecy);
    EXPECT_EQ(loaded.isMotorOn(), 1);
    EXPECT_EQ(loaded.isPlayPressed(), 1);
    EXPECT_EQ(loaded.stateChanged, 1) << "the machine looks at PLAY again";
    // Plays both decks side by side over the 40 bytes that are left, which also compares tape data
    // and motor speed, for which there is no check above.
    for (int i = 0; i < 40; i++) {
        const Step a = step(d), b = step(loaded);
        EXPECT_EQ(a.pulse, b.pulse);
        EXPECT_EQ(a.wait, b.wait);
    }
}

TEST(TapeState, OutsideValuesAreBroughtIntoRange) {
    struct Case {
        const char* what;
        StateRecords s;
        int counter, mode, bit, due;
        uint32_t time;
    };
    // Starts from the valid defaults and applies one change, so each row names only the values
    // that are wrong.
    auto with = [](auto change) {
        StateRecords s;
        change(s);
        return s;
    };
    // The length must be cut to the data before the counter is cut to the length: with a claimed
    // length of 1 << 30, a counter of 1 << 29 would otherwise pass. The far time is capped at
    // 0x1010000 = 16,842,752, which still leaves room for the longest gap of 16,777,215 cycles.
    const Case cases[] = {
        {"as saved", StateRecords{}, 2, TapeTap, 3, 1, 500},
        {"a counter past the length", with([](StateRecords& s) { s.counter = 99; }), 4, TapeTap, 3, 1, 500},
        {"a negative counter", with([](StateRecords& s) { s.counter = -5; }), 0, TapeTap, 3, 1, 500},
        {"a length past the data", with([](StateRecords& s) { s.length = 1 << 30; s.counter = 1 << 29; }), 4,
         TapeTap, 3, 1, 500},
        {"a length without data", with([](StateRecords& s) { s.withData = false; }), 0, TapeTap, 3, 1, 500},
        {"a bit out of range", with([](StateRecords& s) { s.bit = 99; }), 2, TapeTap, 8, 1, 500},
        {"a mode out of range", with([](StateRecords& s) { s.mode = 7; }), 0, TapeEmpty, 3, 1, 500},
        {"recording without a file", with([](StateRecords& s) { s.mode = 2; }), 0, TapeEmpty, 3, 1, 500},
        {"0xFFFF while playing is a time", with([](StateRecords& s) { s.time = 0xFFFF; }), 2, TapeTap, 3, 1, 0xFFFF},
        {"0xFFFF after the end is idle", with([](StateRecords& s) { s.time = 0xFFFF; s.play = 0; }), 2, TapeTap, 3,
         0, 0xFFFF},
        {"a time far away", with([](StateRecords& s) { s.time = -2; }), 2, TapeTap, 3, 1, 0x1010000},
    };
    for (const Case& c : cases) {
        TempFolder tmp;
        C2N d;
        StateReader r(String(writeState(tmp, c.s).c_str()));
        ASSERT_EQ(d.loadState(r), 1) << c.what;
        EXPECT_EQ(d.getMode(), c.mode) << c.what;
        // The counter is compared only while a tape is in; for an empty deck the column has no
        // meaning.
        if (c.mode == TapeTap) {
            EXPECT_EQ(d.getCounter(), c.counter) << c.what;
        }
        EXPECT_EQ(d.isPulseDue(), c.due) << c.what;
        EXPECT_EQ(d.tapecy, c.time) << c.what;
        // Whatever was loaded plays without reading outside the tape.
        d.setMotor(1);
        // A hundred steps go far beyond the four bytes, so the end of the tape is reached from
        // each loaded position.
        for (int i = 0; i < 100; i++) d.nextPulse();
    }
}

TEST(TapeState, OtherVersionsPlayAsVersionOne) {
    // A long gap shows the version: 10,000 cycles in version 1, 20,000 in 0.
    for (int32_t version : {0, 1, 5, -1}) {
        TempFolder tmp;
        StateRecords s;
        s.version = version;
        // The gap must be the very next thing played, and the default speed of 0 adds nothing to
        // its wait.
        s.counter = 0;
        s.data = {0x00, 0x10, 0x27, 0x00};
        C2N d;
        StateReader r(String(writeState(tmp, s).c_str()));
        ASSERT_EQ(d.loadState(r), 1);
        EXPECT_EQ(step(d).wait, version == 0 ? 20000u : 10000u) << version;
    }
}

TEST(TapeState, MissingSectionLeavesTheDeck) {
    TempFolder tmp;
    const std::string path = tmp / "other.c64";
    {
        StateWriter w(String(path.c_str()));
        w.writeInt("SID", 1);
        w.close();
    }
    C2N d;
    const uint8_t pulse = 0x30;
    d.insertTap(&pulse, 1, 1);
    StateReader r(String(path.c_str()));
    // Without a C2N record the load reports 0 and must change nothing, so the tape inserted before
    // it is still there.
    EXPECT_EQ(d.loadState(r), 0);
    EXPECT_EQ(d.getMode(), TapeTap);
}

}  // namespace
