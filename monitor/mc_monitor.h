// The machine-code monitor: eight 40 x 25 text screens drawn over the C64
// picture, each a screen editor whose lines are commands. RETURN executes the
// line under the cursor; memory (":") and disassembly (",") listings are
// themselves commands, so editing a listed line changes memory. Each screen
// keeps a memory bank: 0-7 the C64's processor-port configurations, 8-11
// drives 1-4. Runs on the emulation thread while the machine stands still;
// only W and Q run the machine from inside it.
#pragma once
#include <cstdint>
#include <cstddef>
#include <cstdio>

#include "foundation/string.h"
#include "video/text_screen.h"
#include "video/video_settings.h"

class C64;
struct CpuRegisters;

// What the monitor needs of the program around it: key events with the
// modifier state, the host frame clock, the window's requests and the image
// handler's printer files. The session supplies the program's; tests a fake.
class MonitorLinks {
public:
    virtual ~MonitorLinks() = default;
    // The next key event's PC key code, -1 when none; *character its character
    // (capitals, digits and a few marks; 0 for releases and keys without one).
    virtual int nextKeyEvent(int* character) = 0;
    virtual int altHeld() = 0;
    virtual int shiftHeld() = 0;
    virtual unsigned tick() = 0;  // 20 ms ticks
    virtual void waitNextFrame() = 0;
    virtual int quitRequested() = 0;
    // 1 once after the window asked for a repaint (the request is cleared).
    virtual int takeRepaintRequest() = 0;
    virtual void presentScreen() = 0;
    // The output file of printer 4-7 as the image handler names it now.
    virtual String printerFileName(int device) = 0;
};

class McMonitor;

// One row of the command table: the name (matched as a prefix of the line),
// one letter per argument (X/x hex number required/optional, S/s string
// required/optional) and the handler.
struct MonitorCommand {
    const char* name;
    const char* letters;
    void (McMonitor::*handler)();
};

class McMonitor {
public:
    static constexpr int screenCount = 8;
    static constexpr int firstRow = 3;   // the scrolling region: rows 3-24
    static constexpr int lastRow = 24;
    static constexpr int maxArgs = 10;

    // mc_monitor.cpp: screens, entry, key loop, register line
    // font: 4,096 bytes of character set, copied (NULL: blank glyphs).
    McMonitor(C64& machine, MonitorLinks& links, const uint8_t* font);
    ~McMonitor();
    McMonitor(const McMonitor&) = delete;
    McMonitor& operator=(const McMonitor&) = delete;
    // how 0: fresh entry (Alt+M, the menu); 1: after a breakpoint hit or a CPU
    // jam ("*BREAK"). Runs until Escape, X or the quit request; returns 0.
    int enter(int how);
    void showRegisters();
    void lineDown();
    void lineUp();
    // The current bank, first limited to the drives that exist now.
    int checkedBank();
    int highestBank() const;

    // command_table.cpp: reading and executing a line
    void readLine(int row);
    void executeLine();
    static const MonitorCommand commands[];

    // disassembler.cpp
    static int instructionLength(int opcode);
    static int addressingMode(int opcode);
    static const char* mnemonic(int opcode);     // every opcode named
    static int isDocumented(int opcode);
    String formatOperand(uint32_t address, const uint8_t bytes[3]) const;
    void disassembleRange();
    void assembleLine();
    void huntDisassembly();

    // memory_commands.cpp
    void showMemory();
    void showCharacters();
    void storeMemoryLine();
    void storeDisassemblyLine();
    void fillMemory();
    void huntMemory();
    void compareMemory();
    void transferMemory();

    // file_commands.cpp
    void loadFile();
    void loadProgramFile();
    void saveFile();
    void saveProgramFile();
    void setPrinter();
    void listFolder();
    void changeFolder();

    // register_commands.cpp
    void selectBank();
    void changeRegisters();
    void addBreakpoint();
    void listBreakpoints();
    void removeBreakpoint();
    void walkTrace();
    void quickTrace();
    void leave() { exitRequested = 1; }

    // status_pages.cpp
    void showHelpPage();
    void showVicStatus();
    void showCia1Status();
    void showCia2Status();
    int scrollHelp(int code);
    static const char* const helpLines[];

    // expression.cpp
    // mode 0: up to the end or a ")" closing the group; 1: one operand.
    static int32_t evaluateExpression(const char* text, const char** rest, int mode);
    void evaluate();

