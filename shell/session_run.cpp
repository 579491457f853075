// The session's run: start-up, the reconfiguration block, the main loop and
// the shut-down. Everything here runs on the emulation thread.
#include <cstdio>
#include <string>

#include "drive/c1541.h"
#include "foundation/frame_timer.h"
#include "foundation/state_file.h"
#include "machine/c64.h"
#include "menu/menu_handler.h"
#include "shell/menu_links.h"
#include "monitor/mc_monitor.h"
#include "shell/configuration.h"
#include "shell/globals.h"
#include "shell/host_services.h"
#include "shell/key_translator.h"
#include "shell/multi_play.h"
#include "foundation/path_names.h"
#include "shell/rom_set_target.h"
#include "shell/session.h"
#include "shell/session_parts.h"
#include "shell/startup_log.h"
#include "video/display.h"
#include "video/text_screen.h"
#include "video/video_output.h"

namespace {

// Index 0 to 3 stands for device 8 to 11. Gives null without a machine, outside that range or for
// an empty slot, so callers must test the result.
C1541* driveAt(int index) { return gC64 && index >= 0 && index < 4 ? gC64->drive[index] : nullptr; }

// The links look up gC64 and the drive at each call, so they keep working when the drive count
// changes. A missing drive reports itself inactive with head mode 2, which is neither of the modes
// anyDriveBusy() counts as busy.
void fillDisplayLinks(Display& display) {
    DisplayLinks& links = display.links;
    links.driveCount = [] { return gC64 ? gC64->getDriveCount() : 0; };
    links.driveLed = [](int d) { C1541* drive = driveAt(d); return drive ? drive->isLedOn() : 0; };
    links.driveHeadMode = [](int d) { C1541* drive = driveAt(d); return drive ? drive->getHeadMode() : 2; };
    links.driveHalfTrack = [](int d) { C1541* drive = driveAt(d); return drive ? drive->getHalfTrack() : 36; };
    links.driveInactive = [](int d) { C1541* drive = driveAt(d); return drive ? drive->isInactive() : 1; };
    links.tapeMotorOn = [] { return gC64 ? gC64->c2n.isMotorOn() : 0; };
    links.tapeCounter = [] { return gC64 ? gC64->c2n.getCounter() : 0; };
    links.replayHardSidWrites = replayHardSidWrites;
}

// The message boxes of the session are drawn on the overlay screen the input
// handler gives the display; without one the text goes to the status bar.
void messageBox(const char* text) {
    if (gDisplay && gDisplay->links.overlay)
        gDisplay->links.overlay->messageBox(text);
    else
        setStatusText(text);
}
void shortDelay() {
    if (gDisplay && gDisplay->links.overlay) gDisplay->links.overlay->shortDelay();
}
// Without an overlay the answer is 0, meaning no, so a halted CPU then stays halted.
int askYesNo() { return gDisplay && gDisplay->links.overlay ? gDisplay->links.overlay->askYesNo() : 0; }

// The machine's own settings, from the configuration: at start-up and every
// frame, so a setting changed on a menu page acts from the next frame on.
void applyMachineSettings(C64& machine, const Configuration& cfg) { machine.settings.tapeNoise = cfg.C2NNOISEENABLE; }

// A tape recording that ended (its page, an insert or a reset) without
// reaching its file whole says so.
void reportTapeRecording(C2N& deck) {
    if (deck.takeRecordingFailure()) setStatusText("Tape recording could not be written completely");
}

// The output layer's boxes and status text go to the window.
VideoNotices windowNotices() {
    VideoNotices notices;
    notices.messageBox = [](const char* title, const char* text) { hostServices.messageBox(title, text); };
    notices.statusText = setStatusText;
    return notices;
}

// Busy means active with head mode 0 or 1. Needs a machine, since the loop reads gC64 without a
// test.
int anyDriveBusy() {
    for (int i = 0; i < gC64->getDriveCount(); i++) {
        C1541* drive = driveAt(i);
        if (drive && !drive->isInactive() && (drive->getHeadMode() == 0 || drive->getHeadMode() == 1))
            return 1;
    }
    return 0;
}

void teardown(EmulatorSession& session);

}  // namespace

