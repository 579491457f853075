// C64.CFG: reading the raw lines, the typed keys with their defaults and
// ranges, and writing everything back in the key table's order.
#include "shell/configuration.h"
#include "foundation/path_names.h"

#include "video/palettes.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ConfigTables {

// Up, down, left, right, up-right, down-left, left-up, right-down, fire 1-3;
// PC key numbers, extended keys 0x100 + their low seven bits.
const int defaultKeySets[3][11] = {
    {0x135, 0x4C, 0x47, 0x49, -1, -1, -1, -1, 0x138, -1, -1},
    {0x48, 0x50, 0x4B, 0x4D, -1, -1, -1, -1, 0x11D, -1, -1},
    {0x148, 0x150, 0x14B, 0x14D, -1, -1, -1, -1, 0x11D, -1, -1},
};

// These are live working copies. load uses their present contents as the defaults for missing
// keys, so values from an earlier load survive unless resetToDefaults is called in between.
int keySets[3][11];
int specialButtons[2][8];

namespace {
// Fallback storage for the key map while the two block hooks still point at the local functions.
// 0xFF marks an entry without an assignment, which is also what load and save take it to mean.
uint8_t localKeyMap[512];
bool localKeyMapReady = false;
// Filling on first use makes the block independent of the order in which static objects are built.
void ensureLocalKeyMap() {
    if (!localKeyMapReady) {
        std::memset(localKeyMap, 0xFF, sizeof localKeyMap);
        localKeyMapReady = true;
    }
}
void localGetKeyMap(uint8_t out[512]) {
    ensureLocalKeyMap();
    std::memcpy(out, localKeyMap, 512);
}
void localSetKeyMap(const uint8_t in[512]) {
    // Needed even though the whole block is overwritten next: it sets the ready flag. Without it
    // the next localGetKeyMap would fill the block with 0xFF and lose what was stored here.
    ensureLocalKeyMap();
    std::memcpy(localKeyMap, in, 512);
}
// Its constructor runs during static initialisation, so the tables hold their defaults before main
// starts and load finds usable fallback values in them.
struct Initialiser {
    Initialiser() { resetToDefaults(); }
} initialiser;
}  // namespace

// load hands its block to setKeyMapBlock and save fetches one from getKeyMapBlock. Replace both
// together, or save would write a different map from the one load filled.
void (*getKeyMapBlock)(uint8_t out[512]) = localGetKeyMap;
void (*setKeyMapBlock)(const uint8_t in[512]) = localSetKeyMap;

void resetToDefaults() {
    std::memcpy(basePalette, defaultBasePalette, sizeof basePalette);
    std::memcpy(keySets, defaultKeySets, sizeof keySets);
    for (int j = 0; j < 2; j++) {
        // -1 means no button assigned. Slot 7 is not a button but the autofire speed, so it starts
        // at 0 instead.
        for (int k = 0; k < 7; k++) specialButtons[j][k] = -1;
        specialButtons[j][7] = 0;
    }
}

}  // namespace ConfigTables

