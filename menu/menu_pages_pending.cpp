// The device and settings pages whose own files are not there yet: each
// returns at once ("back").
#include "menu/menu_handler.h"

int MenuHandler::runTapeStatusPage() { return 0; }
int MenuHandler::runCartridgePage() { return 0; }
int MenuHandler::runPrinterPage() { return 0; }
int MenuHandler::runInputPage() { return 0; }
int MenuHandler::runSoundPage() { return 0; }
int MenuHandler::runVideoPage() { return 0; }
