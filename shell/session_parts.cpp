/*
 * Wraps the sound output, input handler, image handler and AVI recorder in free functions, so
 * callers need not know which of them are built in. Each optional part is detected by its header;
 * without it the functions do nothing, drain the keys or return a fixed value. The parts live in
 * global pointers that the create functions fill and the delete functions clear. Sound and input
 * calls accept a null pointer, but the image handler calls use theirs unchecked, so
 * createImageHandler must come before them and before saving or loading a snapshot.
 */
#include "shell/session_parts.h"

#include "foundation/frame_timer.h"
#include "foundation/state_file.h"
#include "machine/c64.h"
#include "media/cartridge/cartridge.h"
#include "menu/menu_handler.h"
#include "shell/configuration.h"
#include "shell/globals.h"
#include "shell/host_services.h"
#include "shell/key_translator.h"
#include "shell/startup_log.h"
#include "video/display.h"
#include "video/text_screen.h"

#if __has_include("sound/sound_output.h")
#include "sound/sound_output.h"
#define VRN_HAVE_SOUND_OUTPUT 1
#endif
#if __has_include("shell/input_links.h")
#include "shell/input_handler.h"
#include "shell/input_links.h"
#define VRN_HAVE_INPUT_LINKS 1
#endif
#if __has_include("media/image_handler.h")
#include "media/image_handler.h"
#define VRN_HAVE_IMAGE_HANDLER 1
#endif
#if __has_include("video/avi_writer.h")
#include "video/avi_writer.h"
#define VRN_HAVE_AVI 1
#endif

int saveSnapshotFile(const String& path) {
    StateWriter writer(path);
    const int opened = writer.isOpen();
    // The sections are written even when the file did not open. loadSnapshotFile reads them in
    // this same order: machine, image handler, menu.
    gC64->saveState(writer);
    saveImageHandlerState(writer);
    if (gMenuHandler) gMenuHandler->saveMenuState(writer);
    // close() stands first so that it runs in either case; success needs both a good open and a
    // good close.
    return writer.close() && opened;
}

// Returns 0 when the machine rejects the file, and then the image handler and the menu keep the
// state they had.
int loadSnapshotFile(const String& path) {
    StateReader reader(path, startupLogSink());
    if (!gC64->loadState(reader)) {
        // stateLoadFault may be null; the message then ends after the colon.
        const String why = String("Snapshot not loaded: ") + String(gC64->stateLoadFault ? gC64->stateLoadFault : "");
        appendStartupLog((why + String("\n")).c_str());
        setStatusText(why.c_str());
        return 0;
    }
    // The later sections only after the machine's own.
    loadImageHandlerState(reader);
    if (gMenuHandler) gMenuHandler->loadMenuState(reader);
    // Only a notice: the load still counts as successful.
    if (gC64->cartridge.present && gC64->cartridge.enabled)
        setStatusText("Snapshot loaded; the cartridge is not part of it and was reset");
    return 1;
}

void createSoundOutput(Configuration& config) {
#ifdef VRN_HAVE_SOUND_OUTPUT
    SoundSettings settings;
    settings.enabled = config.SOUNDENABLE;
    settings.sampleRate = config.SAMPLEFREQ;
    settings.sampleBits = config.SAMPLEBITS;
    settings.oversample = config.OVERSAMPLE;
    settings.hardSidDevice = config.HARDSIDDEVICE;
    settings.hardSidMode = config.HARDSIDMODE;
    SoundLinks links;
    links.audio = hostServices.audio;
    links.cards = hostServices.loadCardLibrary();
    links.aviRecording = isAviRecording;
    links.aviAudio = addAviAudio;
    links.log = startupLogSink();
    gSoundOutput = new SoundOutput(config.SOUNDMODE, *gC64, settings, links);
    // The configuration takes over the device values the new object holds, so later readers see
    // what is in use rather than what was requested.
    config.SOUNDMODE = gSoundOutput->chosenDevice();
    config.HARDSIDDEVICE = gSoundOutput->hardSidDevice;
#else
    (void)config;
#endif
}

void deleteSoundOutput() {
#ifdef VRN_HAVE_SOUND_OUTPUT
    delete gSoundOutput;
#endif
    // With the pointer cleared, later sound calls here become no-ops and a repeated delete acts on
    // null, which does nothing.
    gSoundOutput = nullptr;
}

