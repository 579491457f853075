/*
 * Holds the window menu as constant data, with three helpers that work on it. Each menuCommands
 * row points into the filter arrays above it, and the macros fill in the fields a kind of command
 * does not use. findMenuCommand turns an id into its row; filterMatches then tests a file name
 * against one of the row's filters, and withDefaultExtension completes a name with the row's
 * extension. Nothing here is changed at run time, so the pointers handed out stay valid for the
 * whole run.
 */
#include "res/menu_commands.h"

#include <strings.h>

#include <cstring>
#include <string>

namespace {

// The first entry joins the patterns of all the others, so a new file type has to be added there
// too. The freeze filter must stay last: the MultiPlay command passes kAll - 1 to leave that entry
// out.
const FileFilter allFiles[] = {
    {"All C64 Files", "*.D64;*.G41;*.G64;*.T64;*.PRG;*.P00;*.P01;*.C64;*.TAP;*.CRT"},
    {"C64 Disk Files", "*.D64;*.G41;*.G64"},
    {"C64 Tape Files", "*.T64"},
    {"C64 Raw Tape Files", "*.TAP"},
    {"C64 Program Files", "*.PRG;*.P00;*.P01"},
    {"C64 Cartridge Files", "*.CRT"},
    {"C64 Freeze Files", "*.C64"},
};
const FileFilter programFiles[] = {{"C64 Program Files", "*.PRG;*.P00;*.P01"}};
// Loading also accepts P00 and P01, but saving offers only PRG, in line with the .prg default
// extension.
const FileFilter programSave[] = {{"C64 Program Files", "*.PRG"}};
const FileFilter freezeFiles[] = {{"C64 Freeze Files", "*.C64"}};
const FileFilter aviFiles[] = {{"AVI Video Files", "*.AVI"}};
const FileFilter wavFiles[] = {{"WAV Sound Files", "*.WAV"}};

constexpr int kAll = int(sizeof allFiles / sizeof allFiles[0]);

// The values are positional and must follow the field order of MenuCommand; a field added in the
// middle of the struct means changing every macro here and the one row written out by hand.
#define HOTKEY(id, path, text, label, key, alt, shift) \
    {id, path, text, label, CommandAction::Hotkey, key, alt, shift, FileRequest::NoRequest, nullptr, 0, nullptr}
#define ALT(id, path, text, label, key) HOTKEY(id, path, text, label, key, 1, 0)
#define SHIFT_ALT(id, path, text, label, key) HOTKEY(id, path, text, label, key, 1, 1)
#define PLAIN(id, path, text, label, key) HOTKEY(id, path, text, label, key, 0, 0)
// Leaves the key label empty. The State "Load..." command has a label, so its row is written out
// in full instead.
#define OPEN(id, path, text, request, filters, count) \
    {id, path, text, "", CommandAction::OpenFile, 0, 0, 0, request, filters, count, nullptr}
// The filter count is fixed at 1, so `filters` must be an array whose first entry is the only one
// wanted.
#define SAVE(id, path, text, label, request, filters, ext) \
    {id, path, text, label, CommandAction::SaveFile, 0, 0, 0, request, filters, 1, ext}
#define OTHER(id, path, text, label, action, request) \
    {id, path, text, label, action, 0, 0, 0, request, nullptr, 0, nullptr}

}  // namespace

// Constants at namespace scope are local to their file by default; the extern declarations in the
// included header are what make these visible to the others.
const char* const kFrameTitle = "Varno V3.2";
const char* const kAboutTitle = "About Varno";

// The first part of every command's path is one of these titles, spelled the same. The count below
// is written by hand and has to change with the list.
const char* const menuBarTitles[] = {"File", "View", "Options", "State", "Help"};
const int menuBarTitleCount = 5;

