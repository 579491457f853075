// The in-picture menu: full-screen, keyboard-only pages drawn as a 40 x 25
// character screen over the emulated picture, run on the emulation thread
// while the machine stands still.
//
// A page is a function without arguments that returns 1 to close the whole
// menu or 0 to go back to the page that called it; a page opens a sub-page
// by calling it from inside its own loop, so the call stack is the page
// stack. Settings pages describe themselves with a MenuPage (a table of
// MenuItems as data and three small functions) and hand it to runPage, the
// one page loop (menu_page_loop.cpp). How such a page is written:
//
//     static const MenuItem items[] = {
//         {2, 3, "Speedometer", "", {}, 0},       // column, row, label, hotkey, hints, index
//         ...
//     };
//     static void paintValues(MenuHandler& m) { m.paintValue(3, onOff(...)); m.paintHints(...); }
//     static int act(MenuHandler& m, MenuPass& pass) {
//         if (pass.anyAction()) { ...toggle item m.selectedRow... }
//         return MenuPage::KeepOpen;              // or 0 / 1 to end the page
//     }
//     int MenuHandler::runSpecialPage() {
//         MenuPage page{MenuPageId::Special, "Special", items, 6};
//         page.remembered = &remembered.special;  // the item selected on entry
//         page.reopenSlot = &specialReopenItem;   // F9 reopens through it (optional)
//         page.paintValues = paintValues;
//         page.ownAltLetter = 'E';                // Alt+E opened it: swallowed (optional)
//         page.setShortcuts(shortcuts);           // the page's own Alt keys (optional)
//         page.act = act;
//         return runPage(page);
//     }
//
// Each page lives in its own file under menu/pages/; the main page lists it
// in its table. The browsers and directory pages are lists without a table
// and run their own loops on the same list helpers.
//
// What it does not do: mouse input.
#pragma once
#include <cstdint>

#include "foundation/path_names.h"
#include "foundation/ptr_list.h"
#include "foundation/string.h"
#include "media/image_handler.h"
#include "menu/menu_keys.h"
#include "menu/menu_links.h"
#include "video/text_screen.h"

class StateWriter;
class StateReader;

// One row of a browser list.
struct FolderEntry {
    String name;         // without folder; a volume: its root path
    int kind = 2;        // 0 volume, 1 folder, 2 file
    int imageType = -1;  // the header's FileType, -1 until it has been read
    ImageHeader header;  // files only, once read
};
using FolderEntryList = OwningPtrList<FolderEntry>;

// One row of a directory page.
struct DirectoryLine {
    String text;
    int kind = -1;       // -1 the header row, else the low four type bits
    DirEntryRecord entry;
};
using DirectoryLineList = OwningPtrList<DirectoryLine>;

enum class MenuPageId : int {
    Main = 1, DriveBrowser, DiskImage, TapeBrowser, TapeImage, Video, Options, Sound, Input,
    Keyset, JoystickCalibration, JoystickSpecial, Cartridge, InsertCartridge, Special,
    DriveStatus, TapeStatus, State, LoadState, Printer, AdapterCalibration, Palette,
    Screenshot, Keyboard,
};

// One row of a page's static table.
struct MenuItem {
    int column, row;
    const char* label;
    const char* hotkeyText;  // "" for none; ends at column 37
    const char* hint[4];     // F1-F4 hints for the pages that take them from the table
    int index;
};

// The keys of one pass of a page loop, as the page acts on them.
struct MenuPass {
    int code = -1, character = -1;
    int function = 0;  // F1 = 1 ... F5 = 5, or set by an Alt shortcut
    int enter = 0, left = 0, right = 0;
    int repaint = 0;   // the page asks for a repaint after acting
    int first() const { return function == 1 || enter || right; }    // F1, Enter, Right
    int second() const { return function == 2 || left; }             // F2, Left
    int anyAction() const { return function || enter || right; }     // F1-F5, Enter, Right
    int anyKey() const { return anyAction() || left; }
};

// One step of a setting through lowest..highest, wrapping at both ends; a
// value outside (a hand-edited configuration) steps forward to lowest and
// back to highest.
inline int stepWithin(int value, int lowest, int highest, int forward) {
    if (forward) return value >= highest || value < lowest ? lowest : value + 1;
    return value <= lowest || value > highest ? highest : value - 1;
}

