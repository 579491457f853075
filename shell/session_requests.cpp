// The window's requests: each setter stores its file fields in the hand-over
// block under its lock and then raises one flag, which the main loop takes
// once per frame.
#include <cstring>

#include "foundation/path_names.h"
#include "shell/session.h"

SessionLink sessionLink;

// Hands out a copy, so the main loop can work through a request without holding the lock while the
// window stores the next one. Changes to the copy don't reach the shared block; reconfigure()
// writes autostartIndex back separately for that reason.
SessionFiles SessionLink::copyFiles() {
    std::lock_guard<std::mutex> guard(lock);
    return files;
}

DialogFolders SessionLink::copyDialogFolders() {
    std::lock_guard<std::mutex> guard(lock);
    return dialogFolders;
}

void SessionLink::publishDialogFolders(const String& program, const String& state) {
    // This comparison spares the lock on the frames where neither folder changed. publishedFolders
    // is used outside the lock, so this method and reset() must not run at the same time.
    if (program == publishedFolders.program && state == publishedFolders.state) return;
    publishedFolders = DialogFolders{program, state};
    std::lock_guard<std::mutex> guard(lock);
    dialogFolders = publishedFolders;
}

void SessionLink::reset() {
    for (std::atomic<int>* flag :
         {&quitRequest, &repaintRequest, &reconfigureRequest, &snapshotSaveRequest, &programSaveRequest,
          &aviStartRequest, &wavStartRequest, &aviStopRequest, &wavStopRequest, &multiPlayRequest,
          &sessionActive})
        flag->store(0);
    // Has to be emptied together with dialogFolders. If it kept the old pair, the next publish of
    // the same folders would return early and the window would go on seeing empty ones.
    publishedFolders = DialogFolders();
    std::lock_guard<std::mutex> guard(lock);
    files = SessionFiles();
    dialogFolders = DialogFolders();
}

namespace {

// Requests made before startUp() sets this flag or after shutDown() clears it are dropped, not
// queued.
bool active() { return sessionLink.sessionActive.load() != 0; }

// Clears the four file fields and the start options, then stores the file
// by its type; false for a file of no known type.
bool storeOpenedFile(SessionFiles& f, const String& path) {
    // reconfigure() acts on each file field that isn't empty, so a name left from an earlier
    // request would be attached or loaded again.
    f.autostartFile = f.diskFile = f.cartridgeFile = f.snapshotFile = String();
    f.fastLoad = 1;
    f.autoRun = 1;
    // A marker, not an entry number: reconfigure() turns it into autostartDisk() for device 8 and
    // above, and into entry 0 for a lower device.
    f.autostartIndex = 9999;
    f.autostartDevice = 8;
    return storeFileByType(f, path) != FileType::Other;
}

// A file of unknown type still clears the stored names, but raises no request, so the running
// machine isn't reset.
void openWithRun(const char* path, int autoRun) {
    if (!path || !active()) return;
    bool raise;
    {
        std::lock_guard<std::mutex> guard(sessionLink.lock);
        raise = storeOpenedFile(sessionLink.files, String(path));
        // Must follow storeOpenedFile(), which sets autoRun to 1.
        sessionLink.files.autoRun = autoRun;
    }
    if (raise) sessionLink.reconfigureRequest.store(1);
}

}  // namespace

int isAutostartType(FileType type) {
    return type == FileType::Prg || type == FileType::P00 || type == FileType::T64 || type == FileType::D64 ||
           type == FileType::Tap || type == FileType::G64;
}