namespace {

// The kind picks the branch in both load and save. A new kind needs a case in each of the two
// switches, or its keys are silently neither read nor written.
enum KeyKind : uint8_t {
    Int,        // "%d"
    Switch,     // "YES" / "NO"
    Folder,     // string, default the program folder
    Text,       // string, default empty
    Joystick1,  // the eight JOYSTICK1 lines, written only when calibrated
    Joystick2,
    Colors,     // RGBCOLOR0-15
    KeySets,    // JOYKEYs_k
    Specials,   // JOYSPECIALj_k
    KeyMap,     // KEYMAPxxxx
};

// Plain keys set exactly one of the two member pointers, and the kind says which. Families leave
// both null, because their branches in load and save find the storage themselves; code that walks
// the table must test a pointer before using it.
struct KeyInfo {
    const char* name;
    KeyKind kind;
    int Configuration::*intField;
    String Configuration::*textField;
    int dflt;
    int low, high;  // legal range of an Int key (low > high: any value)
};

// Because 1 > 0, clampTo sees an inverted range and returns the value unchanged.
constexpr int kAny = 1, kNone = 0;  // low > high: no range check

// The #k turns the field's name into the key text, so renaming a field also renames its key, and
// existing files lose that setting. Fields inherited from VideoSettings work too, since a pointer
// to a base member converts to one of the derived class.
#define INT_KEY(k, d) {#k, Int, &Configuration::k, nullptr, d, kAny, kNone}
#define RANGE_KEY(k, d, lo, hi) {#k, Int, &Configuration::k, nullptr, d, lo, hi}
#define SWITCH_KEY(k, d) {#k, Switch, &Configuration::k, nullptr, d, 0, 1}
#define FOLDER_KEY(k) {#k, Folder, nullptr, &Configuration::k, 0, kAny, kNone}
#define TEXT_KEY(k) {#k, Text, nullptr, &Configuration::k, 0, kAny, kNone}
#define FAMILY(name, kind) {name, kind, nullptr, nullptr, 0, kAny, kNone}

// In the order of writing.
const KeyInfo keyTable[] = {
    RANGE_KEY(SYSTEMMODE, 0, 0, 2),
    INT_KEY(SCREENMODE, 0),
    RANGE_KEY(SCREENROTATE, 0, 0, 3),
    RANGE_KEY(SCREENFILTER, 0, 0, 3),
    INT_KEY(REFRESHRATE, 0),
    INT_KEY(REFRESHCUSTOM, 50),
    RANGE_KEY(UPDATEMODE, 0, 0, 1),
    RANGE_KEY(SKIPFRAMES, 0, -3, 5),
    RANGE_KEY(SYNCRATE, 0, 0, 2),
    SWITCH_KEY(SOUNDENABLE, 1),
    SWITCH_KEY(SIDFILTERENABLE, 1),
    RANGE_KEY(SOUNDMODE, 99, 0, 0x7FFFFFFF),
    RANGE_KEY(SAMPLEFREQ, 44100, 8000, 192000),
    INT_KEY(SAMPLEBITS, 16),  // 8 or 16, see normalise
    INT_KEY(OVERSAMPLE, 1),   // 1, 2, 4, 8 or 16, see normalise
    FOLDER_KEY(LOADPATH),
    FOLDER_KEY(ROMPATH),
    RANGE_KEY(CONTROLPORT1, 1, 0, 3),
    RANGE_KEY(CONTROLPORT2, 1, 0, 3),
    INT_KEY(CONTROLPORT1MODE, 1),
    INT_KEY(CONTROLPORT2MODE, 0),
    FAMILY("JOYSTICK1", Joystick1),
    FAMILY("JOYSTICK2", Joystick2),
    FAMILY("RGBCOLOR", Colors),
    INT_KEY(COLORSATURATION, 100),
    FAMILY("JOYKEY", KeySets),
    FAMILY("JOYSPECIAL", Specials),
    SWITCH_KEY(CARTENABLE, 0),
    FOLDER_KEY(CARTPATH),
    TEXT_KEY(CARTLOAD),
    SWITCH_KEY(REUENABLE, 0),
    RANGE_KEY(REUSIZE, 2, 2, 256),
    RANGE_KEY(DISKSAVEMODE, 1, 0, 2),
    RANGE_KEY(NR1541DRIVES, 1, 1, 4),
    INT_KEY(MAX1541SPEED, 0),
    INT_KEY(KEYLED1541ENABLE, 1),
    RANGE_KEY(RESETMEMORYPATTERN, 0, 0, 3),
    RANGE_KEY(MENUCOLOR0, 6, 0, 15),
    RANGE_KEY(MENUCOLOR1, 14, 0, 15),
    RANGE_KEY(MENUCOLOR2, 12, 0, 15),
    RANGE_KEY(MENUCOLOR3, 1, 0, 15),
    RANGE_KEY(MENUCOLOR4, 10, 0, 15),
    RANGE_KEY(MENUCOLOR5, 11, 0, 15),
    FOLDER_KEY(STATEPATH),
    SWITCH_KEY(REUFILEENABLE, 0),
    RANGE_KEY(SIDVERSION, 0, 0, 1),
    INT_KEY(SIDPARFGAIN, 100),
    INT_KEY(SIDPARFBASE, 100),
    INT_KEY(SIDPARDGAIN, 100),
    INT_KEY(SIDPARDBASE, 100),
    RANGE_KEY(HARDSIDDEVICE, -1, -1, 0x7FFFFFFF),
    RANGE_KEY(HARDSIDMODE, 0, 0, 2),
    RANGE_KEY(PALETTEMODE, 0, 0, 2),
    INT_KEY(PALSATURATION, 1000),
    INT_KEY(PALBRIGHTNESS, 0),
    INT_KEY(PALCONTRAST, 1000),
    INT_KEY(PALGAMMA, 1136),
    INT_KEY(SCREENSHOTSTARTX, 0),
    INT_KEY(SCREENSHOTSTOPX, 0),
    INT_KEY(SCREENSHOTSTARTY, 0),
    INT_KEY(SCREENSHOTSTOPY, 0),
    INT_KEY(C2NNOISEENABLE, 1),
    FAMILY("KEYMAP", KeyMap),
};

// One joystick's calibration: the line order of the file, with defaults and
// ranges (raw axis values, -1 not calibrated; percentages).
struct CalibrationKey {
    const char* suffix;
    // Indexed by stick, 0 for JOYSTICK1 and 1 for JOYSTICK2, so one row serves both joysticks.
    int Configuration::*field[2];
    int dflt, low, high;
};
// MINX has to stay in row 0: save looks at that row to decide whether a joystick is calibrated.
const CalibrationKey calibrationKeys[8] = {
    {"MINX", {&Configuration::JOYSTICK1MINX, &Configuration::JOYSTICK2MINX}, -1, -1, 65535},
    {"MINY", {&Configuration::JOYSTICK1MINY, &Configuration::JOYSTICK2MINY}, -1, -1, 65535},
    {"MAXX", {&Configuration::JOYSTICK1MAXX, &Configuration::JOYSTICK2MAXX}, -1, -1, 65535},
    {"MAXY", {&Configuration::JOYSTICK1MAXY, &Configuration::JOYSTICK2MAXY}, -1, -1, 65535},
    {"UPX", {&Configuration::JOYSTICK1UPX, &Configuration::JOYSTICK2UPX}, 20, 0, 100},
    {"UPY", {&Configuration::JOYSTICK1UPY, &Configuration::JOYSTICK2UPY}, 20, 0, 100},
    {"DOWNX", {&Configuration::JOYSTICK1DOWNX, &Configuration::JOYSTICK2DOWNX}, 80, 0, 100},
    {"DOWNY", {&Configuration::JOYSTICK1DOWNY, &Configuration::JOYSTICK2DOWNY}, 80, 0, 100},
};

// With the REUSIZE range 2 to 256, a value of 300 becomes 256 and 0 becomes 2. The inverted-range
// test must come first, or a key without limits would be forced to one of the two markers.
int clampTo(int value, int low, int high) {
    if (low > high) return value;
    return value < low ? low : value > high ? high : value;
}

// Key-set bindings are PC key numbers (0x100 + n for extended keys) or -1;
// special buttons 0-6 matrix codes or -1, slot 7 the autofire speed 0-10.
int clampKeySet(int value) { return clampTo(value, -1, 0x1FF); }
int clampSpecial(int slot, int value) {
    return slot == 7 ? clampTo(value, 0, 10) : clampTo(value, -1, 0xFF);
}

// Formats with a single number simply ignore b, as printf-style functions do with surplus
// arguments. The buffer is ample for the key names built here, such as "JOYSPECIAL1_7"; longer
// text would be cut, not overrun.
String formatted(const char* format, int a, int b = 0) {
    char name[32];
    std::snprintf(name, sizeof name, format, a, b);
    return String(name);
}


// The "$" written here is the one that getInt, getHex and getString put before the key when they
// look it up, and the one parseFile looks for to recognise a settings file.
void writeLine(std::string& out, const char* key, const char* value) {
    out += '$';
    out += key;
    out += '=';
    out += value;
    out += '\n';
}
void writeIntLine(std::string& out, const char* key, int value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    writeLine(out, key, digits);
}

}  // namespace