// An Alt shortcut of a settings page: the key, by code or by character,
// selects an item and acts on it as F<function> would.
struct MenuShortcut {
    int code, character, item, function;
};

class MenuHandler;

// A settings page as data for runPage.
struct MenuPage {
    static constexpr int KeepOpen = -1;
    MenuPageId id;
    const char* title;
    const MenuItem* items;
    int itemCount;
    int* remembered = nullptr;  // the item selected on entry, kept by act
    int* reopenSlot = nullptr;  // F9 reopens the item it holds (none: no slot)
    // Values and hints, painted after the title, frame lines and hotkeys.
    void (*paintValues)(MenuHandler& menu) = nullptr;
    // The page's own Alt shortcuts, tried in this order before the hotkeys:
    // the letter that opens the page (swallowed, so the page does not open
    // itself again; 0 none), the table, then altKey for what a table cannot
    // say. altKey returns 1 when the key was one (an item may have been
    // selected and pass.function set), 0 to hand it on.
    int ownAltLetter = 0;
    const MenuShortcut* shortcuts = nullptr;
    int shortcutCount = 0;
    int (*altKey)(MenuHandler& menu, MenuPass& pass) = nullptr;
    template <int N>
    void setShortcuts(const MenuShortcut (&table)[N]) {
        shortcuts = table;
        shortcutCount = N;
    }
    // Acts on the selected item: KeepOpen, or the page's result 0 / 1.
    int (*act)(MenuHandler& menu, MenuPass& pass) = nullptr;
    int isRoot = 0;  // the main page: no parent state to keep, no clearing at exit
};

// How a held key repeats: ticks to wait after the press, after steps 1-2,
// after steps 3-4 and from step 5 on.
struct RepeatProfile {
    unsigned afterPress, early, middle, late;
};
// The list keys: the press, then 16 ticks, then 3, 3, 2, 2, then every tick
// (a repeat comes when now is past the returned tick).
inline constexpr RepeatProfile listRepeat{15, 2, 1, 0};
// The line editor's Left and Right: the press, 16 ticks, then 4, 4, 3, 3, then 2.
inline constexpr RepeatProfile editRepeat{15, 3, 2, 1};
// One step of a held key with counter c (0 = just pressed): the tick after
// which it repeats; c counts on.
unsigned repeatStep(const RepeatProfile& profile, int& counter, unsigned now);

// The remembered item of each sub-page (not saved anywhere).
struct RememberedItems {
    int options = 0, video = 0, sound = 0, input = 0, keyset = 0, joystickCalibration = 0,
        adapterCalibration = 0, cartridge = 0, joystickSpecial = 0, special = 0, tapeStatus = 0,
        state = 0, driveStatus[16] = {}, printer = 0, palette = 0, screenshot = 0, keyboard = 0;
};

// The "MENU" state section's fields: the per-device file names and the
// Options and Cartridge pages' working values.
struct MenuStateFields {
    String* lastDevFileName;  // 16
    int32_t& romSet;
    int32_t& systemMode;
    int32_t& reuSize;
};
// menu_handler.cpp
// Writes the section (version 1); reads it, leaving a field whose record is
// missing as it was and a system mode outside 0-2 at PAL. Both return 1.
int saveMenuSection(StateWriter& writer, const MenuStateFields& fields);
int loadMenuSection(StateReader& reader, const MenuStateFields& fields);

// The list state and title a sub-page keeps for its parent.
struct ParentListState {
    String title;
    int selected, rows, visible, first;
};

class MenuHandler {
public:
    static constexpr int deviceCount = 16;

    // menu_handler.cpp: the object, the "MENU" section, names
    explicit MenuHandler(MenuLinks& links);
    ~MenuHandler();
    MenuHandler(const MenuHandler&) = delete;
    MenuHandler& operator=(const MenuHandler&) = delete;
    // The "MENU" state section, version 1. Always 1 (as the other sections'
    // writers, the state file's close tells whether it reached the disk).
    int saveMenuState(StateWriter& writer);
    int loadMenuState(StateReader& reader);
    // folder = the path up to and including its last "/", file = the rest.
    static void splitPath(const String& path, String& folder, String& file);
    // 1 when a sorts before b, -1 after, 0 equal: bytes as signed 8-bit
    // values, a-z folded to A-Z, a prefix first.
    static int compareNames(const String& a, const String& b);
    int colour(int index) { return links.menuColour(index); }
    void restoreColours();

