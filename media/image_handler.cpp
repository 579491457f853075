// Stand-in image handler: a D64 or G64 goes into its drive as it stands (no
// autostart, no write-back); no trap served.
#include "media/image_handler.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "drive/c1541.h"
#include "drive/disk/disk_head.h"
#include "drive/disk/g64_image.h"
#include "foundation/state_file.h"
#include "machine/c64.h"

namespace {

// The bytes of a plain file of at most maxBytes; empty otherwise.
std::vector<uint8_t> readImageFile(const char* path, size_t maxBytes) {
    std::vector<uint8_t> bytes;
    struct stat info {};
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode) || size_t(info.st_size) > maxBytes)
        return bytes;
    if (FILE* f = std::fopen(path, "rb")) {
        bytes.resize(size_t(info.st_size));
        if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
        std::fclose(f);
    }
    return bytes;
}

}  // namespace

int ImageHandler::onTrap(CpuRegisters*) {
    return 0;
}

void ImageHandler::resetTraps() {}

void ImageHandler::advanceFrame() {}

void ImageHandler::attachDiskImage(const String& path, int device) {
    if (device < 8 || device >= 8 + machine.getDriveCount()) return;
    C1541* drive = machine.drive[device - 8];
    if (!drive) return;
    if (getFileType(path) == FileType::G64) {
        G64Image image;
        if (image.load(path.c_str())) drive->insertG64(image);
        else std::fprintf(stderr, "%s: not a G64 disk that can be read\n", path.c_str());
        return;
    }
    std::vector<uint8_t> bytes = readImageFile(path.c_str(), size_t(DiskHead::d64ImageSize(40 | D64ErrorBlock)));
    int kind = DiskHead::d64KindOfSize(bytes.size());
    if (kind) drive->insertD64(bytes.data(), kind);
    else std::fprintf(stderr, "%s: not a D64 disk (174848, 175531, 196608 or 197376 bytes)\n", path.c_str());
}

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
