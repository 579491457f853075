// The emulation thread's session: start-up (banner, configuration, command
// line, the emulator objects in their order), the reconfiguration block, the
// per-frame main loop with its speed modes and the 1541 turbo, the window's
// requests, and the shut-down that saves C64.CFG and deletes everything in
// reverse order.
#pragma once
#include <atomic>

#include "foundation/ptr_list.h"
#include "foundation/string.h"
#include "shell/session_frame.h"
#include "shell/session_link.h"

class EmulatorSession {
public:
    // session.cpp
    EmulatorSession();
    ~EmulatorSession();  // anything still alive is saved back and deleted
    EmulatorSession(const EmulatorSession&) = delete;
    EmulatorSession& operator=(const EmulatorSession&) = delete;

    // command_line.cpp
    // programFolder from `folder` (the executable's folder, ending in "/");
    // arguments from argv[1..argc-1].
    void setCommandLine(const String& folder, int argc, const char* const argv[]);
    // Applies the arguments in order to the start-up fields of sessionLink.
    void parseCommandLine();

    // session_requests.cpp
    // Requests, called on the window thread. Each stores its fields in the
    // hand-over block and then raises its flag; with no session they do
    // nothing.
    static void openFile(const char* path);
    static void loadProgram(const char* path);  // "Load Program...": as openFile, no RUN
    static void requestSnapshotLoad(const char* path);
    static void requestSnapshotSave(const char* path);
    static void requestProgramSave(const char* path);
    static void requestAviStart(const char* path);
    static void requestWavStart(const char* path);
    static void requestAviStop();
    static void requestWavStop();
    static void requestMultiPlay(const char* path);

    // session_run.cpp
    // The whole life of the emulator; called once by the emulation thread.
    void run();

    // session.cpp
    // Sets speedPercent and recomputes frameCycles for the system mode.
    void setSpeedPercent(int percent, int cyclesPerFrame);
    // Recomputes frameCycles from speedPercent and the cycles per frame
    // (after every system-mode change).
    void updateFrameCycles(int cyclesPerFrame);

    String programFolder;  // ends in "/"
    StringList arguments;
    int syntaxError = 0;
    std::atomic<int> speedPercent{100};
    std::atomic<int> frameCycles{19656};
    std::atomic<int> maximumSpeed{0};
    int max1541Speed = 0;  // copy of MAX1541SPEED, read every frame
    int turboLevel = 0;    // 0 to 100
    String configFile;     // the -cfg file, "" for none

private:
    // session_run.cpp
    void startUp();
    void reconfigure();
    void runMainLoop();
    void takeRequests();
    void saveProgram(const SessionFiles& files);
    void saveSnapshot(const SessionFiles& files);
    void runFrame();
    void shutDown();

    JamPrompt jamPrompt;
    int frameTick = 0;   // the host frame tick seen last

public:
    int started = 0;     // the emulator objects were created
    int lastCyclesPerFrame = 0;
    // Saves back and deletes what a run left behind (set by the run).
    static void (*leftoverTeardown)(EmulatorSession&);
};

// command_line.cpp: the usage "vrn --help" prints; true when an argument
// asks for it ("--help" or "-h": the program then starts nothing).
extern const char* const kCommandLineSyntax;
bool asksForHelp(int argc, const char* const argv[]);

// The program's banner in the start-up log.
extern const char* const kBannerLines;
