// The window's requests: each setter stores its file fields in the hand-over
// block under its lock and then raises one flag, which the main loop takes
// once per frame.
#include <cstring>

#include "shell/path_names.h"
#include "shell/session.h"

SessionLink sessionLink;

SessionFiles SessionLink::copyFiles() {
    std::lock_guard<std::mutex> guard(lock);
    return files;
}

void SessionLink::reset() {
    for (std::atomic<int>* flag :
         {&quitRequest, &repaintRequest, &reconfigureRequest, &snapshotSaveRequest, &programSaveRequest,
          &aviStartRequest, &wavStartRequest, &aviStopRequest, &wavStopRequest, &multiPlayRequest,
          &sessionActive})
        flag->store(0);
    std::lock_guard<std::mutex> guard(lock);
    files = SessionFiles();
}

namespace {

bool active() { return sessionLink.sessionActive.load() != 0; }

// Sets the fields of a file that autostarts, attaches or loads; false for a
// file of no known type (the file fields stay cleared).
bool storeOpenedFile(SessionFiles& f, const String& path) {
    f.autostartFile = f.diskFile = f.cartridgeFile = f.snapshotFile = String();
    f.fastLoad = 1;
    f.autoRun = 1;
    f.autostartIndex = 9999;
    f.autostartDevice = 8;
    FileType type = getFileType(path);
    switch (type) {
    case FileType::Prg:
    case FileType::P00:
    case FileType::T64:
    case FileType::D64:
    case FileType::Tap:
    case FileType::G64:
        f.autostartFile = path;
        f.programBrowseFolder = folderOfPath(path.c_str());
        if (type == FileType::D64 || type == FileType::G64) f.diskFile = path;
        if (type == FileType::Tap) {
            f.autostartDevice = 1;
            f.fastLoad = 0;
        }
        return true;
    case FileType::Crt:
        f.cartridgeFile = path;
        f.cartridgeBrowseFolder = folderOfPath(path.c_str());
        return true;
    case FileType::State:
        f.snapshotFile = path;
        f.snapshotBrowseFolder = folderOfPath(path.c_str());
        return true;
    default:
        return false;
    }
}

void openWithRun(const char* path, int autoRun) {
    if (!path || !active()) return;
    bool raise;
    {
        std::lock_guard<std::mutex> guard(sessionLink.lock);
        raise = storeOpenedFile(sessionLink.files, String(path));
        sessionLink.files.autoRun = autoRun;
    }
    if (raise) sessionLink.reconfigureRequest.store(1);
}

}  // namespace

void EmulatorSession::openFile(const char* path) { openWithRun(path, 1); }

void EmulatorSession::loadProgram(const char* path) { openWithRun(path, 0); }

void EmulatorSession::requestSnapshotLoad(const char* path) {
    if (!path || !active()) return;
    String name(path);
    {
        std::lock_guard<std::mutex> guard(sessionLink.lock);
        SessionFiles& f = sessionLink.files;
        f.autostartFile = f.diskFile = f.cartridgeFile = f.snapshotFile = String();
        if (getFileType(name) != FileType::State) return;
        f.snapshotFile = name;
        f.snapshotBrowseFolder = folderOfPath(path);
    }
    sessionLink.reconfigureRequest.store(1);
}

void EmulatorSession::requestSnapshotSave(const char* path) {
    if (!path || !active()) return;
    String name(path);
    {
        std::lock_guard<std::mutex> guard(sessionLink.lock);
        SessionFiles& f = sessionLink.files;
        f.snapshotFile = String();
        if (getFileType(name) != FileType::State) return;
        f.snapshotFile = name;
        f.snapshotBrowseFolder = folderOfPath(path);
    }
    sessionLink.snapshotSaveRequest.store(1);
}

void EmulatorSession::requestProgramSave(const char* path) {
    if (!path || !active()) return;
    String name(path);
    {
        std::lock_guard<std::mutex> guard(sessionLink.lock);
        SessionFiles& f = sessionLink.files;
        f.autostartFile = String();
        if (getFileType(name) != FileType::Prg) return;
        f.autostartFile = name;
        f.programBrowseFolder = folderOfPath(path);
    }
    sessionLink.programSaveRequest.store(1);
}

void EmulatorSession::requestAviStart(const char* path) {
    if (!path || !active()) return;
    {
        std::lock_guard<std::mutex> guard(sessionLink.lock);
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
        splitPath(String(path), f.multiPlayFolder, f.multiPlayFile);
    }
    sessionLink.multiPlayRequest.store(1);
}