Configuration::Configuration() {
    // Every field is given its value by load; until then the built-in
    // defaults stand, so an object that is never loaded is still sane.
    for (const KeyInfo& key : keyTable) {
        // Text keys and families have no int field, and applying a null member pointer would be
        // undefined behaviour.
        if (key.intField) this->*key.intField = key.dflt;
    }
    for (const CalibrationKey& key : calibrationKeys) {
        this->*key.field[0] = key.dflt;
        this->*key.field[1] = key.dflt;
    }
    romSetIndex = -1;
}

Configuration::~Configuration() { clearEntries(); }

// firstEntry holds plain pointers to objects owned by entries, so the two must be emptied
// together. Clearing the map first means it never points at deleted entries.
void Configuration::clearEntries() {
    firstEntry.clear();
    entries.clear();
}

// Fills only the raw entries and the lookup map; load turns them into typed fields afterwards.
// Whatever an earlier file left is dropped first, even if the new one can't be opened.
void Configuration::parseFile(const String& name) {
    clearEntries();
    fileName = name.length() ? name : programFolder + String("C64.CFG");
    // Set before the open, so that a missing file counts as writable and save can create it.
    fileHoldsSettings = 1;
    FILE* file = std::fopen(fileName.c_str(), "r");
    if (!file) return;
    std::string line;
    bool readAnything = false;
    while (readTextLine(file, line)) {
        readAnything = true;
        // At most two characters go, enough for "\r\n". One character is always kept, so an empty
        // line remains as a lone "\n" and is dropped below for lack of an "=".
        for (int removed = 0; removed < 2 && line.size() > 1; removed++) {
            char last = line.back();
            if (last != '\n' && last != '\r') break;
            line.pop_back();
        }
        size_t equals = line.find('=');
        // Lines without "=" or with nothing before it are skipped. Only the first "=" splits, so
        // "$CARTLOAD=a=b.crt" gives the value "a=b.crt".
        if (equals == std::string::npos || equals == 0) continue;
        // A zero byte inside a line ends the text there, as C strings do.
        auto* entry = new ConfigEntry;
        entry->key = String(line.substr(0, equals).c_str());
        entry->value = String(line.substr(equals + 1).c_str());
        // A refused entry still belongs to this function, so it is deleted here and must not reach
        // the map.
        if (!entries.add(entry)) {
            delete entry;
            continue;
        }
        // emplace leaves an existing key alone, so with duplicate lines the first one wins. The
        // later ones stay in entries but are not found by lookups.
        firstEntry.emplace(std::string(entry->key.c_str(), entry->key.length()), entry);
    }
    std::fclose(file);
    if (readAnything) {
        // From here the file must prove itself: one key starting with "$" is enough. An empty file
        // skips this block and stays writable. Indexing [0] is valid even for an empty key, where
        // std::string yields a zero byte.
        fileHoldsSettings = 0;
        for (const auto& key : firstEntry)
            if (key.first[0] == '$') fileHoldsSettings = 1;
    }
}