void applyRomSet(const RomSetImages& images) {
    if (gC64) applyRomSetTo(*gC64, images);
}

// An empty image leaves the ROM already in the machine as it is, so a set may replace just some of
// them.
void applyRomSetTo(C64& machine, const RomSetImages& images) {
    if (!images.kernal.empty()) machine.loadRom(0xE000, uint32_t(images.kernal.size()), images.kernal.data());
    if (!images.basic.empty()) machine.loadRom(0xA000, uint32_t(images.basic.size()), images.basic.data());
    if (!images.chars.empty()) machine.loadRom(0xD000, uint32_t(images.chars.size()), images.chars.data());
    // The memory areas belong to the drive image: without one they are not applied either.
    if (images.c1541.empty()) return;
    MemoryExpansionRecord records[kMaxRamAreas + 1];
    int count = 0;
    for (const RomArea& area : images.areas)
        if (count < kMaxRamAreas + 1) records[count++] = {area.kind, area.start, area.length};
    int size = int(images.c1541.size());
    for (int i = 0; i < machine.getDriveCount(); i++) {
        C1541* drive = machine.drive[i];
        if (!drive) continue;
        // Without the replace flag the drive keeps the expansion areas it has; with it, an empty
        // list is passed on too.
        if (images.c1541AreasReplace) drive->setMemoryExpansion(records, count);
        // The image is placed to end at the top of the 64 KB address space: 16,384 bytes start at
        // 0xC000 and 32,768 bytes at 0x8000. It must not be larger than 65,536 bytes, or the start
        // turns negative.
        drive->loadRom(0x10000 - size, size, images.c1541.data());
    }
}

// Applies the images that were found before it reports the missing ones. The result is 1 in either
// case, so it doesn't tell whether the set was complete.
int Configuration::loadRomSet() {
    RomSetImages images = readRomSetImages(ROMPATH, programFolder);
    applyRomSet(images);
    // A missing ROM leaves a dead machine: say which file, what is wrong
    // with it and where it was looked for, in the log, on stderr and in a
    // box the user has to close.
    std::string box;
    for (const String& text : images.missing) {
        appendStartupLog(text.c_str());
        appendStartupLog("\n");
        std::fprintf(stderr, "vrn: %s\n", text.c_str());
        box += text.c_str();
        box += "\n";
    }
    if (!box.empty() && hostServices.messageBox) hostServices.messageBox("Varno ERROR", box.c_str());
    return 1;
}

void EmulatorSession::run() {
    // Stored before startUp() creates the first object, so the clean-up function is known however
    // far the start gets.
    leftoverTeardown = teardown;
    startUp();
    if (!syntaxError) runMainLoop();
    // Runs after a syntax error too; started is still 0 then, so only the teardown happens.
    shutDown();
}

