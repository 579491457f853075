// The image handler: the one object that ties host files to the emulated
// machine's devices. It knows which file each device number serves (tape 1,
// printers 4-7, drives 8-11), serves the KERNAL's LOAD, OPEN, CLOSE, CHKOUT,
// CLRCHN and CHROUT from the host through ROM traps (fast loading, host
// folders as disks, printers writing text files), puts disk images into the
// drives and writes changed ones back, injects programs into RAM, starts
// files automatically by typing LOAD and RUN, and keeps its part of a
// snapshot ("IMAGEHANDLER").
//
// Every file it reads comes from outside: readers open the file anew at
// every call, refuse anything but plain files, check every offset and link
// against the bytes actually there, and never change the file. Everything
// runs on the emulation thread.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "foundation/path_names.h"
#include "foundation/string.h"
#include "machine/rom_trap.h"

class C64;
class G64Image;
class StateWriter;
class StateReader;

// One file inside an image (or the one program of a program file).
struct DirEntryRecord {
    FileType fileType = FileType::Other;  // of the containing file
    int32_t startAddress = 0;             // load address
    int32_t endAddress = 0;               // after the last byte (T64 may reach 0x10000 and beyond)
    uint8_t name[16] = {};                // PETSCII, a shorter name padded with 0xA0
    int32_t nameLength = 0;               // 0 to 16
    int32_t archiveOffset = 0;            // T64: the program's bytes in the archive
    int32_t track = 0;                    // D64/G64: first data sector
    int32_t sector = 0;
    int32_t cbmFileType = 0;              // D64/G64: the directory's type byte
    int32_t blocks = 0;                   // size in 254-byte blocks
};

// The summary of one host file.
struct ImageHeader {
    FileType fileType = FileType::Other;
    uint8_t title[24] = {};               // not zero-terminated when all 24 are used
    int32_t fileCount = 0;                // entries readImageEntry can be asked for
};

// One entry of a host folder served as a disk (the browser's folder list as
// the handler keeps it).
struct HostFileEntry {
    String name;                          // without folder
    int kind = 2;                         // 0 volume, 1 folder, 2 file
    int headerKnown = 0;
    ImageHeader header;
};

// What the handler reads from the session's settings; the session keeps it
// current every frame.
struct ImageHandlerSettings {
    int diskSaveMode = 1;                 // DISKSAVEMODE: 2 writes changed disks back every 50 frames
    int reuFileEnable = 0;                // REUFILEENABLE
    String programFolder;                 // REU.RAM lives here (ends in "/")
};

// How the handler reaches the user: the status bar, and a yes/no question
// (without one the answer is no).
struct ImageHandlerLinks {
    void (*statusText)(const char* text) = nullptr;
    int (*askYesNo)(const char* question) = nullptr;
};

// The per-device trap mode (emulMode).
enum DeviceEmulation : int32_t {
    EmulationOff = 0,                     // the ROM runs against the emulated hardware
    EmulationImage = 1,                   // LOAD from emulPath (printers: on)
    EmulationHostFolder = 2,              // drives: emulPath, then emulDirPath's programs
};

class ImageHandler : public TrapCallBack {
public:
    static constexpr int deviceCount = 16;
    static constexpr int channelCount = 256;
    static constexpr int autostartTypingStep = 100;

    // image_handler.cpp: the object, the trap list, host folders
    explicit ImageHandler(C64& c64);
    ~ImageHandler() override;
    ImageHandler(const ImageHandler&) = delete;
    ImageHandler& operator=(const ImageHandler&) = delete;
    // Closes every printer channel and installs the default traps.
    void resetTraps();
    // After any snapshot load (the machine's load hard-resets, which drops
    // the trap tags): printer channels closed, output channel reset, the
    // trap list installed again. Every snapshot load path calls it.
    void afterSnapshotLoad();
    void attachHostDirectory(const String& folder, const std::vector<HostFileEntry>& entries, int device);
    // The same with the folder's own listing.
    void attachHostDirectory(const String& folder, int device);
    void setStatus(const char* text) const;

    // image_directory.cpp: entry readers, headers, names
    void readImageEntry(const String& path, int index, DirEntryRecord* out);
    void readImageHeader(const String& path, ImageHeader* out);

    // disk_attach.cpp: disks, cartridge, REU file
    void attachDiskImage(const String& path, int device);
    void saveDiskImage(int device);
    int createBlankD64(const String& path);
    void attachForFastLoad(const String& path, int index, int device);
    void loadReuFile();
    // 1 written (or nothing to write), 0 when REU.RAM could not be written.
    int saveReuFile();

    // program_injection.cpp
    int injectProgram(const String& path, int index, int ownAddress, uint32_t loadAddress, int throughMap);

    // kernal_traps.cpp: fast loading, folder listing, printers
    int onTrap(CpuRegisters* registers) override;

