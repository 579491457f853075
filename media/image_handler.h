// The image handler as the session sees it. The least the session needs
// before images exist: the object, its per-frame work and its state section;
// a D64 or G64 attached goes into its drive as it stands, and no KERNAL trap
// is served (LOAD and SAVE run in the ROM through the true drive). An
// autostart hard-resets the machine and types nothing. File types, image
// directories, save-back, fast loading, printers and the autostart sequence
// come with the image handler's own work.
#pragma once

#include "foundation/string.h"
#include "machine/rom_trap.h"
#include "foundation/path_names.h"

class C64;
class StateWriter;
class StateReader;

// What readImageHeader reports; the first field is the file's type.
struct ImageHeader {
    FileType type = FileType::Other;
};

class ImageHandler : public TrapCallBack {
public:
    // The machine the images go into.
    explicit ImageHandler(C64& c64) : machine(c64) {}
    ~ImageHandler() override = default;
    ImageHandler(const ImageHandler&) = delete;
    ImageHandler& operator=(const ImageHandler&) = delete;

    // No routine is served: the ROM runs.
    int onTrap(CpuRegisters* registers) override;
    void resetTraps();
    void advanceFrame();
    void attachDiskImage(const String& path, int device);
    void attachCartridge(const String& path);
    void autostartDisk(const String& path, int device, int fast, int autoRun);
    void autostartProgram(const String& path, int index, int device, int fast, int autoRun);
    void readImageHeader(const String& path, ImageHeader* out);
    void loadReuFile();
    void saveReuFile();
    void saveCartridgeBack();
    // The "IMAGEHANDLER" section, version 1 (its header record only).
    int saveState(StateWriter& writer);
    int loadState(StateReader& reader);

private:
    C64& machine;
};
