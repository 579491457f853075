// The "IMAGEHANDLER" section of a snapshot, version 1: the attach and
// autostart fields, in table order. A snapshot is outside input: every
// restored value is range-checked, and every path is kept only when it
// names an existing file of the kind the field holds (printer files only as
// plain names in the current folder). A disk path restored from a snapshot
// is written back only after the user says yes.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "drive/disk/g64_image.h"
#include "foundation/state_file.h"
#include "machine/c64.h"
#include "media/image_handler.h"

namespace {

bool isPlainFile(const String& path) {
    struct stat info {};
    return path.length() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isFolder(const String& path) {
    struct stat info {};
    return path.length() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isLoadableType(FileType t) {
    return t == FileType::Prg || t == FileType::P00 || t == FileType::T64 || t == FileType::D64 ||
           t == FileType::G64 || t == FileType::Tap;
}

// A printer file's name without any folder: no separator, not "." or "..".
bool isPlainName(const String& name) {
    const char* text = name.c_str();
    return name.length() && !std::strchr(text, '/') && !std::strchr(text, '\\') && std::strcmp(text, ".") != 0 &&
           std::strcmp(text, "..") != 0;
}

bool isKnownD64Kind(int kind) { return kind == 35 || kind == 40 || kind == 0x10023 || kind == 0x10028; }

}  // namespace

int ImageHandler::saveState(StateWriter& w) {
    w.writeInt("IMAGEHANDLER", 1);
    w.writeIntArray("lastD64Tracks", lastD64Tracks, deviceCount);
    w.writeInt("step", step);
    w.writeInt("mode", mode);
    w.writeStringArray("rlFileName", &rlFileName, 1);
    w.writeInt("rlIndex", rlIndex);
    w.writeInt("rlDevice", rlDevice);
    w.writeInt("rlFast", rlFast);
    w.writeIntArray("emulMode", emulMode, deviceCount);
    w.writeStringArray("emulPath", emulPath, deviceCount);
    w.writeIntArray("emulIndex", emulIndex, deviceCount);
    w.writeStringArray("emulDirPath", emulDirPath, deviceCount);
    w.writeInt("autoRun", autoRun);
    w.writeStringArray("lastD64Name", lastD64Name, deviceCount);
    return 1;
}

int ImageHandler::loadState(StateReader& r) {
    int32_t version = 0;
    r.readInt("IMAGEHANDLER", &version, 1);
    const String oldDisks[4] = {lastD64Name[8], lastD64Name[9], lastD64Name[10], lastD64Name[11]};
    r.readIntArray("lastD64Tracks", lastD64Tracks, deviceCount);
    r.readInt("step", &step, 0);
    r.readInt("mode", &mode, 0);
    r.readStringArray("rlFileName", &rlFileName, 1);
    r.readInt("rlIndex", &rlIndex, 0);
    r.readInt("rlDevice", &rlDevice, 0);
    r.readInt("rlFast", &rlFast, 0);
    r.readIntArray("emulMode", emulMode, deviceCount);
    r.readStringArray("emulPath", emulPath, deviceCount);
    r.readIntArray("emulIndex", emulIndex, deviceCount);
    r.readStringArray("emulDirPath", emulDirPath, deviceCount);
    r.readInt("autoRun", &autoRun, 0);
    r.readStringArray("lastD64Name", lastD64Name, deviceCount);
    for (int device = 8; device <= 11; device++)
        if (!(lastD64Name[device] == oldDisks[device - 8])) diskPathFromSnapshot[device] = 1;
    checkRestoredFields();
    readImageEntry(rlFileName, rlIndex, &autostartEntry);
    return 1;
}

void ImageHandler::checkRestoredFields() {
    for (std::unique_ptr<G64Image>& image : g64Images) image.reset();
    for (int device = 0; device < deviceCount; device++) {
        if (emulMode[device] < 0 || emulMode[device] > 2) emulMode[device] = EmulationOff;
        if (emulPath[device].length() && !(isPlainFile(emulPath[device]) && isLoadableType(getFileType(emulPath[device]))))
            emulPath[device] = String();
        if (emulDirPath[device].length() && !isFolder(emulDirPath[device])) emulDirPath[device] = String();
        if (emulMode[device] == EmulationHostFolder && device >= 8 && !emulDirPath[device].length())
            emulMode[device] = EmulationOff;
        if (emulIndex[device] < 0 || emulIndex[device] > 0xFFFF) emulIndex[device] = 0;
        if (!isKnownD64Kind(lastD64Tracks[device])) lastD64Tracks[device] = 35;
    }
    for (int device = 4; device <= 7; device++)
        if (!isPlainName(lastD64Name[device]))
            lastD64Name[device] = String(("Printer" + std::to_string(device) + ".txt").c_str());
    for (int device = 8; device <= 11; device++) {
        const FileType t = getFileType(lastD64Name[device]);
        if (lastD64Name[device].length() &&
            !(isPlainFile(lastD64Name[device]) && (t == FileType::D64 || t == FileType::G64)))
            lastD64Name[device] = String();
    }
    for (int device : {0, 1, 2, 3, 12, 13, 14, 15}) lastD64Name[device] = String();
    // The autostart: a known mode and step, an existing drive or the tape,
    // an existing file of a kind it starts.
    const bool deviceOk = rlDevice == 1 || driveExists(rlDevice);
    const bool fileOk = isPlainFile(rlFileName) && isLoadableType(getFileType(rlFileName));
    if (rlIndex < 0 || rlIndex > 0xFFFF) rlIndex = 0;
    if (mode < 0 || mode > 2 || step < 0 || step > 106 || !deviceOk || !fileOk) {
        mode = 0;
        step = 0;
    }
    if (!deviceOk) rlDevice = 8;
    if (!fileOk) rlFileName = String();
    nameCharacter = 0;
}