    // The parsed line and arguments.
    int lineCodes[40] = {};
    char lineText[41] = {};
    uint32_t argValues[maxArgs] = {};
    String argStrings[maxArgs];
    int argPositions[maxArgs] = {};
    int argCount = 0;

    TextScreen* screens[screenCount] = {};
    TextScreen* currentScreen = nullptr;
    int bank = 7;
    int savedBank[screenCount] = {7, 7, 7, 7, 7, 7, 7, 7};
    int screenIndex = 0;
    int exitRequested = 0;
    int helpTop = 0, helpTopCount = 0, helpRows = 22;
    unsigned repeatTick = 0;
    int helpRepeat[4] = {};
    TextScreen* page = nullptr;   // the help or status page while one is shown
    int printerDevice = 0;        // 0: no listing redirect
    FILE* printerFile = nullptr;

private:
    // mc_monitor.cpp
    void keyLoop();
    void dispatchKey(int code, int character, unsigned now, int gotEvent);
    int runNavigation(int key, unsigned now);
    void typeCharacter(int character);
    void switchScreen(int index);
    void continueListing(int upwards);
    // The line after (or before) the listing line nearest the region's edge
    // goes on at the cursor, when there is one.
    void listOnAtEdge(int upwards);
    int findListingLine(int fromRow, int toRow, int step, int* kind, uint32_t* address);
    void listFrom(int kind, uint32_t address, int upwards);
    // helpers the commands share
    void peek(uint32_t address, int count, uint8_t* out);
    void poke(uint32_t address, int count, const uint8_t* bytes);
    int getRegisters(CpuRegisters* out);
    void setRegisters(const CpuRegisters& in);
    int cpuBank() const;
    void printRow(const char* text);        // at column 0 of the cursor row, cleared first
    void finishRow();                       // render the cursor row and present
    int listingKeyStop();                   // reads one key: 1 on Escape or quit
    void addressItem(uint32_t address, int* column);
    void endAddressList(int column);
    int skipName(int column) const;         // past at most 4 characters and the blanks after
    void closePrinter();
    void writeRedirect(const char* text);

    // disassembler.cpp
    int printInstruction(uint32_t address, char lead);  // the screen; returns the length
    int writeInstruction(uint32_t address);             // the redirect file
    void listOneInstruction(uint32_t address);          // either; a redirect ends with it
    int instructionLine(uint32_t address, int toFile);  // a line of D

    // memory_commands.cpp
    // The listings M, I and D: a line per step from the start, a key read
    // before each (Escape ends), at least one line; a redirect takes them
    // (when the listing may be redirected) and ends with them.
    void listRange(int (McMonitor::*listLine)(uint32_t address, int toFile), int canRedirect);
    int memoryLine(uint32_t address, int toFile);
    int characterLine(uint32_t address, int toFile);
    void printMemoryLine(uint32_t address);
    void writeMemoryLine(uint32_t address);
    void printCharacterLine(uint32_t address);
    void relistAbove(uint32_t address, char lead, uint32_t next);

    // file_commands.cpp
    void storeLoaded(uint32_t start, uint64_t end, const uint8_t* data, size_t length);
    void saveRange(int withAddress);

    // register_commands.cpp
    uint32_t tracePc();
    int stepMachine();  // 1 when a breakpoint was met
    // The next instruction and the registers; a C64 bank (0-7) follows the
    // processor port first, a drive's stays.
    void showTraceStep();

    // status_pages.cpp
    TextScreen* openPage(const char* title);
    void closePage(TextScreen* page, int help);
    void drawHelp(TextScreen* page);
    void showCiaStatus(const char* title, int second);

    C64& machine;
    MonitorLinks& links;
    uint8_t* font = nullptr;
    int navRepeat[6] = {};        // Right, Left, Up, Down, PgUp, PgDn
    unsigned navDue = 0;
};

// command_table.cpp
// Reads a hexadecimal number as the C library's "%x" would (leading blanks,
// an optional sign and "0x", either case), but bounded by the text's end and
// keeping the low 32 bits of an overlong number. *end receives the index after
// the last digit, *digits the number of hex digits read. 0 when no digit.
int readHexNumber(const char* text, int position, uint32_t* value, int* end, int* digits);