// An absent key and an empty value both give an empty string, which is why the typed getters
// answer both with the default.
String Configuration::findValue(const String& key) const {
    auto found = firstEntry.find(std::string(key.c_str(), key.length()));
    return found == firstEntry.end() ? String() : found->second->value;
}

int Configuration::getInt(const String& key, int dflt) const {
    String value = findValue(String("$") + key);
    if (value.length()) {
        // As "%d", but a number too large for an int saturates.
        char* end;
        errno = 0;
        // Parsing stops at the first character that is not part of the number, so "12abc" gives
        // 12. With no digits at all, end stays at the start and the default is kept. Parsing in a
        // wider type lets the two tests below catch values outside int.
        long long parsed = std::strtoll(value.c_str(), &end, 10);
        if (end != value.c_str()) {
            if (parsed > INT_MAX) parsed = INT_MAX;
            if (parsed < INT_MIN) parsed = INT_MIN;
            dflt = int(parsed);
        }
    }
    return dflt;
}

int Configuration::getHex(const String& key, int dflt) const {
    String value = findValue(String("$") + key);
    if (value.length()) {
        char* end;
        unsigned long long parsed = std::strtoull(value.c_str(), &end, 16);
        // Keeps the low 32 bits instead of saturating as getInt does: "1FFFFFFFF" becomes
        // 0xFFFFFFFF, which is -1 as an int. The callers in load then cut the result to the width
        // they need.
        if (end != value.c_str()) dflt = int(uint32_t(parsed));
    }
    return dflt;
}

