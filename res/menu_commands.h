// The window menu (resource 128) as one table: every command with its id,
// place in the menu, text, key label and what it does. The window builds its
// menu bar from it; the key labels are shown only (the keys themselves belong
// to the emulation's hotkey code), so no accelerator is installed.
#pragma once
#include <cstdint>

#include "foundation/string.h"

enum class CommandAction : uint8_t {
    Hotkey,      // replays its in-emulator hotkey as key presses and releases
    OpenFile,    // open dialog, then a request
    SaveFile,    // save dialog, then a request
    StopRecording,
    About,
    Exit,
    StatusBar,   // the frame's own status-bar toggle
};

enum class FileRequest : uint8_t {
    NoRequest,
    LoadAndRun,
    LoadProgram,
    SaveProgram,
    MultiPlay,
    StateLoad,
    StateSave,
    AviStart,
    AviStop,
    WavStart,
    WavStop,
};

// One description and its patterns ("*.D64;*.G41").
struct FileFilter {
    const char* description;
    const char* patterns;
};

struct MenuCommand {
    int id;
    const char* path;      // submenus from the menu bar down, "/" between them
    const char* text;
    const char* keyLabel;  // "" when none
    CommandAction action;
    uint16_t key;          // Hotkey: the key code
    uint8_t withAlt, withShift;
    FileRequest request;
    const FileFilter* filters;  // OpenFile / SaveFile
    int filterCount;
    const char* defaultExtension;  // SaveFile: appended when the name has none
};

// menu_commands.cpp
extern const MenuCommand menuCommands[];
extern const int menuCommandCount;  // 47 commands and the status-bar toggle
extern const char* const menuBarTitles[];  // in menu-bar order
extern const int menuBarTitleCount;
extern const char* const kFrameTitle;  // "Varno V3.2"
extern const char* const kAboutTitle;  // "About Varno"
// The command with that id, or NULL.
const MenuCommand* findMenuCommand(int id);
// 1 when file name (no folder) matches one of the patterns of `filter`,
// without regard to case.
int filterMatches(const FileFilter& filter, const char* fileName);
// A save dialog's name with the command's default extension appended when
// the name (its last component) has none.
String withDefaultExtension(const char* path, const char* extension);