void EmulatorSession::startUp() {
    appendStartupLog(kBannerLines);
    appendStartupLog("Version Build May 1st 2007");
    appendStartupLog(" - Linux/GTK\n");
    appendStartupLog("Version HARDSID\n");
    appendStartupLog("\n");

    gConfiguration = new Configuration;
    gConfiguration->programFolder = programFolder;
    // The default configuration is loaded first, then the command line is parsed, and a configFile
    // is loaded last into the same object. programFolder is set ahead of the first load.
    gConfiguration->load(String());
    parseCommandLine();
    if (configFile.length()) gConfiguration->load(configFile);
    max1541Speed = gConfiguration->MAX1541SPEED;
    jamPrompt = JamPrompt();
    // Leaves before a machine or display exists. Code that runs after this point on the way out
    // must not rely on them.
    if (syntaxError) {
        showStartupLog();
        return;
    }
    Configuration& cfg = *gConfiguration;

    gC64 = new C64;
    applyMachineSettings(*gC64, cfg);
    gKeyTranslator = new KeyTranslator;
    connectTextScreenKeys();
    setVideoNotices(windowNotices());
    // The display is given the machine and the configuration by reference, so both are created
    // before it and deleted after it.
    gDisplay = new Display(cfg.SCREENMODE, *gC64, cfg, startupLogSink());
    textScreenDisplay = gDisplay;
    // Takes back the index the display reports, so the configuration agrees with the display even
    // if that differs from the mode asked for.
    cfg.SCREENMODE = gDisplay->screenModeIndex();
    gDisplay->updateMode = cfg.UPDATEMODE;
    gDisplay->skipFrames = cfg.SKIPFRAMES;
    gDisplay->syncRate = cfg.SYNCRATE;
    fillDisplayLinks(*gDisplay);
    createSoundOutput(cfg);
    createInputHandler(cfg);
    createImageHandler();
    gMenuHandler = new MenuHandler(programMenuLinks());
    gMcMonitor = createMcMonitor();
    gMultiPlay = new MultiPlay;
    // Set only once all the objects exist, because shutDown() uses the menu, the drives and the
    // image handler on the strength of it.
    started = 1;
    // From here on the window's requests are accepted; the main loop takes them after start-up.
    sessionLink.sessionActive.store(1);

    gC64->sid.setModel(cfg.SIDVERSION);
    gC64->sid.setFilterParameters(cfg.SIDPARFGAIN, cfg.SIDPARFBASE, cfg.SIDPARDGAIN, cfg.SIDPARDBASE);
    // At least one drive is set up: a configured 0 becomes 1.
    gC64->setDriveCount(cfg.NR1541DRIVES < 1 ? 1 : cfg.NR1541DRIVES);
    // Comes after setDriveCount(), because the C1541 image is loaded only into drives within the
    // current count.
    cfg.loadRomSet();
    if (cfg.CARTLOAD.length() && cfg.CARTENABLE) attachStartupCartridge(cfg.CARTLOAD);
    reconfigure();
}

// Brings the machine up anew from the settings and the requested files, at start-up and on each
// reconfigure request. Cartridge, memory expansion and system mode are set before the reset, so
// the machine starts with them; disk, autostart and snapshot follow it, so the reset can't undo
// them.
void EmulatorSession::reconfigure() {
    Configuration& cfg = *gConfiguration;
    SessionFiles files = sessionLink.copyFiles();
    if (files.cartridgeFile.length()) {
        attachCartridge(files.cartridgeFile);
        if (files.cartridgeBrowseFolder.length()) gMenuHandler->cartridgeFolder = files.cartridgeBrowseFolder;
    }
    gC64->sid.setFilterEnabled(cfg.SIDFILTERENABLE);
    gC64->reuSetSize(cfg.REUSIZE);
    gC64->reuSetEnabled(cfg.REUENABLE);
    loadReuFile();
    gC64->setSystemMode(SystemMode(cfg.SYSTEMMODE));
    gC64->setResetMemoryPattern(cfg.RESETMEMORYPATTERN);
    int cyclesPerFrame = gC64->getCyclesPerFrame();
    // Frames per second are clock frequency over cycles per frame. For a PAL C64 that is 985,248 /
    // 19,656, about 50.12; the cast to double keeps the fraction.
    FrameTimer::setFrameRate(double(gC64->getSystemFrequency()) / cyclesPerFrame);
    // The speed budget belongs to the system mode's frame length.
    updateFrameCycles(cyclesPerFrame);
    // runFrame() compares against this value and recomputes the speed budget only when the length
    // differs.
    lastCyclesPerFrame = cyclesPerFrame;
    if (C1541* drive = driveAt(0)) drive->powerOn();
    gC64->hardReset();
    cartridgePowerOn();
    resetTraps();
    if (files.diskFile.length()) attachDiskImage(files.diskFile, 8);
    if (files.autostartFile.length()) {
        // Three cases: the marker 9999 with device 8 or above starts from the disk, another index
        // from 0 up starts that program, and a negative index starts nothing.
        if (files.autostartDevice >= 8 && files.autostartIndex == 9999) {
            autostartDisk(files);
        } else if (files.autostartIndex >= 0) {
            if (files.autostartIndex == 9999) {
                // Reached with the marker on a device below 8, such as a TAP on device 1. The
                // local copy feeds autostartProgram() just below, and the shared field is changed
                // too, so a later reconfiguration finds entry 0.
                files.autostartIndex = 0;
                std::lock_guard<std::mutex> guard(sessionLink.lock);
                sessionLink.files.autostartIndex = 0;
            }
            autostartProgram(files);
        }
        if (files.programBrowseFolder.length()) gMenuHandler->programFolder = files.programBrowseFolder;
    }
    if (files.snapshotFile.length()) {
        loadSnapshotFile(files.snapshotFile);
        if (files.snapshotBrowseFolder.length()) gMenuHandler->stateFolder = files.snapshotBrowseFolder;
    }
    // Takes a fresh tick, so the time spent on resetting and loading isn't counted against the
    // next frame.
    frameTick = FrameTimer::frameTick();
    gC64->runUntil(0);
}