String Configuration::getString(const String& key, const String& dflt) const {
    String value = findValue(String("$") + key);
    return value.length() ? value : dflt;
}

// programFolder must be set before this call, since it supplies both the default file location and
// the default of the folder keys. The keys are handled in table order, and the adjustments after
// the switch rely on the field having just been read.
void Configuration::load(const String& name) {
    parseFile(name);
    for (const KeyInfo& key : keyTable) {
        switch (key.kind) {
        case Int:
            // The default passes through the clamp as well, so a default outside its own range
            // would be changed here.
            this->*key.intField = clampTo(getInt(key.name, key.dflt), key.low, key.high);
            break;
        case Switch:
            // Anything other than "YES" turns the switch off, even where the default is on:
            // "$SOUNDENABLE=1" reads as 0. Only an absent key or an empty value takes the default.
            this->*key.intField =
                getString(key.name, key.dflt ? "YES" : "NO") == String("YES") ? 1 : 0;
            break;
        case Folder:
            this->*key.textField = getString(key.name, programFolder);
            break;
        case Text:
            this->*key.textField = getString(key.name, String());
            break;
        case Joystick1:
        case Joystick2: {
            int stick = key.kind == Joystick1 ? 0 : 1;
            for (const CalibrationKey& cal : calibrationKeys) {
                // The file numbers joysticks from 1 and the field array from 0, so stick 1 with
                // suffix "MINX" reads JOYSTICK2MINX.
                String keyName = formatted("JOYSTICK%d", stick + 1) + String(cal.suffix);
                this->*cal.field[stick] = clampTo(getInt(keyName, cal.dflt), cal.low, cal.high);
            }
            break;
        }
        case Colors:
            for (int i = 0; i < 16; i++) {
                // The fallback is the palette's present color, so a file naming only some colors
                // leaves the others as they are.
                int color = getHex(formatted("RGBCOLOR%d", i), int(basePalette[i]));
                // Drops anything above 24 bits: "FF123456" is stored as 0x123456.
                basePalette[i] = uint32_t(color) & 0xFFFFFF;
            }
            break;
        case KeySets:
            // As with the colors, a missing key keeps the table's present binding, which then goes
            // through the clamp too.
            for (int s = 0; s < 3; s++)
                for (int k = 0; k < 11; k++)
                    ConfigTables::keySets[s][k] = clampKeySet(
                        getInt(formatted("JOYKEY%d_%d", s, k), ConfigTables::keySets[s][k]));
            break;
        case Specials:
            for (int j = 0; j < 2; j++)
                for (int k = 0; k < 8; k++)
                    ConfigTables::specialButtons[j][k] = clampSpecial(
                        k, getInt(formatted("JOYSPECIAL%d_%d", j, k),
                                  ConfigTables::specialButtons[j][k]));
            break;
        case KeyMap: {
            uint8_t block[512];
            bool any = false;
            for (int i = 0; i < 512; i++) {
                // The number in the key is hexadecimal, so entry 256, the first extended key, is
                // KEYMAP0100. Missing entries become 0xFF, and larger values are cut to their low
                // byte.
                block[i] = uint8_t(getHex(formatted("KEYMAP%.4x", i), 0xFF));
                if (block[i] != 0xFF) any = true;
            }
            // A file without key map lines leaves the block all 0xFF; passing that on would wipe
            // the current map.
            if (any) ConfigTables::setKeyMapBlock(block);
            break;
        }
        }
        // The sample size is 8 or 16 bits; the oversampling one of five factors.
        if (key.intField == &Configuration::SAMPLEBITS) SAMPLEBITS = SAMPLEBITS == 8 ? 8 : 16;
        if (key.intField == &Configuration::OVERSAMPLE) {
            // Finds the largest power of two not above the value read, limited to 1 to 16. For 7
            // the factor goes 1, 2, 4 and stops because 8 > 7; 100 gives 16, and 0 or a negative
            // value gives 1.
            int factor = 1;
            while (factor < 16 && factor * 2 <= OVERSAMPLE) factor *= 2;
            OVERSAMPLE = factor;
        }
        // The ROM-set list compares its folders with the ROMPATH just read.
        if (key.textField == &Configuration::ROMPATH) readRomSetList();
    }
}