void connectTextScreenKeys() {
    // The global is looked up on each call instead of being captured, so a translator created or
    // deleted later is noticed. Without one the result is -1 and *character stays untouched.
    textScreenInput.nextKey = [](int* character) {
        if (!gKeyTranslator) return -1;
        KeyEvent event;
        gKeyTranslator->nextKeyEvent(&event);
        *character = event.character;
        return event.code;
    };
    // Without a translator the 20 ms timer supplies the tick, so waiting code still sees time
    // pass.
    textScreenInput.tick = [] { return gKeyTranslator ? gKeyTranslator->tick() : FrameTimer::tick20ms(); };
}

void createInputHandler(Configuration& config) {
#ifdef VRN_HAVE_INPUT_LINKS
    // Dereferences gKeyTranslator, so the translator must exist before this call.
    gInputHandler = new InputHandler(config, *gKeyTranslator, programInputLinks());
#else
    (void)config;
#endif
}

void deleteInputHandler() {
#ifdef VRN_HAVE_INPUT_LINKS
    delete gInputHandler;
#endif
    gInputHandler = nullptr;
}

void processInput() {
#ifdef VRN_HAVE_INPUT_LINKS
    if (gInputHandler) gInputHandler->processFrameInput();
#else
    // No input handler yet: the rings are still emptied so they never fill.
    if (gKeyTranslator)
        while (gKeyTranslator->nextKeyCode()) {
        }
#endif
}

int inputPaused() {
#ifdef VRN_HAVE_INPUT_LINKS
    return gInputHandler && gInputHandler->paused;
#else
    return 0;
#endif
}

void pauseSound() {
#ifdef VRN_HAVE_SOUND_OUTPUT
    if (gSoundOutput) gSoundOutput->pause();
#endif
}

void pumpSound() {
#ifdef VRN_HAVE_SOUND_OUTPUT
    if (gSoundOutput) gSoundOutput->pumpFrame();
#endif
}

int startWav(const String& path) {
#ifdef VRN_HAVE_SOUND_OUTPUT
    if (!gSoundOutput) return 0;
    // A running recording is finished first, so its file is closed off before the new one begins.
    if (gSoundOutput->isRecordingWav()) gSoundOutput->finishWav();
    gSoundOutput->startWav(path.c_str());
    // Success is read from the recorder's state: 1 only if recording really began.
    return gSoundOutput->isRecordingWav();
#else
    (void)path;
    return 0;
#endif
}

void stopWav() {
#ifdef VRN_HAVE_SOUND_OUTPUT
    if (gSoundOutput) gSoundOutput->finishWav();
#endif
}

int replayHardSidWrites() {
#ifdef VRN_HAVE_SOUND_OUTPUT
    return gSoundOutput ? gSoundOutput->replayHardSidWrites() : 200;
#else
    return 200;
#endif
}

int wavFailedNow() {
#ifdef VRN_HAVE_SOUND_OUTPUT
    return gSoundOutput && gSoundOutput->takeWavFailure();
#else
    return 0;
#endif
}

int wavRecording() {
#ifdef VRN_HAVE_SOUND_OUTPUT
    return gSoundOutput && gSoundOutput->isRecordingWav();
#else
    return 0;
#endif
}

int startAvi(const String& path) {
#ifdef VRN_HAVE_AVI
    if (isAviRecording()) stopAviRecording();
    // The streams run at the machine's own frame rate and the declared
    // sample rate (the trimming stops while the recording runs).
    if (gC64 && gConfiguration)
        setAviStreamFormat(uint32_t(gC64->getSystemFrequency()), uint32_t(gC64->getCyclesPerFrame()),
                           gSoundOutput ? gSoundOutput->sampleRate : gConfiguration->SAMPLEFREQ);
    startAviRecording(path.c_str());
    return isAviRecording();
#else
    (void)path;
    return 0;
#endif
}

void stopAvi() {
#ifdef VRN_HAVE_AVI
    stopAviRecording();
#endif
}

int aviRecording() {
#ifdef VRN_HAVE_AVI
    return isAviRecording();
#else
    return 0;
#endif
}

void attachStartupCartridge(const String& path) {
#ifdef VRN_HAVE_IMAGE_HANDLER
    gImageHandler->attachCartridge(path);
    // Skipped when the cartridge is already enabled after attaching, unlike attachCartridge, which
    // calls setEnabled regardless.
    if (!Cartridge::isEnabled(*gC64)) Cartridge::setEnabled(*gC64, 1);
#else
    (void)path;
#endif
}