void EmulatorSession::saveProgram(const SessionFiles& files) {
    // The name is empty when the window's last choice had the wrong type; nothing is saved or
    // shown then.
    if (!files.autostartFile.length()) return;
    messageBox("Program saving");
    uint8_t* ram = new uint8_t[65536];
    gC64->readRam(0, 65536, ram);
    std::vector<uint8_t> image = basicProgramImage(ram);
    delete[] ram;
    const char* result = "No program to save";
    // replaceFile() is called only for an image with content, so without a program in memory an
    // existing file of that name stays as it was.
    if (!image.empty()) {
        result = replaceFile(files.autostartFile, image.data(), image.size())
                     ? "Program saved"
                     : "Program save FAILED";
    }
    messageBox(result);
    shortDelay();
    // The folder is remembered even when the save failed or there was nothing to save.
    if (files.programBrowseFolder.length()) gMenuHandler->programFolder = files.programBrowseFolder;
}

void EmulatorSession::saveSnapshot(const SessionFiles& files) {
    if (!files.snapshotFile.length()) return;
    messageBox("Freeze saving");
    const int ok = saveSnapshotFile(files.snapshotFile);
    messageBox(ok ? "Freeze saved" : "Freeze save FAILED");
    shortDelay();
    if (files.snapshotBrowseFolder.length()) gMenuHandler->stateFolder = files.snapshotBrowseFolder;
}

void EmulatorSession::takeRequests() {
    sessionLink.publishDialogFolders(gMenuHandler->programFolder, gMenuHandler->stateFolder);
    // Each flag is taken before the fields are copied. If the window stores a new name in between,
    // the copy already has it and the flag is raised again, so a request may be served twice but
    // isn't lost.
    if (SessionLink::take(sessionLink.programSaveRequest)) saveProgram(sessionLink.copyFiles());
    if (SessionLink::take(sessionLink.snapshotSaveRequest)) saveSnapshot(sessionLink.copyFiles());
    // A recording is reported as started only when it runs afterwards.
    struct Recorder {
        std::atomic<int>& start;
        std::atomic<int>& stop;
        // A pointer to member picks the file field, so one loop can serve both kinds of recording.
        String SessionFiles::*file;
        int (*begin)(const String&);
        void (*end)();
        int (*running)();
        const char *started, *failed, *stopped, *status;
    };
    const Recorder recorders[] = {
        {sessionLink.aviStartRequest, sessionLink.aviStopRequest, &SessionFiles::aviFile, startAvi, stopAvi,
         aviRecording, "AVI Recording Started", "AVI Recording FAILED", "AVI Recording Stopped",
         "AVI Recording: "},
        {sessionLink.wavStartRequest, sessionLink.wavStopRequest, &SessionFiles::wavFile, startWav, stopWav,
         wavRecording, "Sound Sampling Started", "Sound Sampling FAILED", "Sound Sampling Stopped",
         "Sound Sampling: "},
    };
    for (const Recorder& r : recorders) {
        // Start is handled before stop, so with both flags pending a recording begins and ends in
        // the same pass.
        if (SessionLink::take(r.start)) {
            String file = sessionLink.copyFiles().*r.file;
            if (file.length()) {
                int running = r.begin(file);
                messageBox(running ? r.started : r.failed);
                shortDelay();
                if (running) setStatusText((String(r.status) + file).c_str());
            }
        }
        // The flag is taken before running() is asked, so a stop with no recording is used up and
        // can't end a later one.
        if (SessionLink::take(r.stop) && r.running()) {
            r.end();
            messageBox(r.stopped);
            shortDelay();
            setStatusText("");
        }
    }
    if (SessionLink::take(sessionLink.multiPlayRequest)) {
        SessionFiles files = sessionLink.copyFiles();
        gMultiPlay->start(-1, files.multiPlayFolder.c_str(), files.multiPlayFile.c_str(), 0);
    }
}

