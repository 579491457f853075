// Whole files between the host and the devices: a disk image into a drive
// and back, a new blank disk, a program file as a device's fast-load source,
// and the REU contents to and from REU.RAM.
//
// Every write goes to a temporary file beside the target that replaces it
// only when all of it was written, so a full disk keeps the old image; a
// failure is said in the status bar, never passed over.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drive/c1541.h"
#include "drive/disk/g64_image.h"
#include "machine/c64.h"
#include "media/host_file.h"
#include "media/image_handler.h"

namespace {

// Track 18 sector 0 of a blank disk: the first 0xAB bytes (the rest zero).
std::vector<uint8_t> blankBam() {
    std::vector<uint8_t> bam(256, 0);
    bam[0] = 0x12;
    bam[1] = 0x01;
    bam[2] = 'A';
    // Free-sector count and bitmap per track: sectors 0 and 1 of track 18
    // (BAM and first directory sector) are in use.
    struct Zone {
        int lastTrack;
        uint8_t entry[4];
    };
    static constexpr Zone zones[] = {{17, {0x15, 0xFF, 0xFF, 0x1F}}, {18, {0x11, 0xFC, 0xFF, 0x07}},
                                     {24, {0x13, 0xFF, 0xFF, 0x07}}, {30, {0x12, 0xFF, 0xFF, 0x03}},
                                     {35, {0x11, 0xFF, 0xFF, 0x01}}};
    for (int track = 1; track <= 35; track++) {
        const Zone* zone = zones;
        while (track > zone->lastTrack) zone++;
        std::memcpy(&bam[size_t(4 * track)], zone->entry, 4);
    }
    std::memcpy(&bam[0x90], "VRN VRN VRN VRN", 15);
    bam[0x9F] = 0xA0;
    bam[0xA0] = bam[0xA1] = 0xA0;
    bam[0xA2] = '0';
    bam[0xA3] = '1';
    bam[0xA4] = 0xA0;
    bam[0xA5] = '2';
    bam[0xA6] = 'A';
    for (int i = 0xA7; i <= 0xAA; i++) bam[i] = 0xA0;
    return bam;
}

// A path may be written over only while it names a plain file (or none).
bool isPlainOrMissing(const char* path) {
    struct stat info {};
    return stat(path, &info) != 0 || S_ISREG(info.st_mode);
}

String withText(const char* text, const String& path) { return String(text) + path; }

}  // namespace

void ImageHandler::attachDiskImage(const String& path, int device) {
    if (!driveExists(device)) return;
    C1541& drive = *machine.drive[device - 8];
    FileType type = getFileType(path);
    if (type != FileType::D64 && type != FileType::G64) return;
    g64Images[device].reset();
    HostFile file(path.c_str());
    if (!file.isOpen()) {
        lastD64Name[device] = String();
        setStatus(withText("Cannot read disk image: ", path).c_str());
        return;
    }
    diskPathFromSnapshot[device] = 0;
    diskWriteBlocked[device] = 0;
    if (type == FileType::D64) {
        const int kind = d64KindForFileSize(file.size());
        const int kindBytes = d64BytesOfKind(kind);
        lastD64Tracks[device] = kind;
        // Only the kind's bytes are read; a shorter file is extended with
        // zeros. A longer one would lose its tail when written back.
        std::vector<uint8_t> image(size_t(kindBytes), 0);
        file.readAt(0, image.data(), image.size());
        diskWriteBlocked[device] = file.size() > kindBytes;
        drive.insertD64(image.data(), kind);
    } else {
        g64Images[device] = std::make_unique<G64Image>();
        g64Images[device]->load(path.c_str());
        drive.insertG64(*g64Images[device]);
    }
    lastD64Name[device] = path;
    setStatus(withText("Attached disk image: ", path).c_str());
}

void ImageHandler::saveDiskImage(int device) {
    if (!driveExists(device)) return;
    C1541& drive = *machine.drive[device - 8];
    const String path = lastD64Name[device];
    if (!path.length() || !drive.isDiskDirty()) return;
    if (diskWriteBlocked[device]) {
        setStatus(withText("Disk not written back (the file is longer than a disk image): ", path).c_str());
        return;
    }
    if (diskPathFromSnapshot[device]) {
        // The path came from a snapshot: the user says whether it is theirs.
        String question = withText("Write the changed disk to ", path) + String("?");
        if (!links.askYesNo || !links.askYesNo(question.c_str())) {
            diskWriteBlocked[device] = 1;
            setStatus(withText("Disk not written back (its path came from a snapshot): ", path).c_str());
            return;
        }
        diskPathFromSnapshot[device] = 0;
    }
    String problem("it is not a plain file");
    bool written = false;
    if (isPlainOrMissing(path.c_str())) {
        if (getFileType(path) == FileType::G64) {
            if (!g64Images[device]) {
                g64Images[device] = std::make_unique<G64Image>();
                g64Images[device]->load(path.c_str());
            }
            drive.extractG64(*g64Images[device]);
            written = g64Images[device]->save(path.c_str()) == 1;
            problem = String("it could not be written");
        } else {
            const int kind = lastD64Tracks[device];
            std::vector<uint8_t> image(size_t(d64BytesOfKind(kind)), 0);
            drive.extractD64(image.data(), d64KindForFileSize(image.size()));
            written = replaceFile(path, image.data(), image.size(), &problem);
        }
    }
    if (!written) {
        // Still changed: the next save-back and the question at the end try again.
        drive.disk.diskNeedSave = 1;
        setStatus((withText("Disk NOT written back to ", path) + String(": ") + problem +
                   String("; the old image is left as it was"))
                      .c_str());
    }
}

int ImageHandler::createBlankD64(const String& path) {
    std::vector<uint8_t> image(size_t(683) * 256, 0);
    for (int sector = 0; sector < 683; sector++) image[size_t(sector) * 256 + 1] = 0xFF;
    const std::vector<uint8_t> bam = blankBam();
    std::memcpy(&image[size_t(d64SectorOffset(18, 0))], bam.data(), bam.size());
    String problem;
    if (!isPlainOrMissing(path.c_str())) return 0;
    if (replaceFile(path, image.data(), image.size(), &problem)) return 1;
    setStatus((withText("Cannot create disk image ", path) + String(": ") + problem).c_str());
    return 0;
}

void ImageHandler::attachForFastLoad(const String& path, int index, int device) {
    if (device < 0 || device >= deviceCount) return;
    installTrapList();
    emulMode[device] = EmulationImage;
    emulPath[device] = path;
    emulIndex[device] = index;
}

void ImageHandler::loadReuFile() {
    if (!machine.reuGetEnabled() || !settings.reuFileEnable) return;
    String path = settings.programFolder + String("REU.RAM");
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return;  // none yet
    struct stat info {};
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode)) machine.loadReuImage(file);
    std::fclose(file);
}

int ImageHandler::saveReuFile() {
    if (!machine.reuGetEnabled() || !settings.reuFileEnable) return 1;
    String path = settings.programFolder + String("REU.RAM");
    char* bytes = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&bytes, &size);
    if (!memory) {
        setStatus("REU.RAM NOT written: out of memory");
        return 0;
    }
    machine.saveReuImage(memory);
    std::fclose(memory);
    String problem;
    const bool written = replaceFile(path, bytes, size, &problem);
    std::free(bytes);
    if (!written) setStatus((withText("REU.RAM NOT written to ", path) + String(": ") + problem).c_str());
    return written;
}
