// A machine without a window for tests, the benchmark and headless-run:
// ROMs in, boot to the READY prompt, a program put into RAM and started with
// RUN, the screen memory as text, and a watch on the address a test program
// reports its result to.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "machine/c64.h"

namespace headless {

// The whole file; false when it cannot be read or holds more than maxBytes
// (so an endless source such as /dev/zero stops at once).
inline bool readFileBytes(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes = SIZE_MAX) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (out.size() + n > maxBytes) {
            std::fclose(f);
            out.clear();
            return false;
        }
        out.insert(out.end(), buf, buf + n);
    }
    std::fclose(f);
    return true;
}

// Loads kernal.rom, basic.rom and char.rom from the folder into the machine
// and hard-resets it; false (with the file's name) when one is missing or
// has the wrong size.
inline bool loadRoms(C64& m, const std::string& folder, std::string* missing = nullptr) {
    struct Rom { const char* name; uint32_t address; size_t size; } roms[] = {
        {"kernal.rom", 0xE000, 8192}, {"basic.rom", 0xA000, 8192}, {"char.rom", 0xD000, 4096}};
    for (const Rom& r : roms) {
        std::vector<uint8_t> bytes;
        if (!readFileBytes(folder + "/" + r.name, bytes) || bytes.size() != r.size) {
            if (missing) *missing = r.name;
            return false;
        }
        m.loadRom(r.address, uint32_t(bytes.size()), bytes.data());
    }
    m.hardReset();
    return true;
}

// Screen codes of a text as the C64 shows it (upper case and digits).
inline std::vector<uint8_t> screenCodes(const std::string& text) {
    std::vector<uint8_t> out;
    for (char c : text) {
        uint8_t u = uint8_t(c);
        out.push_back(u >= '@' && u <= '_' ? uint8_t(u - '@') : u);
    }
    return out;
}

