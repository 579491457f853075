// The image handler object: its fields, the trap list it hands to the
// machine, and host folders served as disks.
//
// Trap list: LOAD ($FFD5), SAVE ($FFD8), OPEN ($FFC0) and CLOSE ($FFC3)
// always; CHKOUT ($FFC9) and CLRCHN ($FFCC) while a printer channel is open;
// CHROUT ($FFD2) while a printer channel is the current output. The list is
// always rebuilt from the channel state, so an autostart or attach that
// installs the traps while a printer is open keeps the printer working.
#include "media/image_handler.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "drive/disk/g64_image.h"
#include "foundation/host_directory.h"
#include "machine/c64.h"

namespace {
constexpr uint32_t defaultTraps[] = {0xFFD5, 0xFFD8, 0xFFC0, 0xFFC3};
constexpr uint32_t channelTraps[] = {0xFFC9, 0xFFCC};
constexpr uint32_t outputTrap = 0xFFD2;
}  // namespace

ImageHandler::ImageHandler(C64& c64) : machine(c64) {
    lastD64Tracks[8] = 35;
    for (int device = 4; device <= 7; device++) {
        emulMode[device] = EmulationImage;  // the printers are on
        lastD64Name[device] = String(("Printer" + std::to_string(device) + ".txt").c_str());
    }
    for (uint32_t a : defaultTraps) trapAddresses[trapCount++] = a;
}

ImageHandler::~ImageHandler() {
    closeAllChannels();
    if (machine.trapCallBack == this) machine.removeRomTraps();
}

void ImageHandler::installTrapList() {
    // The machine takes the old tags away by the list it was given: the old
    // list goes first, before the count changes.
    machine.removeRomTraps();
    trapCount = 0;
    for (uint32_t a : defaultTraps) trapAddresses[trapCount++] = a;
    if (openChannelCount > 0)
        for (uint32_t a : channelTraps) trapAddresses[trapCount++] = a;
    if (openChannelCount > 0 && outputChannel >= 0) trapAddresses[trapCount++] = outputTrap;
    machine.installRomTraps(this);
}

void ImageHandler::closeChannel(int logicalFile) {
    if (!channelFile[logicalFile]) return;
    std::fclose(channelFile[logicalFile]);
    channelFile[logicalFile] = nullptr;
    openChannelCount--;
    if (outputChannel == logicalFile) outputChannel = -1;
}

void ImageHandler::closeAllChannels() {
    for (int i = 0; i < channelCount; i++) closeChannel(i);
    outputChannel = -1;
    openChannelCount = 0;
}

void ImageHandler::resetTraps() {
    closeAllChannels();
    installTrapList();
}

void ImageHandler::afterSnapshotLoad() { resetTraps(); }

int ImageHandler::driveExists(int device) const {
    return device >= 8 && device < 8 + machine.getDriveCount() && machine.drive[device - 8] != nullptr;
}

void ImageHandler::setStatus(const char* text) const {
    if (links.statusText) links.statusText(text);
}

void ImageHandler::attachHostDirectory(const String& folder, const std::vector<HostFileEntry>& entries,
                                       int device) {
    if (device < 0 || device >= deviceCount) return;
    installTrapList();
    emulMode[device] = EmulationHostFolder;
    emulDirPath[device] = folder;
    hostFileLists[device] = entries;
}

void ImageHandler::attachHostDirectory(const String& folder, int device) {
    std::vector<HostFileEntry> entries;
    if (HostDirectory* listing = openHostDirectory(folder.c_str())) {
        while (HostDirectoryEntry* e = readHostDirectory(listing)) {
            HostFileEntry entry;
            entry.name = String(e->name);
            entry.kind = e->isDirectory ? 1 : 2;
            entries.push_back(entry);
        }
        closeHostDirectory(listing);
    }
    // The listing comes in the file system's order; programs are found by
    // name order, the same on every host.
    std::sort(entries.begin(), entries.end(), [](const HostFileEntry& a, const HostFileEntry& b) {
        return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    attachHostDirectory(folder, entries, device);
}
