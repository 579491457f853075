// headless-run: boots the machine without a window, runs a program and
// reports what it wrote to an address, for tests and scripts.
//
//   headless-run --roms DIR [--seed N] [--prg FILE] [--exit-on-write ADDR]
//                [--cycles N] [--true-drive] [--disk FILE] [--save-disk FILE]
//                [--type TEXT] [--until-screen TEXT]...
//                [--dump-screen FILE] [--screenshot FILE] [--cart FILE]
//                [--tape FILE.tap] [--tape-record FILE.tap]
//                [--autostart FILE[,index]]
//                [--system pal|ntsc|ntsc-old] [--sid 6581|8580] [--reu KB]
//                [--cfg FILE] [--save-state FILE] [--load-state FILE] [--help]
//
// --seed fixes the machine's random start state from the power-on reset on
// (else it follows the clock). --cfg takes the machine's settings from a
// C64.CFG (system, SID model and filter, REU, reset pattern, tape noise);
// --system, --sid and --reu given as well override it.
// Drive 8 is emulated only with --true-drive or --disk (the drive ROM
// c1541.rom comes from the ROM folder); --disk inserts a D64 (known by its
// size) or a G64/G41 (by extension) before the first frame, and --save-disk
// writes the disk back as a D64 of the inserted layout when the run ends
// (once the drive has finished writing).
// With --prg the program is put into RAM after the READY prompt and started
// with RUN; --type then types TEXT into the keyboard buffer ("\n" is RETURN).
// The run ends when the program writes to ADDR (default $D7FF; the value
// written is the exit code, 0 = pass) or when N cycles have passed since
// power-on (exit code 124). With --until-screen it ends with 0 once the
// screen shows every TEXT given, and a write to ADDR ends it only when the
// value is $FF (exit 255). Usage, ROM and file errors exit with 125. The
// screen memory can be written as text and the last frame as a 16-colour BMP.
// --cart attaches a CRT image, switches it in and powers the machine on
// with it (a cartridge that starts on its own needs no --prg).
// --tape inserts a TAP with PLAY pressed; --tape-record puts a blank tape in
// with RECORD and PLAY pressed and writes the recording to FILE when the run
// ends. Both act after the last reset (a reset ejects the tape).
// --autostart starts a PRG, P00, T64, D64, G64 or TAP as the program does
// (",index" picks an entry): the image handler types LOAD and RUN and does
// its per-frame work every frame; loading is served by the KERNAL traps
// unless --true-drive is given (a disk then goes into drive 8 and loads
// through the drive).
// --load-state starts from a snapshot instead of the boot to READY (a
// refused one exits with 125); --save-state writes one when the run ends,
// before the screen dump and the screenshot, so a run can be split in two.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "drive/c1541.h"
#include "drive/disk/g64_image.h"
#include "foundation/path_names.h"
#include "foundation/state_file.h"
#include "media/tape/tap_file.h"
#include "media/image_handler.h"
#include "shell/configuration.h"
#include "tests/support/headless_disk.h"
#include "tests/support/headless_machine.h"
#include "video/bmp_file.h"
#include "video/palettes.h"