void EmulatorSession::runMainLoop() {
    while (!sessionLink.quitRequest.load()) {
        if (SessionLink::take(sessionLink.reconfigureRequest)) {
            reconfigure();
            // Back to the loop's head, so a quit or a further reconfigure request is noticed
            // before the next frame runs.
            continue;
        }
        takeRequests();
        processInput();
        // While paused the loop still serves requests and input, but the machine doesn't run. The
        // tick is renewed on each pass, so the pause isn't counted as frame time afterwards.
        if (inputPaused()) {
            gDisplay->redrawFrame();
            frameTick = FrameTimer::frameTick();
            continue;
        }
        runFrame();
    }
}

void EmulatorSession::runFrame() {
    Configuration& cfg = *gConfiguration;
    applyMachineSettings(*gC64, cfg);
    reportTapeRecording(gC64->c2n);
    advanceMediaFrame();
    // The drives are only examined when the maximum 1541 speed option is on; otherwise the turbo
    // step gets 0 for busy.
    TurboStep turbo = nextTurboLevel(turboLevel, max1541Speed, max1541Speed ? anyDriveBusy() : 0);
    if (turbo.showMessage) {
        messageBox("Maximum 1541 speed");
        // Turbo frames return before pumpSound(), so the output would get no new sound.
        pauseSound();
    }
    turboLevel = turbo.level;
    // The menu's Options page or a system-mode change may have changed the
    // frame length behind the speed budget.
    if (gC64->getCyclesPerFrame() != lastCyclesPerFrame) {
        lastCyclesPerFrame = gC64->getCyclesPerFrame();
        updateFrameCycles(lastCyclesPerFrame);
    }
    uint32_t cyclesPerFrame = uint32_t(lastCyclesPerFrame);
    // Shared by the turbo path and the normal one, so breakpoints and the keyboard LED also work
    // during turbo.
    auto breakpointAndLed = [&] {
        if (gC64->cpu.getMode() & 0x40) {
            // Cleared before the monitor opens, or the same breakpoint would open it again on the
            // next frame.
            gC64->cpu.clearModeBits(0x40);
            pauseSound();
            gMcMonitor->enter(1);
        }
        if (cfg.KEYLED1541ENABLE) setDriveLed(driveAt(0) ? driveAt(0)->isLedOn() : 0);
    };
    // A turbo frame skips the jam check, sound, drawing and pacing, which is where its speed comes
    // from. The renewed tick lets normal pacing resume without a backlog.
    if (isTurboFrame(turboLevel)) {
        gC64->runUntil(0);
        breakpointAndLed();
        frameTick = FrameTimer::frameTick();
        return;
    }
    if (cfg.HARDSIDMODE == 2) {
        // The image handler's per-frame work has run once already this frame.
        runHardSidSlices(
            cyclesPerFrame, [](uint32_t target) { gC64->runUntil(target); },
            [] { return uint32_t(gC64->getCurrentCycle()); }, [] { replayHardSidWrites(); });
    } else if (maximumSpeed.load()) {
        while (FrameTimer::frameTick() == frameTick) gC64->runUntil(0);
    } else if (speedPercent.load() == 100) {
        gC64->runUntil(0);
    } else {
        runCycleBudget(
            uint32_t(frameCycles.load()), cyclesPerFrame, [](uint32_t target) { gC64->runUntil(target); },
            [] { return uint32_t(gC64->getCurrentCycle()); });
    }
    int jammed = (gC64->cpu.getMode() & 0x80) != 0;
    if (jamPrompt.check(jammed)) {
        pauseSound();
        CpuRegisters registers;
        gC64->getCpuRegisters(&registers);
        char text[64];
        // A program counter of 0x0A3C appears as $0a3c. The text takes 38 characters, well within
        // the buffer.
        std::snprintf(text, sizeof text, "CPU Halted at $%.4x. Enter MC Monitor?", unsigned(registers.PC));
        messageBox(text);
        if (askYesNo()) {
            // Only a yes clears the halt bit and opens the monitor; after a no the bit stays set
            // and the check on the next frame sees the CPU jammed again.
            gC64->cpu.clearModeBits(0x80);
            jamPrompt.answeredYes();
            gMcMonitor->enter(1);
        }
    }
    breakpointAndLed();
    pumpSound();
    if (wavFailedNow()) {
        pauseSound();
        messageBox("Sound Sampling FAILED");
        shortDelay();
        setStatusText("");
    }
    // Gets the tick noted at the end of the previous frame as its reference; the next line notes
    // the one for the following frame.
    gDisplay->renderAndPace(frameTick);
    frameTick = FrameTimer::frameTick();
}

