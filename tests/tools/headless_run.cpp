// headless-run: boots the machine without a window, runs a program and
// reports what it wrote to an address, for tests and scripts.
//
//   headless-run --roms DIR [--prg FILE] [--exit-on-write ADDR] [--cycles N]
//                [--dump-screen FILE] [--screenshot FILE]
//
// With --prg the program is put into RAM after the READY prompt and started
// with RUN. The run ends when the program writes to ADDR (default $D7FF; the
// value written is the exit code, 0 = pass) or when N cycles have passed since
// power-on (exit code 124). Usage and ROM errors exit with 125. The screen
// memory can be written as text and the last frame as a 16-colour BMP.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/headless_machine.h"
#include "video/bmp_file.h"
#include "video/palettes.h"

namespace {

constexpr int exitTimeout = 124;
constexpr int exitUsage = 125;

int usage(const char* why) {
    std::fprintf(stderr,
                 "headless-run: %s\n"
                 "usage: headless-run --roms DIR [--prg FILE] [--exit-on-write ADDR]\n"
                 "                    [--cycles N] [--dump-screen FILE] [--screenshot FILE]\n",
                 why);
    return exitUsage;
}

// Decimal, 0x hex or $ hex; false for anything else or out of range.
bool parseNumber(const char* text, uint64_t max, uint64_t& out) {
    if (!text || !*text) return false;
    int base = 10;
    if (text[0] == '$') {
        base = 16;
        text++;
    } else if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    }
    if (!*text || *text == '-' || *text == '+') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, base);
    if (errno || *end || v > max) return false;
    out = v;
    return true;
}

bool dumpScreen(const C64& m, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    for (const std::string& line : headless::screenText(m)) std::fprintf(f, "%s\n", line.c_str());
    return std::fclose(f) == 0;
}

// Writes a frame whole (every line, 8 pixels per cycle) as a 4-bit BMP in
// the default colours. Nothing was rendered while the program ran, so the
// recorder kept recording over one half: one frame is rendered to release
// it, and the next one, recorded after the run, is the picture.
bool screenshot(C64& m, const std::string& path) {
    const int width = int(m.cyclesLine) * 8;
    const int height = int(m.linesFrame);
    std::vector<uint8_t> file = bmpHeader(width, height, 4, defaultBasePalette);
    const int row = bmpRowBytes(width, 4);
    std::vector<uint8_t> pixels(size_t(row) * height, 0);
    for (int pass = 0; pass < 3; pass++) {
        m.runUntil(0);
        for (int y = 0; y < height; y++) {
            const PixelByte* line = m.renderScreenLine();
            if (pass < 2) continue;
            uint8_t* out = pixels.data() + size_t(height - 1 - y) * row;
            for (int x = 0; x < width; x++)
                out[x / 2] |= uint8_t((line[x] & 15) << (x & 1 ? 0 : 4));
        }
    }
    file.insert(file.end(), pixels.begin(), pixels.end());
    return writeFileBytes(path.c_str(), file, 0) == 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string roms, prg, screen, shot;
    uint64_t exitAddress = 0xD7FF;
    uint64_t limit = 985248ull * 600;          // ten minutes of PAL time
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--roms" && v) {
            roms = v;
        } else if (a == "--prg" && v) {
            prg = v;
        } else if (a == "--dump-screen" && v) {
            screen = v;
        } else if (a == "--screenshot" && v) {
            shot = v;
        } else if (a == "--exit-on-write" && v) {
            if (!parseNumber(v, 0xFFFF, exitAddress)) return usage("bad address");
            // Zero page and the stack are reached without the memory map, so
            // the breakpoint list never sees a write there.
            if (exitAddress >= 0x0002 && exitAddress <= 0x01FF)
                return usage("--exit-on-write cannot watch $0002-$01FF (zero page and stack)");
        } else if (a == "--cycles" && v) {
            if (!parseNumber(v, UINT64_MAX, limit)) return usage("bad cycle count");
        } else {
            return usage(("unknown or incomplete option " + a).c_str());
        }
        i++;
    }
    if (roms.empty()) return usage("--roms is required");

    auto m = std::make_unique<C64>();
    std::string missing;
    if (!headless::loadRoms(*m, roms, &missing)) {
        std::fprintf(stderr, "headless-run: cannot read %s/%s\n", roms.c_str(), missing.c_str());
        return exitUsage;
    }
    std::vector<uint8_t> program;
    if (!prg.empty()) {
        // A program is at most its load address and 64 KB; a FIFO or device
        // would block or never end, so only a plain file is read.
        std::error_code error;
        if (!std::filesystem::is_regular_file(prg, error)) {
            std::fprintf(stderr, "headless-run: program %s is not a plain file\n", prg.c_str());
            return exitUsage;
        }
        if (!headless::readFileBytes(prg, program, 0x10002) || program.size() < 3) {
            std::fprintf(stderr, "headless-run: cannot read program %s (3 to 65,538 bytes)\n", prg.c_str());
            return exitUsage;
        }
    }

    uint64_t cycles = 0;
    int result = -1;
    {
        headless::WriteWatch watch(*m, uint32_t(exitAddress));
        // Boot: frames until READY. (a write to the address ends the run too).
        bool ready = false;
        while (!ready && cycles < limit) {
            uint32_t before = m->cycle;
            uint32_t after = m->runUntil(0);
            cycles += after > before ? after - before : after + m->cyclesFrame - before;
            if (watch.hit()) {
                result = int(watch.value());
                break;
            }
            ready = headless::screenHasLine(*m, "READY.");
        }
        if (result < 0 && ready && !program.empty() && !headless::injectAndRun(*m, program)) {
            std::fprintf(stderr, "headless-run: program does not fit in memory\n");
            return exitUsage;
        }
        if (result < 0 && cycles < limit) result = headless::runUntilWrite(*m, watch, limit, cycles);
    }
    if (!screen.empty() && !dumpScreen(*m, screen))
        std::fprintf(stderr, "headless-run: cannot write %s\n", screen.c_str());
    if (!shot.empty() && !screenshot(*m, shot))
        std::fprintf(stderr, "headless-run: cannot write %s\n", shot.c_str());
    if (result < 0) {
        std::fprintf(stderr, "headless-run: no write to $%04X within %llu cycles\n", unsigned(exitAddress),
                     static_cast<unsigned long long>(limit));
        return exitTimeout;
    }
    return result;
}