    // menu_page_loop.cpp: the page loop, list moves, painting
    int runPage(const MenuPage& page);
    // Moves selectedRow / firstRow for one key code (-1: none this pass):
    // 0 nothing moved, 1 a row or Home/End, 2 a page.
    int navigateList(int code);
    void resetKeyRepeat();
    ParentListState saveListState() const { return {pageTitle, selectedRow, rowCount, visibleRows, firstRow}; }
    void restoreListState(const ParentListState& parent);
    // Clears the screen; title, frame lines (rows 2 and 23 with mainFrame,
    // else 1 and 22) and the table's hotkey texts.
    void paintPageFrame(const MenuItem* items, int count, int mainFrame);
    void paintPage(const MenuPage& page);
    // The page with its labels and the selection, rendered and presented
    // (a page that waits inside its act shows what it waits for).
    void showPage(const MenuPage& page);
    void paintItemLabels(const String* labels, const CellPos* positions, int count, int selected);
    // Text cut at the row's end; the current colours.
    void printOnRow(const char* text, int column, int row);
    void printPetsciiOnRow(const char* text, int column, int row);
    // A value of a settings page in MENUCOLOR2 at column 23 of the row.
    void paintValue(int row, const char* text, int column = 23);
    // F1/F2 at columns 0/20 of `row`, F3/F4 of the row below, in MENUCOLOR1;
    // bit i of letters draws the letter after "=" of hint i in colour 15.
    void paintHints(int row, const char* f1, const char* f2 = "", const char* f3 = "", const char* f4 = "",
                    int letters = 0);
    // Reverses the text's width at a position, cut at the row's end.
    void reverseText(int column, int row, int length);
    // Clear, render and present the screen.
    void blankScreen();
    void waitPass();  // one frame tick; a window repaint re-presents

    // menu_line_editor.cpp
    // 1 when ended with Enter, 0 on Esc or the quit request; out gets the
    // text in both cases. The text fits the row from start.column.
    int editLine(String& out, const String& initial, CellPos position);
    // Clears row 24 and edits the first free name of pattern in folder
    // there: 1 and the name when confirmed with a non-empty text.
    int askNewFileName(const String& folder, const char* pattern, String& name);

    // pages/main_page.cpp
    int runMainMenu();
    // pages/options_page.cpp
    int runOptionsPage();
    // pages/switches_page.cpp
    int runSpecialPage();
    // pages/state_page.cpp
    int runStatePage();
    // 1 when the file was written / read whole; the boxes say so.
    int saveStateFile(const String& path);
    int loadStateFile(const String& path);
    // pages/drive_status_page.cpp
    int runDriveStatusPage();
    // Asks (by DISKSAVEMODE) whether the changed disk of `device` is saved
    // before it is lost. 1 when the question was ended by the quit request
    // before an answer, else 0.
    int askSaveChangedDisk(int device);
    // The prompt before another disk replaces this one: 0 when the old disk
    // must stay (the question was not answered).
    int mayReplaceDisk(int device);
    // Makes a blank D64 or G41 file: 1 when written.
    int createBlankDisk(const String& path, int g41);

    // pages/browsers.cpp
    int runDriveBrowser();
    int runTapeBrowser();
    int runCartridgeBrowser();
    int runLoadStateBrowser();
    // Fills folderList from a folder ending in "/": the entry count.
    int readFolder(const String& folder);
    // The network-play entry of the browsers' and directory pages' rows
    // (device 0: the cartridge browser's); runs the whole network session.
    void startMultiPlay(int device, const String& folder, const String& file, int index);
    // pages/directory_pages.cpp
    int runDiskImagePage(const String& folder, const String& name);
    int runTapeImagePage(const String& folder, const String& name);
    int insertNextDiskImage(int device);
    int insertPreviousDiskImage(int device);