// All that needs the live objects, such as disk questions, the end of the AVI recording and
// saving, is done ahead of teardown(). A start that stopped at a syntax error skips it, and so
// doesn't save the configuration.
void EmulatorSession::shutDown() {
    if (started) {
        // No more requests from the window from here on; the quit request is
        // cleared so the changed-disk questions below are answered, not
        // ended by it.
        sessionLink.sessionActive.store(0);
        presentScreen();
        if (gConfiguration->KEYLED1541ENABLE) driveLedOff();
        sessionLink.quitRequest.store(0);
        for (int i = 0; i < gC64->getDriveCount(); i++) {
            C1541* drive = driveAt(i);
            if (drive && drive->isDiskDirty()) {
                // Drive index 0 is device 8, so a changed disk in the second drive is asked about
                // as device 9.
                gMenuHandler->askSaveChangedDisk(8 + i);
            }
        }
        stopAvi();
        saveReuAndCartridge();
        if (!gConfiguration->save(String())) {
            // The changed settings are lost: the user must hear of it.
            std::string text = std::string("The settings could not be saved to ") +
                               gConfiguration->fileName.c_str() + ": " + gConfiguration->saveProblem.c_str() + ".";
            std::fprintf(stderr, "vrn: %s\n", text.c_str());
            hostServices.messageBox("Varno", text.c_str());
        }
    }
    teardown(*this);
}

namespace {

// Deletes in the exact reverse of the order in startUp(), so an object goes before those it was
// built on; the display, for one, goes before the machine and configuration it refers to. Globals
// are set to null, so tests such as the one in driveAt() see that the object has gone.
void teardown(EmulatorSession& session) {
    sessionLink.sessionActive.store(0);
    delete gMultiPlay;
    gMultiPlay = nullptr;
    delete gMcMonitor;
    gMcMonitor = nullptr;
    delete gMenuHandler;
    gMenuHandler = nullptr;
    deleteImageHandler();
    deleteInputHandler();
    deleteSoundOutput();
    // A second pointer to the display, cleared first so that it doesn't outlast the object.
    textScreenDisplay = nullptr;
    delete gDisplay;
    gDisplay = nullptr;
    delete gKeyTranslator;
    gKeyTranslator = nullptr;
    delete gC64;
    gC64 = nullptr;
    delete gConfiguration;
    gConfiguration = nullptr;
    session.started = 0;
}

}  // namespace
