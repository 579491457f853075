// One network game: loading it the same way on every machine, the frame
// loop, and the disks around it.
#include <string>

#include "drive/c1541.h"
#include "foundation/frame_timer.h"
#include "machine/c64.h"
#include "media/cartridge/cartridge.h"
#include "media/image_handler.h"
#include "menu/menu_handler.h"
#include "shell/configuration.h"
#include "shell/globals.h"
#include "shell/host_services.h"
#include "shell/input_handler.h"
#include "shell/multi_play.h"
#include "shell/session_parts.h"
#include "video/display.h"

namespace {

int exchangeOfTheGame(const PlayValues& local, PlayValues* records, int max) {
    return gMultiPlay ? gMultiPlay->exchangePlayValues(local, records, max) : 0;
}

C1541* driveOfDevice(int device) {
    if (!gC64 || device < 8 || device >= 8 + gC64->getDriveCount()) return nullptr;
    return gC64->drive[device - 8];
}

}  // namespace

int MultiPlay::askBeforeGame(const GameEntry& game) {
    // Asked before the game starts, so no player's answer stalls the others.
    // A question ended by the quit request keeps the changed disk: no game.
    C1541* drive = driveOfDevice(game.device);
    if (drive && drive->isDiskDirty() && gMenuHandler) {
        gMenuHandler->currentDevice = game.device;
        return gMenuHandler->mayReplaceDisk(game.device);
    }
    return 1;
}

void MultiPlay::runSession(const GameEntry& game) {
    if (restoreScreenMode != -1 && gDisplay) gDisplay->setScreenMode(restoreScreenMode);
    // Every machine draws the same random numbers from here on (the start
    // cycle of the resets below is one of them).
    gC64->seedRandom(RandomSource::networkSeed);
    gameIndex = game.index;
    const String path = folder + game.file;
    if (game.device >= 8 && game.device <= 11) {
        gImageHandler->attachDiskImage(path, game.device);
        if (gameIndex != 0)
            gImageHandler->autostartProgram(path, gameIndex, game.device, 1, 1);
        else
            gImageHandler->autostartDisk(path, game.device, 1, 1);
    } else if (game.device == 1) {
        ImageHeader header;
        gImageHandler->readImageHeader(path, &header);
        if (header.fileType == FileType::Tap)
            gImageHandler->autostartProgram(path, 0, 1, 0, 1);
        else
            gImageHandler->autostartProgram(path, gameIndex, 1, 1, 1);
    } else if (game.device == 0) {
        gImageHandler->attachCartridge(path);
        Cartridge::setEnabled(*gC64, 1);
        gC64->hardReset();
    } else {
        gC64->hardReset();
    }
    // The input side starts alike everywhere too: no key held, no remote Alt.
    if (gInputHandler) {
        gInputHandler->releaseAllKeys();
        gInputHandler->remoteLeftAlt = gInputHandler->remoteRightAlt = 0;
    }
    showMessage("MultiPlay Session Started", 1);
    if (restoreScreenMode == -1 && hostServices.raiseWindow) hostServices.raiseWindow();
    runMultiPlayLoop();
    showMessage("MultiPlay Session Ended", 1);
    if (restoreScreenMode != -1 && gDisplay) gDisplay->setScreenMode(0);
}

void MultiPlay::runMultiPlayLoop() {
    InputHandler& input = *gInputHandler;
    Configuration& cfg = *gConfiguration;
    input.multiPlayEnd = 0;
    input.captureToPlayValues = 1;
    // No disk goes back to its host file while a game runs: any player can
    // type on every machine, and a question in the middle of a frame would
    // stall all of them. offerDiskWriteBack asks afterwards.
    savedDiskSaveMode = cfg.DISKSAVEMODE;
    cfg.DISKSAVEMODE = 0;
    linkFailed = 0;
    framesPlayed = 0;
    for (;;) {
        const int tick = FrameTimer::frameTick();
        if (input.quitRequest.load() || input.multiPlayEnd) break;
        if (frameLimit && framesPlayed >= frameLimit) break;
        input.processMultiPlayInput(exchangeOfTheGame);
        // A frame without everyone's input would run this machine apart
        // from the others: it is not run.
        if (linkFailed || input.multiPlayEnd || input.quitRequest.load()) break;
        advanceMediaFrame();
        gC64->runUntil(0);
        if (cfg.KEYLED1541ENABLE) {
            C1541* drive = driveOfDevice(8);
            setDriveLed(drive ? drive->isLedOn() : 0);
        }
        pumpSound();
        gDisplay->renderAndPace(tick);
        framesPlayed++;
    }
    cfg.DISKSAVEMODE = savedDiskSaveMode;
    input.captureToPlayValues = 0;
    if (linkFailed && link) setStatusText(link->problem().c_str());
}

void MultiPlay::offerDiskWriteBack() {
    if (!gImageHandler || !gC64 || savedDiskSaveMode == 0) return;
    for (int device = 8; device < 8 + gC64->getDriveCount(); device++) {
        C1541* drive = driveOfDevice(device);
        const String& file = gImageHandler->lastD64Name[device];
        if (!drive || !drive->isDiskDirty() || !file.length()) continue;
        const String question = String("Write the disk the game changed to ") + file + String("?");
        const auto ask = gImageHandler->links.askYesNo;
        if (ask && ask(question.c_str()))
            gImageHandler->saveDiskImage(device);
        else
            gImageHandler->diskWriteBlocked[device] = 1;  // not later either: the user said no
    }
}
