// The settings object: the raw "$KEY=value" lines of the configuration file
// read last and one typed field per key (named after the key, so a reader of
// C64.CFG finds the field at once). The shell reads the fields directly, the
// parts below it their own settings (see below), and the menu pages write
// them; the file is written back at shut-down to the
// file read last, through a temporary file renamed over it.
//
// Besides its own fields it loads and saves four tables that other parts use:
// the base palette (the video's basePalette), the joystick key sets and the
// special buttons (ConfigTables below) and the key map (through the key-map
// block hooks).
//
// The settings of the parts below the shell are its base parts (the video's
// VideoSettings): the fields keep their key names, and the session hands each
// part its own settings as a reference to the live object, so nothing is
// copied and a changed field is seen at once.
//
// Integer keys whose legal values are known here are brought into range as
// they are read, so a damaged or hostile file cannot give a divisor of 0 or an
// index past a table. SCREENMODE and REFRESHRATE are checked by the display
// against its mode list; the key map's bytes by the key map.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "foundation/ptr_list.h"
#include "foundation/string.h"
#include "video/video_settings.h"

struct ConfigEntry {
    String key;    // with its leading "$", the text before "=" unchanged
    String value;  // the text after the first "="
};

struct RomSetEntry {
    String folder;
    String name;
};
using RomSetList = OwningPtrList<RomSetEntry>;

// Tables that live outside the object but are loaded and saved with it. The
// input handler copies its working key sets and special buttons from here when
// it is built; the menu pages that edit them update both copies.
namespace ConfigTables {
extern int keySets[3][11];              // JOYKEYs_k
extern int specialButtons[2][8];        // JOYSPECIALj_k
extern const int defaultKeySets[3][11];
// Puts the two tables and the base palette back to their built-in values.
void resetToDefaults();
// The key map as its 512-byte block (0-255 normal keys, 256-511 extended).
// The key map installs these two; until it does, the block is kept here.
extern void (*getKeyMapBlock)(uint8_t out[512]);
extern void (*setKeyMapBlock)(const uint8_t in[512]);
}  // namespace ConfigTables

class Configuration : public VideoSettings {
public:
    // configuration.cpp
    Configuration();
    ~Configuration();
    Configuration(const Configuration&) = delete;
    Configuration& operator=(const Configuration&) = delete;

    // Reads the file (empty name: C64.CFG in programFolder) into entries and
    // then every field and table. A missing file gives every default.
    void load(const String& name);
    // Writes every setting (empty name: fileName) through "<name>.tmp",
    // renamed over the file; a failed write leaves the old file untouched.
    // 1 when written; else 0 and saveProblem says why. Without a name, a
    // file that was read but held no settings (a program named by -cfg) is
    // never written.
    int save(const String& name);
    // The value of "$" + key parsed with "%d" / "%x" / as text; dflt when the
    // key is absent, its value empty or not a number.
    int getInt(const String& key, int dflt) const;
    int getHex(const String& key, int dflt) const;
    String getString(const String& key, const String& dflt) const;
    // The value of the first entry whose key (with its "$") equals key, or "".
    String findValue(const String& key) const;
    void parseFile(const String& name);
    void clearEntries();

    // rom_set.cpp
    // Rebuilds romSets from ROM.CFG in the program folder; entry 0 is the
    // program folder, "Original".
    void readRomSetList();
    // session_run.cpp
    // Loads kernal, basic, char and c1541 ROMs of ROMPATH into the machine
    // and every drive (gC64). Always 1; missing files are logged.
    int loadRomSet();

    // The folder of the program file, ending in "/"; set by the session
    // before the first load.
    String programFolder;

    OwningPtrList<ConfigEntry> entries;
    // The first entry of each key in file order, by the key's bytes: a lookup
    // must not walk the list, or a long file takes minutes to load.
    std::unordered_map<std::string, const ConfigEntry*> firstEntry;

    // Besides the VideoSettings fields:
    int SAMPLEFREQ, SAMPLEBITS, SOUNDENABLE, OVERSAMPLE, SCREENMODE, SOUNDMODE, SIDFILTERENABLE;
    // Calibration, each pair joystick 1 then 2, in the input handler's order.
    int JOYSTICK1MINX, JOYSTICK2MINX, JOYSTICK1MAXX, JOYSTICK2MAXX, JOYSTICK1MINY, JOYSTICK2MINY,
        JOYSTICK1MAXY, JOYSTICK2MAXY, JOYSTICK1DOWNX, JOYSTICK2DOWNX, JOYSTICK1UPX, JOYSTICK2UPX,
        JOYSTICK1DOWNY, JOYSTICK2DOWNY, JOYSTICK1UPY, JOYSTICK2UPY;
    String LOADPATH;
    int UPDATEMODE, SKIPFRAMES, SYNCRATE, CONTROLPORT1, CONTROLPORT1MODE, CONTROLPORT2,
        CONTROLPORT2MODE;
    String ROMPATH;
    RomSetList romSets;
    int romSetIndex;  // -1: ROMPATH is none of the list's folders
    int SYSTEMMODE;
    String CARTPATH, CARTLOAD;
    int CARTENABLE, REUENABLE, REUFILEENABLE, REUSIZE, DISKSAVEMODE, NR1541DRIVES,
        RESETMEMORYPATTERN, MAX1541SPEED;
    String STATEPATH;
    String fileName;  // the configuration file read or written last
    // fileName was missing, empty or held "$KEY=value" lines when read: it
    // may be written back without losing anything of the user's.
    int fileHoldsSettings = 1;
    String saveProblem;  // why the last save failed
    int SIDVERSION, SIDPARFGAIN, SIDPARFBASE, SIDPARDGAIN, SIDPARDBASE, HARDSIDDEVICE,
        KEYLED1541ENABLE, C2NNOISEENABLE;

    // configuration.cpp
    // The six menu colours as an array view (MENUCOLOR0 + i).
    int menuColor(int index) const;
};