// Leaves fields of other types alone, so the caller clears them first where that matters. A D64
// fills autostartFile and diskFile with device 8 and fastLoad 1; a TAP fills only autostartFile,
// with device 1 and fastLoad 0.
FileType storeFileByType(SessionFiles& f, const String& path) {
    FileType type = getFileType(path);
    if (isAutostartType(type)) {
        f.autostartFile = path;
        f.programBrowseFolder = folderOfPath(path.c_str());
        if (type == FileType::D64 || type == FileType::G64) f.diskFile = path;
        f.autostartDevice = type == FileType::Tap ? 1 : 8;
        f.fastLoad = type == FileType::Tap ? 0 : 1;
    } else if (type == FileType::Crt) {
        f.cartridgeFile = path;
        f.cartridgeBrowseFolder = folderOfPath(path.c_str());
    } else if (type == FileType::State) {
        f.snapshotFile = path;
        f.snapshotBrowseFolder = folderOfPath(path.c_str());
    } else {
        return FileType::Other;
    }
    return type;
}

void EmulatorSession::openFile(const char* path) { openWithRun(path, 1); }

void EmulatorSession::loadProgram(const char* path) { openWithRun(path, 0); }

// A save or load target of one type: `field` := path and its browse folder
// when the type fits, else the field stays cleared and no request is raised.
static void storeTyped(const char* path, FileType type, String SessionFiles::*field, String SessionFiles::*folder,
                       bool clearAllFiles, std::atomic<int>& request) {
    if (!path || !active()) return;
    String name(path);
    {
        std::lock_guard<std::mutex> guard(sessionLink.lock);
        SessionFiles& f = sessionLink.files;
        if (clearAllFiles) f.autostartFile = f.diskFile = f.cartridgeFile = f.snapshotFile = String();
        // Cleared before the type check, so a request still pending from an earlier call finds an
        // empty name and the save does nothing.
        f.*field = String();
        if (getFileType(name) != type) return;
        f.*field = name;
        f.*folder = folderOfPath(path);
    }
    // Raised only after the fields are stored: the main loop takes the flag first and copies the
    // fields afterwards, so it can't miss the new name.
    request.store(1);
}

// Shares the reconfigure request, so the machine is reset before the snapshot loads, and the other
// file names are cleared to keep them out of that pass.
void EmulatorSession::requestSnapshotLoad(const char* path) {
    storeTyped(path, FileType::State, &SessionFiles::snapshotFile, &SessionFiles::snapshotBrowseFolder, true,
               sessionLink.reconfigureRequest);
}

void EmulatorSession::requestSnapshotSave(const char* path) {
    storeTyped(path, FileType::State, &SessionFiles::snapshotFile, &SessionFiles::snapshotBrowseFolder, false,
               sessionLink.snapshotSaveRequest);
}

void EmulatorSession::requestProgramSave(const char* path) {
    storeTyped(path, FileType::Prg, &SessionFiles::autostartFile, &SessionFiles::programBrowseFolder, false,
               sessionLink.programSaveRequest);
}

void EmulatorSession::requestAviStart(const char* path) {
    if (!path || !active()) return;
    {
        std::lock_guard<std::mutex> guard(sessionLink.lock);
        // Taken whatever its type, unlike the snapshot and program names; takeRequests() ignores
        // an empty one.
        sessionLink.files.aviFile = String(path);
    }
    sessionLink.aviStartRequest.store(1);
}

void EmulatorSession::requestWavStart(const char* path) {
    if (!path || !active()) return;
    {
        std::lock_guard<std::mutex> guard(sessionLink.lock);
        sessionLink.files.wavFile = String(path);
    }
    sessionLink.wavStartRequest.store(1);
}

void EmulatorSession::requestAviStop() {
    if (active()) sessionLink.aviStopRequest.store(1);
}

void EmulatorSession::requestWavStop() {
    if (active()) sessionLink.wavStopRequest.store(1);
}

void EmulatorSession::requestMultiPlay(const char* path) {
    if (!path || !active()) return;
    {
        std::lock_guard<std::mutex> guard(sessionLink.lock);
        SessionFiles& f = sessionLink.files;
        // Folder and file are written under one lock, so the main loop can't pair a new folder
        // with an old file.
        splitPath(String(path), f.multiPlayFolder, f.multiPlayFile);
    }
    sessionLink.multiPlayRequest.store(1);
}
