#include "menu/menu_handler.h"

#include "foundation/state_file.h"
#include "foundation/path_names.h"

MenuHandler::MenuHandler() = default;
MenuHandler::~MenuHandler() = default;

int MenuHandler::runMainMenu() { return 0; }
int MenuHandler::runTapeBrowser() { return 0; }
int MenuHandler::runTapeStatusPage() { return 0; }
int MenuHandler::runDriveBrowser() { return 0; }
int MenuHandler::runDriveStatusPage() { return 0; }
int MenuHandler::runCartridgeBrowser() { return 0; }
int MenuHandler::runCartridgePage() { return 0; }
int MenuHandler::runSpecialPage() { return 0; }
int MenuHandler::runInputPage() { return 0; }
int MenuHandler::runOptionsPage() { return 0; }
int MenuHandler::runSoundPage() { return 0; }
int MenuHandler::runStatePage() { return 0; }
int MenuHandler::runVideoPage() { return 0; }
int MenuHandler::runLoadStateBrowser() { return 0; }
int MenuHandler::askSaveChangedDisk() { return 0; }
int MenuHandler::insertNextDiskImage(int) { return 0; }
int MenuHandler::insertPreviousDiskImage(int) { return 0; }

int MenuHandler::editLine(String& out, const String& initial, CellPos) {
    out = initial;
    return 0;
}

void MenuHandler::readFolder(const String&) { folderList.clear(); }

void MenuHandler::splitPath(const String& path, String& folder, String& file) {
    ::splitPath(path, folder, file);
}

int MenuHandler::saveMenuState(StateWriter&) { return 1; }
int MenuHandler::loadMenuState(StateReader&) { return 1; }
