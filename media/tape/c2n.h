// The C2N cassette deck: plays a raw tape (TAP pulse bytes) or a turbo
// program stream into CIA1's FLAG input, one pulse per tape event, with the
// motor spinning up and down; records the processor port's cassette write
// line into a new TAP (version 1); keeps the tape counter.
//
// Lines: motor (processor port bit 5, on while low), write (bit 3), sense
// (bit 4, low while PLAY is pressed), read (CIA1 FLAG). The machine owns one
// deck, runs its tape event at `tapecy` and rebases it at every frame end.
// Not emulated: the tape's analogue signal (a pulse is an instant), RECORD
// without PLAY, fast forward and rewind as motions (winding moves the
// counter at once).
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>

class StateWriter;
class StateReader;

// What the deck holds.
enum TapeMode : int {
    TapeTurbo = 0,      // a program as a turbo stream
    TapeTap = 1,        // TAP playback
    TapeRecording = 2,  // recording to a new TAP
    TapeEmpty = 3,
};

class C2N {
public:
    // The most pulse bytes a tape may hold (TAP files, snapshots).
    static constexpr int maxTapeBytes = 64 << 20;
    // The tape event slot's value while no pulse is due.
    static constexpr uint32_t idleTime = 0xFFFF;

    // c2n.cpp: the deck, playing
    C2N();
    ~C2N();
    C2N(const C2N&) = delete;
    C2N& operator=(const C2N&) = delete;

    // Copies the pulse bytes (at most maxTapeBytes); version 0 or 1 (any
    // other value plays as 1). PLAY is pressed.
    void insertTap(const uint8_t* pulseBytes, int length, int version);
    void eject();
    void setPlay(int pressed);
    int isPlayPressed() const { return playPressed; }
    void setMotor(int on);
    int isMotorOn() const { return motorOn; }
    // One pulse step: triggIrq says whether a pulse falls now, tapecy when
    // the next step is due.
    void nextPulse();
    void rebaseFrame(int cyclesFrame);
    // 1 while a pulse step is scheduled (tapecy is then a time, whatever
    // its value).
    int isPulseDue() const { return pulseDue; }
    int getCounter() const;
    int getLength() const { return tapeLen; }  // pulse bytes of the tape in the deck
    void windCounter(int deltaBytes);
    int getMode() const { return tapeMode; }

    // turbo_stream.cpp
    // block: the 192-byte header and the program bytes (length 192 to
    // 192 + 65,536); 0 and the deck untouched for any other length.
    int insertTurboProgram(const uint8_t* block, int length);

    // c2n_record.cpp: recording
    // Takes the file (opened "wb"): RECORD and PLAY are pressed. 0 without
    // a file.
    int startRecording(FILE* file);
    // Writes the rest and the header's length and closes the file; 0 when
    // any write failed (the failure is also kept for takeRecordingFailure).
    // 1 without a recording.
    int stopRecording();
    int isRecording() const { return tapeMode == TapeRecording; }
    void recordEdge(int level, int cycleInFrame, int frameNumber);
    // 1 once after a recording whose file could not be written whole.
    int takeRecordingFailure();

    // c2n_state.cpp: the "C2N" section
    int saveState(StateWriter& writer);
    // The section is outside input: every field is brought into its range.
    // 0 when the section is not there (the deck is then untouched).
    int loadState(StateReader& reader);

    // What the machine reads and the tape event sets.
    uint32_t tapecy = idleTime;     // next tape event, a cycle of the frame
    int triggIrq = 0;               // the last step produced a pulse
    int stateChanged = 0;           // PLAY or the motor changed
    int playPressed = 0;            // "playOn"

private:
    // c2n.cpp
    void idle();
    void schedule(uint32_t cycles);
    void startIfIdle();
    void spinTap();
    void tapPulse();
    void turboPulse();
    void freeTape();
    // c2n_record.cpp
    void writeByte(uint8_t value);
    void flushBlock(int count);

    // recording
    int lastEdgeCycle = 0;
    int lastEdgeFrame = -1;         // -1: no edge since the recording started
    int lastLevel = 0;
    int64_t bytesWritten = 0;       // file bytes so far, header included
    std::unique_ptr<uint8_t[]> writeBuffer;     // file byte n at n mod 1,024
    FILE* recordFile = nullptr;
    int recordFailed = 0;           // a write of the recording went wrong

    // the tape
    int tapeBit = 8;                // turbo: next bit of the byte (8 before the first)
    int tapeCounter = 0;            // read position in tapeData
    int tapeLen = 0;
    std::unique_ptr<uint8_t[]> tapeData;
    int tapeMode = TapeEmpty;
    int tapeVersion = 0;

    // motor
    int motorOn = 0;
    int motorSpeed = 999;           // extra cycles per pulse: 0 full speed, 1000 stopped
    int motorAcc = 20;              // step of the next speed change, doubling
    int pulseDue = 0;               // tapecy holds a time
    int cyclesPerFrame = 19656;
};
