// The hand-over block between the window thread and the emulation thread.
//
// It lives for the whole process (a static object), so the window can raise a
// request or the quit flag at any moment, also while the emulation thread is
// creating or deleting the emulator: the window never touches the session or
// the input handler themselves. The flags are atomic; the file-name fields
// are guarded by `lock`. A writer stores its fields before it raises the flag
// that announces them, and the emulation thread takes (clears) the flag
// before it copies the fields, so it never sees a flag with older fields.
#pragma once
#include <atomic>
#include <mutex>

#include "foundation/string.h"
#include "foundation/path_names.h"

// The file fields of a session: what the next reconfiguration attaches and
// starts, and the targets of the save and recording requests.
struct SessionFiles {
    String autostartFile;       // also the target of the program save
    int autostartIndex = 9999;  // entry inside the autostart file; 9999 none given
    int autostartDevice = 8;    // 8 disks and programs, 1 tapes
    int fastLoad = 1;
    int autoRun = 1;
    String diskFile;
    String cartridgeFile;
    String snapshotFile;
    String programBrowseFolder;
    String cartridgeBrowseFolder;
    String snapshotBrowseFolder;
    String aviFile;
    String wavFile;
    String multiPlayFolder;
    String multiPlayFile;
};

// The folders the window's file dialogs open in: the menu's program and
// state folders, as the emulation thread last published them.
struct DialogFolders {
    String program;
    String state;
};

struct SessionLink {
    // Set by the window (close, File > Exit, window paint) and by hotkeys;
    // the input handler's quit and repaint requests are these two.
    std::atomic<int> quitRequest{0};
    std::atomic<int> repaintRequest{0};

    std::atomic<int> reconfigureRequest{0};
    std::atomic<int> snapshotSaveRequest{0};
    std::atomic<int> programSaveRequest{0};
    std::atomic<int> aviStartRequest{0};
    std::atomic<int> wavStartRequest{0};
    std::atomic<int> aviStopRequest{0};
    std::atomic<int> wavStopRequest{0};
    std::atomic<int> multiPlayRequest{0};

    // 1 while a session exists and takes requests (the window's file commands
    // do nothing otherwise).
    std::atomic<int> sessionActive{0};

    std::mutex lock;
    SessionFiles files;            // guarded by lock
    DialogFolders dialogFolders;   // guarded by lock
    DialogFolders publishedFolders;  // the emulation thread's own copy, unguarded

    // A copy of the file fields, taken under the lock.
    SessionFiles copyFiles();
    DialogFolders copyDialogFolders();
    // Called by the emulation thread once a loop: takes the lock only when a
    // folder changed.
    void publishDialogFolders(const String& program, const String& state);
    // Takes a request: 1 when it was raised (it is cleared).
    static int take(std::atomic<int>& request) { return request.exchange(0); }
    // Every flag back to 0 and the fields to their initial values (a new
    // session, and tests).
    void reset();
};

// session_requests.cpp
extern SessionLink sessionLink;
// A program, tape, disk or archive autostarts (disks are also inserted).
int isAutostartType(FileType type);
// Stores a file into the fields of its type (autostart, cartridge or
// snapshot, with its browse folder); Other, and nothing stored, for a file of
// no known type.
FileType storeFileByType(SessionFiles& files, const String& path);