    // autostart.cpp: autostart and per-frame work
    void autostartProgram(const String& path, int index, int device, int fast, int autoRun);
    void autostartDisk(const String& path, int device, int fast, int autoRun);
    void typeKey(uint8_t petscii);
    void advanceFrame();

    // image_handler_state.cpp: the "IMAGEHANDLER" section
    int saveState(StateWriter& writer);
    int loadState(StateReader& reader);

    // tape_and_cartridge.cpp: what goes to the tape deck and the cartridge port
    void attachCartridge(const String& path);
    void saveCartridgeBack();

    // --- fields (the saved ones first, in their section's order) ---
    int32_t lastD64Tracks[deviceCount] = {};  // per drive: the D64Kind attached
    int32_t step = 0;                         // autostart step, 0 to 106
    int32_t mode = 0;                         // autostart: 0 idle, 1 program or tape, 2 disk
    String rlFileName;                        // file of the pending autostart
    int32_t rlIndex = 0;
    DirEntryRecord autostartEntry;
    int32_t rlDevice = 8;
    int32_t rlFast = 1;
    int32_t emulMode[deviceCount] = {};       // DeviceEmulation per device
    String emulPath[deviceCount];             // the file trap loading searches
    int32_t emulIndex[deviceCount] = {};      // device 1: the next nameless load
    String emulDirPath[deviceCount];          // host folder (ends with "/")
    std::vector<HostFileEntry> hostFileLists[deviceCount];
    int32_t autoRun = 1;
    String lastD64Name[deviceCount];          // drives: the disk's file; printers: the output file
    std::unique_ptr<G64Image> g64Images[deviceCount];
    int32_t channelDevice[channelCount] = {};
    int32_t channelSecondary[channelCount] = {};
    FILE* channelFile[channelCount] = {};
    int32_t outputChannel = -1;
    int32_t openChannelCount = 0;
    String cartridgeName;
    String cartridgePath;

    // Disk write-back guards per drive: a path that came from a snapshot is
    // written only after the user's yes; a file longer than its D64 kind is
    // never written over (it would lose its tail).
    int32_t diskPathFromSnapshot[deviceCount] = {};
    int32_t diskWriteBlocked[deviceCount] = {};
    // The two counters outside the saved fields.
    int32_t saveBackCounter = 0;              // 0 to 49
    int32_t nameCharacter = 0;                // 0 to 16

    ImageHandlerSettings settings;
    ImageHandlerLinks links;

private:
    // image_handler.cpp
    // Registers the list the channel state calls for: the four defaults,
    // CHKOUT and CLRCHN while a printer channel is open, CHROUT while one is
    // the output.
    void installTrapList();
    void closeChannel(int logicalFile);
    void closeAllChannels();
    int driveExists(int device) const;
    // kernal_traps.cpp
    int trapLoad(CpuRegisters& r, uint8_t* zeroPage);
    int loadFromImage(CpuRegisters& r, uint8_t* zeroPage, int device, const uint8_t* name, int nameLength,
                      int skipNonPrograms);
    int loadFromHostFolder(CpuRegisters& r, uint8_t* zeroPage, int device, const uint8_t* name, int nameLength);
    int loadFromTape(CpuRegisters& r, uint8_t* zeroPage, const uint8_t* name, int nameLength);
    int trapOpen(CpuRegisters& r, uint8_t* zeroPage);
    int trapClose(CpuRegisters& r);
    int trapChkout(CpuRegisters& r, uint8_t* zeroPage);
    int trapClrchn(CpuRegisters& r, uint8_t* zeroPage);
    int trapChrout(CpuRegisters& r, uint8_t* zeroPage);
    void closeZeroPage(uint8_t* zeroPage);
    int finishLoad(CpuRegisters& r);
    // autostart.cpp
    void advanceAutostart();
    // image_handler_state.cpp
    void checkRestoredFields();

    C64& machine;
};

// image_directory.cpp
// The byte offset of a sector in a D64 file; -1 for a track outside 1-40.
int d64SectorOffset(int track, int sector);
// Sectors on a track (1-40), 0 outside.
int d64SectorsOnTrack(int track);
// 1 when the CBM name matches the typed pattern ('*' the only wildcard, '~'
// in the name for $FF, a shorter name ends at $A0 or 16 characters, device
// 1 takes the pattern as a prefix).
int matchCbmName(int patternLength, const uint8_t* pattern, const uint8_t* name, int device);
// The folder listing LOAD"$" gives for a host folder: a BASIC program in C64
// memory format, at most `limit` bytes (whole lines only, always ended).
std::vector<uint8_t> hostFolderListing(const String& folderPath, const std::vector<DirEntryRecord>& entries,
                                       size_t limit);
// The D64Kind of a file of that size (unlisted sizes: 35 tracks), and the
// bytes a kind holds.
int d64KindForFileSize(long long size);
int d64BytesOfKind(int kind);