namespace {

constexpr int exitTimeout = 124;
constexpr int exitUsage = 125;

int usage(const char* why) {
    std::fprintf(stderr,
                 "headless-run: %s\n"
                 "usage: headless-run --roms DIR [--seed N] [--prg FILE] [--exit-on-write ADDR]\n"
                 "                    [--cycles N] [--true-drive] [--disk FILE.d64|.g64|.g41]\n"
                 "                    [--save-disk FILE] [--type TEXT] [--until-screen TEXT]...\n"
                 "                    [--dump-screen FILE] [--screenshot FILE] [--cart FILE.crt]\n"
                 "                    [--tape FILE.tap] [--tape-record FILE.tap]\n"
                 "                    [--autostart FILE[,index]]\n"
                 "  --type TEXT          typed once BASIC is ready; \\n is RETURN\n"
                 "  --until-screen TEXT  exit 0 once the screen shows TEXT (every one given);\n"
                 "                       only a write of $FF to the exit address ends it then\n"
                 "  --system pal|ntsc|ntsc-old, --sid 6581|8580, --reu KB (0 off, 128 to 16384)\n"
                 "  --cfg FILE           machine settings from a C64.CFG (the options above win)\n"
                 "  --cycles N           the run ends after the instruction that reaches cycle N\n"
                 "                       since power-on (exit 124)\n"
                 "  --load-state FILE    start from a snapshot instead of the boot to READY\n"
                 "  --save-state FILE    write a snapshot when the run ends\n",
                 why);
    return exitUsage;
}

// The machine's model: from --cfg first, then the options given.
struct MachineChoice {
    std::string cfgPath;
    int system = -1, sidModel = -1, reuKb = -1;
};

bool applyChoice(C64& m, const MachineChoice& choice) {
    if (!choice.cfgPath.empty()) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(choice.cfgPath, error)) {
            std::fprintf(stderr, "headless-run: configuration %s is not a plain file\n", choice.cfgPath.c_str());
            return false;
        }
        Configuration cfg;
        cfg.load(String(choice.cfgPath.c_str()));
        m.setSystemMode(SystemMode(cfg.SYSTEMMODE));
        m.sid.setModel(cfg.SIDVERSION);
        m.sid.setFilterParameters(cfg.SIDPARFGAIN, cfg.SIDPARFBASE, cfg.SIDPARDGAIN, cfg.SIDPARDBASE);
        m.sid.setFilterEnabled(cfg.SIDFILTERENABLE);
        m.reuSetSize(cfg.REUSIZE);
        m.reuSetEnabled(cfg.REUENABLE);
        m.setResetMemoryPattern(cfg.RESETMEMORYPATTERN);
        m.settings.tapeNoise = cfg.C2NNOISEENABLE;
    }
    if (choice.system >= 0) m.setSystemMode(SystemMode(choice.system));
    if (choice.sidModel >= 0) m.sid.setModel(choice.sidModel);
    if (choice.reuKb > 0) m.reuSetSize(choice.reuKb / 64);
    if (choice.reuKb >= 0) m.reuSetEnabled(choice.reuKb > 0);
    return true;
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

// The disk for drive 8: a D64 image with its layout, or a G64 image.
struct DiskFile {
    std::vector<uint8_t> d64;
    int kind = 0;
    std::unique_ptr<G64Image> g64;
};

bool readDisk(const std::string& path, DiskFile& disk) {
    std::string problem;
    if (headless::hasG64Extension(path)) {
        std::vector<uint8_t> bytes;
        // Checked here so that a folder, a device or a huge file never
        // reaches the image loader.
        if (headless::readPlainFile(path, headless::maxG64Size, bytes, problem)) {
            disk.g64 = std::make_unique<G64Image>();
            if (disk.g64->load(path.c_str())) return true;
            problem = "it is not a G64 image the drive can read";
        }
    } else if (headless::readD64File(path, disk.d64, disk.kind, problem)) {
        return true;
    }
    std::fprintf(stderr, "headless-run: cannot use disk %s: %s\n", path.c_str(), problem.c_str());
    return false;
}

// A disk is written back only over a plain file (or where none is yet).
bool canReplace(const std::string& path) {
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(path, error);
    return !std::filesystem::exists(status) || std::filesystem::is_regular_file(status);
}

bool saveDisk(C1541& drive, int kind, const std::string& path) {
    std::vector<uint8_t> image(headless::d64SizeOfKind(kind), 0);
    drive.extractD64(image.data(), kind);
    String problem;
    if (replaceFile(String(path.c_str()), image.data(), image.size(), &problem)) return true;
    std::fprintf(stderr, "headless-run: cannot write disk %s: %s\n", path.c_str(), problem.c_str());
    return false;
}