void attachCartridge(const String& path) {
#ifdef VRN_HAVE_IMAGE_HANDLER
    gImageHandler->attachCartridge(path);
    Cartridge::setEnabled(*gC64, 1);
#else
    (void)path;
#endif
}

void cartridgePowerOn() { Cartridge::handleSignal(*gC64, CartridgePowerOn); }

#ifdef VRN_HAVE_IMAGE_HANDLER
namespace {
// The handler's settings follow the configuration every frame, so a value
// changed on a menu page acts from the next frame on.
void applyImageHandlerSettings(ImageHandler& images) {
    // Without a configuration the handler keeps the settings it has.
    if (!gConfiguration) return;
    images.settings.diskSaveMode = gConfiguration->DISKSAVEMODE;
    images.settings.reuFileEnable = gConfiguration->REUFILEENABLE;
    images.settings.programFolder = gConfiguration->programFolder;
}
}  // namespace
#endif

void createImageHandler() {
#ifdef VRN_HAVE_IMAGE_HANDLER
    gImageHandler = new ImageHandler(*gC64);
    gImageHandler->links.statusText = setStatusText;
    gImageHandler->links.askYesNo = [](const char* question) {
        // With no display or overlay the question cannot be shown, so the answer counts as no.
        if (!gDisplay || !gDisplay->links.overlay) return 0;
        gDisplay->links.overlay->messageBox(question);
        return gDisplay->links.overlay->askYesNo();
    };
    // Applied at once, so the handler does not work with its default settings until the first
    // frame.
    applyImageHandlerSettings(*gImageHandler);
#endif
}

void deleteImageHandler() {
#ifdef VRN_HAVE_IMAGE_HANDLER
    delete gImageHandler;
#endif
    gImageHandler = nullptr;
}

void loadReuFile() {
#ifdef VRN_HAVE_IMAGE_HANDLER
    applyImageHandlerSettings(*gImageHandler);
    gImageHandler->loadReuFile();
#endif
}

void saveReuAndCartridge() {
#ifdef VRN_HAVE_IMAGE_HANDLER
    // Refreshed here too, because a menu change since the last frame would otherwise miss this
    // save.
    applyImageHandlerSettings(*gImageHandler);
    gImageHandler->saveReuFile();
    gImageHandler->saveCartridgeBack();
#endif
}

void resetTraps() {
#ifdef VRN_HAVE_IMAGE_HANDLER
    gImageHandler->resetTraps();
#endif
}

void attachDiskImage(const String& path, int device) {
#ifdef VRN_HAVE_IMAGE_HANDLER
    gImageHandler->attachDiskImage(path, device);
#else
    (void)path;
    (void)device;
#endif
}

void autostartDisk(const SessionFiles& f) {
#ifdef VRN_HAVE_IMAGE_HANDLER
    gImageHandler->autostartDisk(f.autostartFile, f.autostartDevice, f.fastLoad, f.autoRun);
#else
    (void)f;
#endif
}

void autostartProgram(const SessionFiles& f) {
#ifdef VRN_HAVE_IMAGE_HANDLER
    // Unlike autostartDisk this also passes the entry index, where 9999 means that none was given.
    gImageHandler->autostartProgram(f.autostartFile, f.autostartIndex, f.autostartDevice, f.fastLoad, f.autoRun);
#else
    (void)f;
#endif
}

void advanceMediaFrame() {
#ifdef VRN_HAVE_IMAGE_HANDLER
    // This is the per-frame refresh; it precedes advanceFrame so that the frame already runs with
    // the new values.
    applyImageHandlerSettings(*gImageHandler);
    gImageHandler->advanceFrame();
#endif
}

void saveImageHandlerState(StateWriter& writer) {
#ifdef VRN_HAVE_IMAGE_HANDLER
    gImageHandler->saveState(writer);
#else
    (void)writer;
#endif
}

void loadImageHandlerState(StateReader& reader) {
#ifdef VRN_HAVE_IMAGE_HANDLER
    // Must follow the machine's load, because both read from the same reader and the machine's
    // section comes first in the file.
    gImageHandler->loadState(reader);
    // The machine's load hard-reset it: the traps go in again.
    gImageHandler->afterSnapshotLoad();
#else
    (void)reader;
#endif
}
