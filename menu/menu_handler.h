// The in-emulator menu as the session, MultiPlay and the hotkeys see it.
//
// Stand-in until the menu itself is built: it keeps the fields the rest of
// the program reads and writes, runs no page (every page returns at once with
// 0, "back"), never asks about a changed disk and inserts no disk. It is not
// the menu.
#pragma once
#include "foundation/ptr_list.h"
#include "foundation/string.h"
#include "video/text_screen.h"

class StateWriter;
class StateReader;

struct FolderEntry {
    String name;
    int kind = 2;        // 0 volume, 1 folder, 2 file
    int imageType = -1;  // -1 until known
};
using FolderEntryList = OwningPtrList<FolderEntry>;

class MenuHandler {
public:
    // menu_handler.cpp
    MenuHandler();
    ~MenuHandler();
    MenuHandler(const MenuHandler&) = delete;
    MenuHandler& operator=(const MenuHandler&) = delete;

    int runMainMenu();
    int runTapeBrowser();
    int runTapeStatusPage();
    int runDriveBrowser();
    int runDriveStatusPage();
    int runCartridgeBrowser();
    int runCartridgePage();
    int runSpecialPage();
    int runInputPage();
    int runOptionsPage();
    int runSoundPage();
    int runStatePage();
    int runVideoPage();
    int runLoadStateBrowser();
    // Acts on currentDevice by DISKSAVEMODE. Always 0.
    int askSaveChangedDisk();
    int insertNextDiskImage(int device);
    int insertPreviousDiskImage(int device);
    // 1 when confirmed; out receives the text (here: the initial text, and 0).
    int editLine(String& out, const String& initial, CellPos position);
    void readFolder(const String& folder);
    // folder = the path up to and including its last "/", file = the rest.
    static void splitPath(const String& path, String& folder, String& file);
    // The "MENU" state section, version 1.
    int saveMenuState(StateWriter& writer);
    int loadMenuState(StateReader& reader);

    int currentDevice = 8;
    int reopenFlag = 0;
    String programFolder;    // the program browser's folder, ending in "/"
    String cartridgeFolder;  // the cartridge browser's
    String stateFolder;      // the state browser's; Alt+F12 saves here
    FolderEntryList folderList;
};
