// Stand-in image handler: nothing attached, no trap served.
#include "media/image_handler.h"

#include "foundation/state_file.h"
#include "machine/c64.h"

int ImageHandler::onTrap(CpuRegisters*) {
    return 0;
}

void ImageHandler::resetTraps() {}

void ImageHandler::advanceFrame() {}

void ImageHandler::attachDiskImage(const String&, int) {}

void ImageHandler::attachCartridge(const String&) {}

void ImageHandler::autostartDisk(const String&, int, int, int) {
    machine.hardReset();
}

void ImageHandler::autostartProgram(const String&, int, int, int, int) {
    machine.hardReset();
}

void ImageHandler::readImageHeader(const String& path, ImageHeader* out) {
    out->type = getFileType(path);
}

void ImageHandler::loadReuFile() {}

void ImageHandler::saveReuFile() {}

void ImageHandler::saveCartridgeBack() {}

int ImageHandler::saveState(StateWriter& writer) {
    writer.writeInt("IMAGEHANDLER", 1);
    return 1;
}

int ImageHandler::loadState(StateReader& reader) {
    int32_t version = 0;
    reader.readInt("IMAGEHANDLER", &version, 1);
    return 1;
}
