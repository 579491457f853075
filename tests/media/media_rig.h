// A machine with the stock ROMs and an image handler for the media tests,
// and the files those tests start: programs assembled by 64tass from source
// kept here, disks made by cc1541, T64 and P00 containers written by the
// test itself. A missing tool skips the test that needs it.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "machine/c64.h"
#include "media/image_handler.h"
#include "tests/support/headless_disk.h"
#include "tests/support/headless_machine.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_roms.h"

namespace media_test {

inline std::string& lastStatus() {
    static std::string text;
    return text;
}

inline bool haveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

#define VRN_REQUIRE_TOOL(name)                                            \
    do {                                                                  \
        if (!media_test::haveTool(name)) GTEST_SKIP() << name << " is not installed"; \
    } while (0)

inline bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A program that prints its text and then writes `code` to $D7FF; the BASIC
// line SYS 2061 starts it at $0801. With `at` another load address (no BASIC
// line then).
inline std::string printingProgram(const std::string& text, int code, int at = 0x0801) {
    std::string s = "        * = $" + std::to_string(at) + "\n";
    char address[8];
    std::snprintf(address, sizeof address, "%04x", at);
    s = std::string("        * = $") + address + "\n";
    if (at == 0x0801) s += "        .word next, 10\n        .byte $9e\n        .text \"2061\"\n        .byte 0\nnext    .word 0\n";
    s += "        ldx #0\n"
         "loop    lda msg,x\n"
         "        beq done\n"
         "        jsr $ffd2\n"
         "        inx\n"
         "        bne loop\n"
         "done    lda #" + std::to_string(code) + "\n"
         "        sta $d7ff\n"
         "        rts\n"
         "msg     .text \"" + text + "\", 13, 0\n";
    return s;
}

// 64tass output (a PRG with its load address); empty when it fails.
inline std::vector<uint8_t> assemble(const TempFolder& folder, const std::string& source,
                                     const std::string& name = "program") {
    std::string asmPath = folder / (name + ".asm"), prgPath = folder / (name + ".prg");
    FILE* f = std::fopen(asmPath.c_str(), "w");
    if (!f) return {};
    std::fputs(source.c_str(), f);
    std::fclose(f);
    if (!run("64tass -q -a " + asmPath + " -o " + prgPath)) return {};
    return fileBytes(prgPath);
}

struct T64Entry {
    std::string name;
    std::vector<uint8_t> prg;  // with its load address
};

// A T64 archive as the format lays it out: the 64-byte header, one 32-byte
// slot per entry, then the programs' bytes.
inline std::vector<uint8_t> t64Archive(const std::vector<T64Entry>& entries, const std::string& title = "TEST TAPE") {
    std::vector<uint8_t> out(64 + 32 * entries.size(), 0);
    const char signature[] = "C64S tape image file";
    std::copy(signature, signature + sizeof signature - 1, out.begin());
    out[32] = 0x01;
    out[33] = 0x01;
    out[34] = uint8_t(entries.size());
    out[36] = uint8_t(entries.size());
    for (int i = 0; i < 24; i++) out[40 + i] = i < int(title.size()) ? uint8_t(title[i]) : ' ';
    for (size_t i = 0; i < entries.size(); i++) {
        const T64Entry& e = entries[i];
        uint8_t* slot = &out[64 + 32 * i];
        uint32_t start = e.prg[0] | (e.prg[1] << 8);
        uint32_t end = start + uint32_t(e.prg.size() - 2);
        uint32_t offset = uint32_t(out.size());
        slot[0] = 1;
        slot[1] = 0x82;
        slot[2] = uint8_t(start);
        slot[3] = uint8_t(start >> 8);
        slot[4] = uint8_t(end);
        slot[5] = uint8_t(end >> 8);
        for (int b = 0; b < 4; b++) slot[8 + b] = uint8_t(offset >> (8 * b));
        for (int c = 0; c < 16; c++) slot[16 + c] = c < int(e.name.size()) ? uint8_t(e.name[c]) : ' ';
        out.insert(out.end(), e.prg.begin() + 2, e.prg.end());
        slot = &out[64 + 32 * i];
    }
    return out;
}

// A PC64 file: "C64File", the name, then the PRG.
inline std::vector<uint8_t> p00File(const std::string& name, const std::vector<uint8_t>& prg) {
    std::vector<uint8_t> out(26, 0);
    const char signature[] = "C64File";
    std::copy(signature, signature + 7, out.begin());
    for (size_t i = 0; i < name.size() && i < 16; i++) out[8 + i] = uint8_t(name[i]);
    out.insert(out.end(), prg.begin(), prg.end());
    return out;
}

// A disk made by cc1541 from (name, file) pairs; empty on failure.
inline bool makeDisk(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files) {
    std::string command = "cc1541 -q -n \"media test\" -i \"mt 2a\"";
    for (const auto& f : files) command += " -f \"" + f.first + "\" -w " + f.second;
    return run(command + " " + path);
}

// The machine and its handler, booted with the stock ROMs.
struct Rig {
    std::unique_ptr<C64> machine = std::make_unique<C64>();
    ImageHandler images{*machine};

    // False when the ROMs (with trueDrive also c1541.rom) cannot be loaded.
    bool boot(uint32_t seed, bool trueDrive = false, int driveCount = 1) {
        lastStatus().clear();
        images.links.statusText = [](const char* text) { lastStatus() = text; };
        machine->seedRandom(seed);
        machine->setDriveEmulation(trueDrive ? 1 : 0);
        machine->setDriveCount(driveCount);
        if (trueDrive && !headless::loadDriveRom(*machine, vrntest::romFolder())) return false;
        if (!headless::loadRoms(*machine, vrntest::romFolder())) return false;
        images.resetTraps();
        return true;
    }
    void frame() {
        images.advanceFrame();
        machine->runUntil(0);
    }
    // Frames (with the handler's work) until the watch is hit; its value or -1.
    int runUntilWrite(headless::WriteWatch& watch, int maxFrames) {
        for (int f = 0; f < maxFrames; f++) {
            frame();
            if (watch.hit()) return int(watch.value());
        }
        return -1;
    }
    bool runUntilScreen(const std::string& text, int maxFrames) {
        for (int f = 0; f < maxFrames; f++) {
            frame();
            if (headless::screenShows(*machine, text)) return true;
        }
        return false;
    }
    // Types text ("\n" RETURN) once BASIC takes keys, then runs `frames`.
    void type(const std::string& text, int frames = 10) {
        headless::KeyboardTyper typer;
        headless::keysForText(text, typer.keys);
        while (!typer.done()) {
            typer.step(*machine);
            frame();
        }
        for (int f = 0; f < frames; f++) frame();
    }
};

}  // namespace media_test