// The 25 lines of screen memory at $0400 as text.
inline std::vector<std::string> screenText(const C64& m, uint32_t base = 0x0400) {
    std::vector<std::string> lines;
    for (int row = 0; row < 25; row++) {
        std::string line;
        for (int col = 0; col < 40; col++) {
            uint8_t c = uint8_t(m.ramCells[base + row * 40 + col] & 0x7F);
            line += c < 32 ? char('@' + c) : c < 64 ? char(c) : c < 96 ? char('-') : char('#');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The 40x25 screen as the VIC-II shows it now: the video matrix at its
// current bank and $D018 base, 1,000 characters in one string (rows joined
// without breaks, so a text wrapped onto the next row is found too).
inline std::string visibleScreen(const C64& m) {
    std::string text;
    uint32_t base = m.vic.vic16Kbase + m.vic.matrixBase;
    for (const std::string& row : screenText(m, base & 0xFFFF)) text += row + std::string(40 - row.size(), ' ');
    return text;
}

// A text as screenText shows it: letters in upper case.
inline std::string screenTextOf(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

inline bool screenShows(const C64& m, const std::string& text) {
    return visibleScreen(m).find(screenTextOf(text)) != std::string::npos;
}

inline bool screenHasLine(const C64& m, const std::string& text) {
    for (const std::string& l : screenText(m))
        if (l == text) return true;
    return false;
}

// Runs whole frames until "READY." shows (at most maxFrames); the frames run.
inline int bootToReady(C64& m, int maxFrames = 400) {
    for (int f = 1; f <= maxFrames; f++) {
        m.runUntil(0);
        if (screenHasLine(m, "READY.")) return f;
    }
    return -1;
}

// Puts a .prg into RAM at its load address, sets BASIC's end-of-program
// pointers as LOAD does and types RUN into the keyboard buffer.
inline bool injectAndRun(C64& m, const std::vector<uint8_t>& prg) {
    if (prg.size() < 3) return false;
    uint32_t load = prg[0] | (prg[1] << 8);
    uint32_t length = uint32_t(prg.size() - 2);
    if (load + length > 0x10000) return false;
    m.writeRam(load, length, prg.data() + 2);
    uint32_t end = load + length;
    const uint8_t pointers[6] = {uint8_t(end), uint8_t(end >> 8), uint8_t(end), uint8_t(end >> 8),
                                 uint8_t(end), uint8_t(end >> 8)};
    m.writeRam(0x2D, 6, pointers);                   // VARTAB, ARYTAB, STREND
    const uint8_t run[4] = {'R', 'U', 'N', 13};
    m.writeRam(0x0277, 4, run);
    const uint8_t count = 4;
    m.writeRam(0xC6, 1, &count);
    return true;
}

// The PETSCII code the C64 keyboard gives for an ASCII character typed as
// it shows (letters in upper case, '\n' RETURN); -1 when no key gives it.
inline int petsciiKey(char c) {
    uint8_t u = uint8_t(c);
    if (c == '\n') return 13;
    if (u >= 'a' && u <= 'z') return u - 'a' + 'A';
    if (u >= ' ' && u <= ']' && u != '\\') return u;
    if (c == '^') return 0x5E;   // up arrow
    if (c == '_') return 0x5F;   // left arrow
    return -1;
}

// The keys of a text to type, where the two characters backslash and n
// stand for RETURN as well; false (with the character) for one no key gives.
inline bool keysForText(const std::string& text, std::vector<uint8_t>& keys, char* refused = nullptr) {
    keys.clear();
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            c = '\n';
            i++;
        }
        int key = petsciiKey(c);
        if (key < 0) {
            if (refused) *refused = c;
            return false;
        }
        keys.push_back(uint8_t(key));
    }
    return true;
}

// Types keys through the KERNAL's keyboard buffer ($0277, count at $00C6)
// in pieces it can take: the next piece of up to 10 keys goes in once the
// machine has taken every key of the last one. Call step between frames.
struct KeyboardTyper {
    static constexpr uint32_t bufferAddress = 0x0277;
    static constexpr uint32_t countAddress = 0x00C6;
    static constexpr size_t bufferSize = 10;
    std::vector<uint8_t> keys;
    size_t next = 0;

    bool done() const { return next >= keys.size(); }
    void step(C64& m) {
        if (done() || m.ramCells[countAddress] != 0) return;
        uint8_t count = uint8_t(std::min(bufferSize, keys.size() - next));
        m.writeRam(bufferAddress, count, keys.data() + next);
        m.writeRam(countAddress, 1, &count);
        next += count;
    }
};

// Types text, then runs whole frames until the RAM cell at doneAddress is 0
// (a test program's end mark) or maxFrames have run.
inline void typeAndRunUntilCleared(C64& m, const std::string& text, uint32_t doneAddress, int maxFrames) {
    KeyboardTyper typer;
    keysForText(text, typer.keys);
    for (int frames = 0; frames < maxFrames && m.ramCells[doneAddress] != 0; frames++) {
        typer.step(m);
        m.runUntil(0);
    }
}

// Watches writes to an address through a write breakpoint; after a run,
// hit() tells whether the program wrote there and value() what it wrote
// (the register its store instruction took it from).
struct WriteWatch {
    C64& m;
    // With onlyValue (0-255), writes of other values pass unseen.
    explicit WriteWatch(C64& machine, uint32_t address, int onlyValue = -1) : m(machine) {
        std::vector<uint8_t> tags(20);
        Breakpoint b;
        b.flags = BreakWrite;
        if (onlyValue >= 0) {
            b.flags |= BreakValueRange;
            b.valueLow = b.valueHigh = uint8_t(onlyValue);
        }
        b.start = int(address);
        b.savedTags = tags.data();
        m.addBreakpoint(b);
    }
    bool hit() const { return m.cpu.mode & ModeBreakpointHit; }
    uint32_t value() const {
        CpuRegisters r;
        m.getCpuRegisters(&r);
        uint8_t op[3] = {};
        m.readRam(uint32_t((r.PC - 3) & 0xFFFF), 1, op);
        // STX, STY; everything else (STA and the rest) from A.
        if (op[0] == 0x8E) return r.X;
        if (op[0] == 0x8C) return r.Y;
        return r.A;
    }
    void clear() { m.cpu.clearModeBits(ModeBreakpointHit); }
};

// Runs to the end of the current frame or for at most maxCycles, whichever
// comes first (the run ends after the instruction that reaches it, or at a
// breakpoint); returns the cycles run, counted exactly through the frame
// count, however far the last instruction of a frame overshot its end.
inline uint64_t runSlice(C64& m, uint64_t maxCycles) {
    const uint32_t frame = m.frameCounter, before = m.cycle;
    const uint64_t toFrameEnd = m.cyclesFrame - before;
    m.runUntil(maxCycles < toFrameEnd ? uint32_t(before + maxCycles) : 0);
    return uint64_t(m.frameCounter - frame) * m.cyclesFrame + m.cycle - before;
}

// Runs until the watch is hit or the cycle count since the start reaches
// limit; returns the written value or -1 on timeout.
inline int runUntilWrite(C64& m, WriteWatch& watch, uint64_t limit, uint64_t& cyclesRun) {
    while (cyclesRun < limit) {
        cyclesRun += runSlice(m, limit - cyclesRun);
        if (watch.hit()) return int(watch.value());
    }
    return -1;
}

}  // namespace headless