// Ids must be unique, because the lookup stops at the first match. Key codes may repeat with other
// modifiers: 0x2E is Alt+C for the cartridge status and Shift+Alt+C for loading one. The start and
// stop rows of a recording show the same label.
const MenuCommand menuCommands[] = {
    PLAIN(32773, "File", "Menu...", "F10", 0x44),
    OPEN(32817, "File", "Load and Run...", FileRequest::LoadAndRun, allFiles, kAll),
    ALT(32779, "File/Load C64 Files/Disk Drive", "Device 8...", "Alt+8", 0x09),
    ALT(32780, "File/Load C64 Files/Disk Drive", "Device 9...", "Alt+9", 0x0A),
    ALT(32781, "File/Load C64 Files/Disk Drive", "Device 10...", "Alt+0", 0x0B),
    ALT(32782, "File/Load C64 Files/Disk Drive", "Device 11...", "Alt++", 0x0C),
    ALT(32815, "File/Load C64 Files", "Next Disk - Device 8", "Alt+F5", 0x3F),
    ALT(32816, "File/Load C64 Files", "Previous Disk - Device 8", "Alt+F6", 0x40),
    ALT(32783, "File/Load C64 Files", "Tape...", "Alt+1", 0x02),
    SHIFT_ALT(32784, "File/Load C64 Files", "Cartridge...", "Shift+Alt+C", 0x2E),
    OPEN(32828, "File", "Start MultiPlay Session...", FileRequest::MultiPlay, allFiles, kAll - 1),
    OPEN(32819, "File/BASIC", "Load Program...", FileRequest::LoadProgram, programFiles, 1),
    SAVE(32820, "File/BASIC", "Save Program...", "", FileRequest::SaveProgram, programSave, ".prg"),
    ALT(32822, "File/Keyboard", "Insert C64 Key Stroke...", "Alt+K", 0x25),
    ALT(32785, "File", "Machine Code Monitor...", "Alt+M", 0x32),
    ALT(32787, "File/Reset", "C64 - Soft", "Alt+R", 0x13),
    SHIFT_ALT(32788, "File/Reset", "C64 - Hard", "Shift+Alt+R", 0x13),
    ALT(32789, "File", "Pause", "Alt+P", 0x19),
    OTHER(57665, "File", "Exit", "", CommandAction::Exit, FileRequest::NoRequest),
    SHIFT_ALT(32792, "View/Status/Disk Drive", "Device 8...", "Shift+Alt+8", 0x09),
    SHIFT_ALT(32793, "View/Status/Disk Drive", "Device 9...", "Shift+Alt+9", 0x0A),
    SHIFT_ALT(32794, "View/Status/Disk Drive", "Device 10...", "Shift+Alt+0", 0x0B),
    SHIFT_ALT(32795, "View/Status/Disk Drive", "Device 11...", "Shift+Alt++", 0x0C),
    SHIFT_ALT(32796, "View/Status", "Tape...", "Shift+Alt+1", 0x02),
    ALT(32797, "View/Status", "Cartridge...", "Alt+C", 0x2E),
    OTHER(59393, "View", "Status Bar", "", CommandAction::StatusBar, FileRequest::NoRequest),
    ALT(32798, "Options", "General...", "Alt+O", 0x18),
    ALT(32802, "Options", "Additional...", "Alt+E", 0x12),
    ALT(32799, "Options", "Video...", "Alt+V", 0x2F),
    ALT(32800, "Options", "Sound...", "Alt+S", 0x1F),
    ALT(32801, "Options", "Input...", "Alt+I", 0x17),
    ALT(32805, "Options", "Swap Ports", "Alt+F10", 0x44),
    ALT(32806, "Options", "Next Device - Port 1", "Alt+F7", 0x41),
    ALT(32807, "Options", "Next Device - Port 2", "Alt+F8", 0x42),
    ALT(32803, "Options", "5x Speed", "Alt+F3", 0x3D),
    SHIFT_ALT(32804, "Options", "Maximum Speed", "Shift+Alt+F3", 0x3D),
    PLAIN(32808, "State", "Quickload", "F11", 0x57),
    PLAIN(32809, "State", "Quicksave", "F12", 0x58),
    {32810, "State", "Load...", "Alt+F11", CommandAction::OpenFile, 0, 0, 0, FileRequest::StateLoad,
     freezeFiles, 1, nullptr},
    SAVE(32811, "State", "Save...", "Alt+F12", FileRequest::StateSave, freezeFiles, ".c64"),
    ALT(32812, "State", "Save Screenshot", "Alt+F1", 0x3B),
    SHIFT_ALT(32813, "State", "Save Screenshot (PAL)", "Shift+Alt+F1", 0x3B),
    ALT(32814, "State", "Save Screenshot (256)", "Alt+F2", 0x3C),
    SAVE(32824, "State", "Start Video Recording...", "Shift+Alt+V", FileRequest::AviStart, aviFiles, ".avi"),
    OTHER(32826, "State", "Stop Video Recording", "Shift+Alt+V", CommandAction::StopRecording,
          FileRequest::AviStop),
    SAVE(32825, "State", "Start Sound Recording...", "Shift+Alt+S", FileRequest::WavStart, wavFiles, ".wav"),
    OTHER(32827, "State", "Stop Sound Recording", "Shift+Alt+S", CommandAction::StopRecording,
          FileRequest::WavStop),
    OTHER(57664, "Help", "About Varno...", "", CommandAction::About, FileRequest::NoRequest),
};
// Other files see the array declared without a size and cannot use sizeof on it, so the count is
// exported from here.
const int menuCommandCount = int(sizeof menuCommands / sizeof menuCommands[0]);

// A linear search, since the rows stand in menu order and not in id order.
const MenuCommand* findMenuCommand(int id) {
    for (const MenuCommand& command : menuCommands)
        if (command.id == id) return &command;
    return nullptr;
}

// Compares only the end of the name. For "GAME.g41" and "*.D64;*.G41", ".D64" fails, then ".G41"
// is compared with the last four characters and matches.
int filterMatches(const FileFilter& filter, const char* fileName) {
    std::string patterns(filter.patterns);
    size_t nameLength = std::strlen(fileName);
    size_t start = 0;
    // After the last pattern `end` is the string's size, so `start` becomes size + 1 and the loop
    // ends: for "*.D64;*.G41" it runs 0, 6, 12.
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos) end = patterns.size();
        std::string pattern = patterns.substr(start, end - start);
        // Every pattern is "*" and an extension.
        if (pattern.size() > 1 && pattern[0] == '*') {
            // Everything after the star is taken literally, so a further wildcard would not work,
            // and a bare "*" is passed over and matches nothing.
            std::string tail = pattern.substr(1);
            // The length test must come first: with a name shorter than the tail, the pointer
            // would land before the start of the name.
            if (nameLength >= tail.size() &&
                strcasecmp(fileName + nameLength - tail.size(), tail.c_str()) == 0)
                return 1;
        }
        start = end + 1;
    }
    return 0;
}

String withDefaultExtension(const char* path, const char* extension) {
    // Only the last component is searched for a dot, so "disks.old/game" still becomes
    // "disks.old/game.prg".
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    // Any dot in the name counts as an extension: "demo.v2" stays as it is. A null extension, as
    // in the rows that do not save, also returns the path unchanged.
    if (!extension || std::strchr(name, '.')) return String(path);
    return String(path) + String(extension);
}