    // pages/tape_status_page.cpp
    int runTapeStatusPage();
    // pages/cartridge_page.cpp
    int runCartridgePage();
    // pages/printer_page.cpp
    int runPrinterPage();
    // pages/input_page.cpp
    int runInputPage();
    // pages/keyset_page.cpp
    int runKeysetPage();
    // Waits for the key of a binding: its PC key number (an extended key
    // 0x100 + its low seven bits), or -1 on the quit request. Releases and
    // 0xE1 codes are skipped; no key navigates or runs a hotkey meanwhile, so
    // the cursor keys and Alt can be bound too.
    int waitForBindingKey();
    // pages/joystick_buttons_page.cpp
    int runJoystickSpecialPage();
    // pages/keyboard_page.cpp
    int runKeyboardPage();
    // pages/calibration_pages.cpp
    int runJoystickCalibrationPage();
    int runJoyAdapterCalibrationPage();
    // pages/sound_page.cpp
    int runSoundPage();
    // pages/video_page.cpp
    int runVideoPage();
    // Starts or stops an AVI (avi 1) or WAV recording as the hotkeys do and
    // shows what happened in a box.
    void toggleRecording(int avi);
    // The recording row's value: the file being written, covering the row's
    // hotkey text, or "Off".
    void paintRecording(int row, int avi);
    // pages/palette_page.cpp
    int runPalettePage();
    // pages/screenshot_page.cpp
    int runScreenshotPage();

    // --- fields ---
    MenuLinks& links;
    String programFolder;    // the drive and tape browsers' folder, ending in "/"
    String cartridgeFolder;  // the Insert Cartridge browser's
    String stateFolder;      // the Load State browser's; Alt+F12 saves here
    uint8_t* font = nullptr; // 4,096 bytes of "char.rom" (zeros where it was short)
    TextScreen* textScreen = nullptr;
    FolderEntryList folderList;       // the list on screen (network play reads it)
    DirectoryLineList diskImageLines, tapeImageLines;

    // The list state of the page on screen.
    int selectedRow = 0, rowCount = 1, visibleRows = 1, firstRow = 0;
    unsigned nextRepeatTick = 0;
    int repeatUp = 0, repeatDown = 0, repeatPageUp = 0, repeatPageDown = 0;
    String pageTitle;

    // The browsers' caches: per device number, the list, the folder it lists
    // and where it stood; then those of the cartridge and state browsers.
    FolderEntryList deviceFolderLists[deviceCount];
    String deviceListFolder[deviceCount];
    int deviceSelected[deviceCount] = {}, deviceFirstRow[deviceCount] = {};
    FolderEntryList cartridgeFolderList, stateFolderList;
    String cartridgeListFolder, stateListFolder;
    int cartridgeSelected = 0, cartridgeFirstRow = 0, stateSelected = 0, stateFirstRow = 0;
    // The directory pages' last image per device and where their list stood.
    String tapeImagePath[deviceCount], diskImagePath[deviceCount];
    int tapeImageSelected[deviceCount] = {}, tapeImageFirstRow[deviceCount] = {};
    int diskImageSelected[deviceCount] = {}, diskImageFirstRow[deviceCount] = {};
    // The file last attached or started per device ("MENU" section). Shown
    // only: no file is written under a name from here.
    String lastDevFileName[deviceCount];
    int lastMainItem = 0;
    int32_t romSet = 0, systemMode = 0, reuSize = 0;  // "MENU": Options and Cartridge working values
    int mainReopenItem = -1, optionsReopenItem = -1, specialReopenItem = -1;
    int examineMark[deviceCount];
    String examinedImage[deviceCount];
    RememberedItems remembered;
    int optionsSpeed = 100;
    int currentDevice = 8;   // 1 tape, 8-11 drives: what the device pages act on
    int reopenFlag = 0;      // set while F9 opens the menu on the page used last

    // The input and video pages' state, kept between visits.
    int keysetNumber = 1;        // 1-3
    int waitingForKey = 0;       // the Keyset or Keyboard page waits for a key
    int specialJoystick = 0;     // 0 or 1
    int currentPcKey = 0;        // the Keyboard page's key map index, 0-511
    uint8_t keyMapCopy[512] = {};
    int calibrationJoystick = 0; // 0 or 1, shared by both calibration pages
    JoystickSample calibrationSample;
    int paletteIndex = 0;        // 0-15, 0 whenever the Video page opens
    // The Video page's screen group and the Sound page's device group,
    // working copies applied with F3.
    int videoMode = 0, videoRotation = 0, videoFilter = 0, videoRefresh = 0, videoCustomRate = 50;
    int soundRate = 44100, soundBits = 16, soundOversample = 1, soundDevice = 0;
};