// One of the model options, or false with a problem for a bad value.
bool parseChoice(const std::string& option, const char* v, MachineChoice& choice, const char*& problem) {
    std::string value = v;
    if (option == "--system") {
        const char* const names[3] = {"pal", "ntsc", "ntsc-old"};   // the SystemMode order
        for (int i = 0; i < 3; i++)
            if (value == names[i]) choice.system = i;
        problem = "--system takes pal, ntsc or ntsc-old";
        return choice.system >= 0;
    }
    if (option == "--sid") {
        choice.sidModel = value == "6581" ? SidModel6581 : value == "8580" ? SidModel8580 : -1;
        problem = "--sid takes 6581 or 8580";
        return choice.sidModel >= 0;
    }
    if (option == "--reu") {
        uint64_t kb = 0;
        problem = "--reu takes 0 (off) or 128 to 16384 KB in steps of 64";
        if (!parseNumber(v, 16384, kb) || (kb != 0 && (kb < 128 || kb % 64))) return false;
        choice.reuKb = int(kb);
        return true;
    }
    choice.cfgPath = value;
    problem = "--cfg needs a file";
    return !value.empty();
}

}  // namespace

int main(int argc, char** argv) {
    std::string roms, prg, screen, shot, diskPath, saveDiskPath, typed, cartPath, tapePath, tapeRecordPath, autostart;
    std::string loadStatePath, saveStatePath;
    std::vector<std::string> untilTexts;
    uint64_t exitAddress = 0xD7FF;
    uint64_t limit = 985248ull * 600;          // ten minutes of PAL time
    uint64_t seed = 0;
    bool seeded = false, trueDrive = false;
    MachineChoice choice;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--true-drive") {
            trueDrive = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            usage("runs a C64 program without a window");
            return 0;
        }
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if ((a == "--system" || a == "--sid" || a == "--reu" || a == "--cfg") && v) {
            const char* problem = "";
            if (!parseChoice(a, v, choice, problem)) return usage(problem);
        } else if (a == "--roms" && v) {
            roms = v;
        } else if (a == "--prg" && v) {
            prg = v;
        } else if (a == "--dump-screen" && v) {
            screen = v;
        } else if (a == "--screenshot" && v) {
            shot = v;
        } else if (a == "--disk" && v) {
            diskPath = v;
            trueDrive = true;
        } else if (a == "--cart" && v) {
            cartPath = v;
        } else if (a == "--save-disk" && v) {
            saveDiskPath = v;
        } else if (a == "--tape" && v) {
            tapePath = v;
        } else if (a == "--tape-record" && v) {
            tapeRecordPath = v;
        } else if (a == "--load-state" && v) {
            loadStatePath = v;
        } else if (a == "--save-state" && v) {
            saveStatePath = v;
        } else if (a == "--autostart" && v) {
            autostart = v;
        } else if (a == "--type" && v) {
            typed += v;
        } else if (a == "--until-screen" && v) {
            if (!*v) return usage("--until-screen needs a text");
            untilTexts.push_back(headless::screenTextOf(v));
        } else if (a == "--seed" && v) {
            if (!parseNumber(v, UINT32_MAX, seed)) return usage("bad seed (0 to 4294967295)");
            seeded = true;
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
    headless::KeyboardTyper typer;
    char refused = 0;
    if (!headless::keysForText(typed, typer.keys, &refused))
        return usage((std::string("--type: no key types '") + refused + "'").c_str());
    if (!saveDiskPath.empty()) {
        if (diskPath.empty()) return usage("--save-disk needs --disk");
        if (!canReplace(saveDiskPath)) {
            std::fprintf(stderr, "headless-run: %s is not a plain file; no disk is written over it\n",
                         saveDiskPath.c_str());
            return exitUsage;
        }
    }
    if (!tapePath.empty() && !tapeRecordPath.empty()) return usage("--tape and --tape-record use one deck");
    if (!tapeRecordPath.empty() && !canReplace(tapeRecordPath)) {
        std::fprintf(stderr, "headless-run: %s is not a plain file; no tape is written over it\n",
                     tapeRecordPath.c_str());
        return exitUsage;
    }
    std::vector<uint8_t> tapePulses;
    int tapeVersion = 1;
    if (!tapePath.empty()) {
        String problem;
        if (!loadTapFile(String(tapePath.c_str()), &tapePulses, &tapeVersion, &problem)) {
            std::fprintf(stderr, "headless-run: cannot use tape %s: %s\n", tapePath.c_str(), problem.c_str());
            return exitUsage;
        }
    }
    DiskFile disk;
    if (!diskPath.empty()) {
        if (!readDisk(diskPath, disk)) return exitUsage;
        if (!saveDiskPath.empty() && disk.g64)
            return usage("--save-disk writes a D64: it needs a D64 in --disk");
    }

    auto m = seeded ? std::make_unique<C64>(uint32_t(seed)) : std::make_unique<C64>();
    if (!applyChoice(*m, choice)) return exitUsage;
    m->setDriveEmulation(trueDrive ? 1 : 0);
    m->setDriveCount(1);
    if (trueDrive && !headless::loadDriveRom(*m, roms)) {
        std::fprintf(stderr, "headless-run: cannot read %s/c1541.rom (16 to 32 KB)\n", roms.c_str());
        return exitUsage;
    }
    std::string missing;
    if (!headless::loadRoms(*m, roms, &missing)) {
        std::fprintf(stderr, "headless-run: cannot read %s/%s\n", roms.c_str(), missing.c_str());
        return exitUsage;
    }
    if (!cartPath.empty()) {
        std::vector<uint8_t> crt;
        std::string problem;
        if (!headless::readPlainFile(cartPath, 16u << 20, crt, problem) ||
            !Cartridge::attachCrt(*m, crt.data(), crt.size())) {
            std::fprintf(stderr, "headless-run: cannot use cartridge %s: %s\n", cartPath.c_str(),
                         problem.empty() ? "not a cartridge of types 0 to 26" : problem.c_str());
            return exitUsage;
        }
        Cartridge::setEnabled(*m, 1);
        m->hardReset();
    }
    if (!diskPath.empty()) {
        // As the program attaches a disk: after the power-on, before the
        // first frame.
        if (disk.g64) {
            if (!m->drive[0]->insertG64(*disk.g64)) {
                std::fprintf(stderr, "headless-run: the drive cannot take %s\n", diskPath.c_str());
                return exitUsage;
            }
        } else {
            m->drive[0]->insertD64(disk.d64.data(), disk.kind);
        }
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

    // The autostart, as the program's start-up pass makes it.
    std::unique_ptr<ImageHandler> images;
    if (!autostart.empty()) {
        String file;
        int index = 9999, hasComma = 0;
        cutIndexSuffix(String(autostart.c_str()), file, index, hasComma);
        std::error_code error;
        if (!std::filesystem::is_regular_file(file.c_str(), error)) {
            std::fprintf(stderr, "headless-run: autostart file %s is not a plain file\n", file.c_str());
            return exitUsage;
        }
        images = std::make_unique<ImageHandler>(*m);
        images->links.statusText = [](const char* text) { std::fprintf(stderr, "headless-run: %s\n", text); };
        images->resetTraps();
        const FileType type = getFileType(file);
        const int device = type == FileType::Tap ? 1 : 8;
        const int fast = !trueDrive && type != FileType::Tap;
        if (type == FileType::D64 || type == FileType::G64) images->attachDiskImage(file, 8);
        if (device == 8 && index == 9999)
            images->autostartDisk(file, device, fast, 1);
        else
            images->autostartProgram(file, index == 9999 ? 0 : index, device, fast, 1);
    }

    // The snapshot's load is the last reset.
    if (!loadStatePath.empty()) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(loadStatePath, error)) {
            std::fprintf(stderr, "headless-run: snapshot %s is not a plain file\n", loadStatePath.c_str());
            return exitUsage;
        }
        StateReader reader{String(loadStatePath.c_str())};
        if (!m->loadState(reader)) {
            std::fprintf(stderr, "headless-run: cannot load snapshot %s: %s\n", loadStatePath.c_str(),
                         m->stateLoadFault ? m->stateLoadFault : "");
            return exitUsage;
        }
        if (images) {
            images->loadState(reader);
            images->afterSnapshotLoad();
        }
    }
    // The tape after the last reset, which would eject it.
    if (!tapePath.empty()) m->c2n.insertTap(tapePulses.data(), int(tapePulses.size()), tapeVersion);
    // The recording goes to a temporary file beside the target that
    // replaces it only once it is whole.
    const std::string tapeRecordTemp = tapeRecordPath + ".tmp";
    if (!tapeRecordPath.empty()) {
        FILE* f = std::fopen(tapeRecordTemp.c_str(), "wb");
        if (!f || !m->c2n.startRecording(f)) {
            std::fprintf(stderr, "headless-run: cannot write tape %s\n", tapeRecordTemp.c_str());
            return exitUsage;
        }
    }
    uint64_t cycles = 0;
    int result = -1;
    {
        // Waiting for a text, the program's passes are no news: only its
        // failure ($FF) ends the run early.
        headless::WriteWatch watch(*m, uint32_t(exitAddress), untilTexts.empty() ? -1 : 0xFF);
        auto runFrame = [&] {
            if (images) images->advanceFrame();
            cycles += headless::runSlice(*m, limit - cycles);
            if (watch.hit()) result = int(watch.value());
        };
        auto screenDone = [&] {
            if (untilTexts.empty()) return false;
            std::string shown = headless::visibleScreen(*m);
            for (const std::string& t : untilTexts)
                if (shown.find(t) == std::string::npos) return false;
            return true;
        };
        // Boot: frames until READY. (a write to the address ends the run too).
        bool ready = !loadStatePath.empty();
        while (!ready && result < 0 && cycles < limit) {
            runFrame();
            ready = headless::screenHasLine(*m, "READY.");
        }
        if (result < 0 && ready && !program.empty() && !headless::injectAndRun(*m, program)) {
            std::fprintf(stderr, "headless-run: program does not fit in memory\n");
            if (!tapeRecordPath.empty()) {
                m->c2n.stopRecording();
                std::remove(tapeRecordTemp.c_str());
            }
            return exitUsage;
        }
        while (result < 0 && cycles < limit) {
            if (screenDone()) {
                result = 0;
                break;
            }
            if (ready) typer.step(*m);
            runFrame();
        }
        if (result < 0 && screenDone()) result = 0;
    }
    const unsigned framesRun = unsigned(m->frameCounter - 1), endCycle = unsigned(m->cycle);
    if (!saveStatePath.empty()) {
        StateWriter writer{String(saveStatePath.c_str())};
        m->saveState(writer);
        if (images) images->saveState(writer);
        if (!writer.close()) {
            std::fprintf(stderr, "headless-run: cannot write snapshot %s\n", saveStatePath.c_str());
            if (result <= 0) result = exitUsage;
        }
    }
    if (!screen.empty() && !dumpScreen(*m, screen))
        std::fprintf(stderr, "headless-run: cannot write %s\n", screen.c_str());
    if (!shot.empty() && !screenshot(*m, shot))
        std::fprintf(stderr, "headless-run: cannot write %s\n", shot.c_str());
    if (!saveDiskPath.empty()) {
        // The C64 is done before its drive: the drive still writes the last
        // block, the BAM and the directory after the file is closed. Up to
        // ten seconds more for its LED to go out and its head to stop writing.
        for (int frame = 0; frame < 500 && (m->drive[0]->isLedOn() || m->drive[0]->getHeadMode() == 1); frame++)
            m->runUntil(0);
        if (!saveDisk(*m->drive[0], disk.kind, saveDiskPath) && result == 0) result = exitUsage;
    }
    if (!tapeRecordPath.empty()) {
        std::error_code error;
        if (!m->c2n.stopRecording()) {
            std::fprintf(stderr, "headless-run: the tape recording could not be written to %s\n",
                         tapeRecordTemp.c_str());
            std::filesystem::remove(tapeRecordTemp, error);
            if (result == 0) result = exitUsage;
        } else {
            std::filesystem::rename(tapeRecordTemp, tapeRecordPath, error);
            if (error) {
                std::fprintf(stderr, "headless-run: cannot write tape %s\n", tapeRecordPath.c_str());
                if (result == 0) result = exitUsage;
            }
        }
    }
    if (result < 0) {
        // The count as frames too, so a script can check it against the clock.
        std::fprintf(stderr, "headless-run: ran %llu cycles, %u frames, to frame cycle %u\n",
                     static_cast<unsigned long long>(cycles), framesRun, endCycle);
        if (untilTexts.empty())
            std::fprintf(stderr, "headless-run: no write to $%04X within %llu cycles\n", unsigned(exitAddress),
                         static_cast<unsigned long long>(limit));
        else
            std::fprintf(stderr, "headless-run: the screen did not show the text within %llu cycles\n",
                         static_cast<unsigned long long>(limit));
        return exitTimeout;
    }
    return result;
}