int Configuration::save(const String& name) {
    // Cleared first, so that a reason left by an earlier failure can't be shown after a save that
    // worked.
    saveProblem = String();
    if (name.length()) {
        // The new name sticks: later saves without a name go to this file too. Naming a file
        // explicitly also lifts the protection tested below.
        fileName = name;
        fileHoldsSettings = 1;
    } else if (!fileHoldsSettings) {
        saveProblem = String("it holds no settings, so it is not replaced");
        return 0;
    }
    // The whole text is built in memory before any file is touched, so replaceFile receives a
    // complete configuration.
    std::string out;
    for (const KeyInfo& key : keyTable) {
        switch (key.kind) {
        case Int:
            writeIntLine(out, key.name, this->*key.intField);
            break;
        case Switch:
            writeLine(out, key.name, this->*key.intField ? "YES" : "NO");
            break;
        case Folder:
        case Text:
            writeLine(out, key.name, (this->*key.textField).c_str());
            break;
        case Joystick1:
        case Joystick2: {
            int stick = key.kind == Joystick1 ? 0 : 1;
            // A MINX of -1 means this joystick was never calibrated, and its eight lines are left
            // out. The break leaves the switch, not the loop over the keys.
            if (this->*calibrationKeys[0].field[stick] == -1) break;
            for (const CalibrationKey& cal : calibrationKeys) {
                String keyName = formatted("JOYSTICK%d", stick + 1) + String(cal.suffix);
                writeIntLine(out, keyName.c_str(), this->*cal.field[stick]);
            }
            break;
        }
        case Colors:
            for (int i = 0; i < 16; i++) {
                char hex[16];
                // Padded to six digits, so blue 0xFF is written as "0000ff".
                std::snprintf(hex, sizeof hex, "%.6x", unsigned(basePalette[i]));
                writeLine(out, formatted("RGBCOLOR%d", i).c_str(), hex);
            }
            break;
        case KeySets:
            for (int s = 0; s < 3; s++)
                for (int k = 0; k < 11; k++)
                    writeIntLine(out, formatted("JOYKEY%d_%d", s, k).c_str(),
                                 ConfigTables::keySets[s][k]);
            break;
        case Specials:
            for (int j = 0; j < 2; j++)
                for (int k = 0; k < 8; k++)
                    writeIntLine(out, formatted("JOYSPECIAL%d_%d", j, k).c_str(),
                                 ConfigTables::specialButtons[j][k]);
            break;
        case KeyMap: {
            uint8_t block[512];
            // Fetched through the hook, so changes made in an installed key map are included.
            ConfigTables::getKeyMapBlock(block);
            for (int i = 0; i < 512; i++) {
                // Unassigned entries need no line, because load fills the gaps with 0xFF.
                if (block[i] == 0xFF) continue;
                char hex[8];
                std::snprintf(hex, sizeof hex, "%.2x", block[i]);
                writeLine(out, formatted("KEYMAP%.4x", i).c_str(), hex);
            }
            break;
        }
        }
    }
    return replaceFile(fileName, out.data(), out.size(), &saveProblem) ? 1 : 0;
}

int Configuration::menuColor(int index) const {
    // Copied afresh on each call, so a changed MENUCOLOR field shows at the next call.
    const int colors[6] = {MENUCOLOR0, MENUCOLOR1, MENUCOLOR2, MENUCOLOR3, MENUCOLOR4, MENUCOLOR5};
    return index >= 0 && index < 6 ? colors[index] : 0;
}
