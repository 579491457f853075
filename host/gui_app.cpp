// The program: GTK on the main thread, the emulation thread beside it, and
// the services the emulation thread asks of the window (status text, message
// boxes, the Scroll Lock LED).
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "foundation/frame_timer.h"
#include "host/gui.h"
#include "host/sound.h"
#include "host/gui_internal.h"
#include "host/input.h"
#include "shell/globals.h"
#include "shell/host_services.h"
#include "foundation/path_names.h"
#include "shell/session.h"
#include "shell/session_link.h"
#include "shell/startup_log.h"

namespace {

std::thread::id guiThread;

// Status text is posted: the emulation thread never waits for the window.
gboolean showStatusText(gpointer data) {
    setStatusPaneText(static_cast<char*>(data));
    g_free(data);
    return G_SOURCE_REMOVE;
}
void postStatusText(const char* text) { g_idle_add(showStatusText, g_strdup(text)); }

void postLed(int on) { g_idle_add(showScrollLockLed, GINT_TO_POINTER(on)); }

// A message box from the emulation thread is run on the GUI thread; the
// emulation thread waits until it is closed.
struct PendingBox {
    PendingBox(const char* boxTitle, const char* boxText) : title(boxTitle), text(boxText) {}
    const char* title;
    const char* text;
    std::mutex lock;
    std::condition_variable closed;
    bool done = false;
};
gboolean showBox(gpointer data) {
    auto* box = static_cast<PendingBox*>(data);
    runMessageBox(box->title, box->text);
    std::lock_guard<std::mutex> guard(box->lock);
    box->done = true;
    box->closed.notify_one();
    return G_SOURCE_REMOVE;
}
void messageBox(const char* title, const char* text) {
    if (std::this_thread::get_id() == guiThread) {
        runMessageBox(title, text);
        return;
    }
    PendingBox box(title, text);
    g_idle_add(showBox, &box);
    std::unique_lock<std::mutex> guard(box.lock);
    box.closed.wait(guard, [&] { return box.done; });
}

gboolean emulationEnded(gpointer) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

// The emulation thread asks for a higher priority; without the privilege it
// carries on at the normal one.
void raisePriority() {
    pid_t thread = pid_t(syscall(SYS_gettid));
    setpriority(PRIO_PROCESS, id_t(thread), -10);
}

void emulationThreadMain(String folder, int argc, char** argv) {
    raisePriority();
    auto* session = new EmulatorSession;
    gSession = session;
    session->setCommandLine(folder, argc, argv);
    // As the program always has: a second's grace for the window to settle;
    // a quit request cuts it short.
    for (int i = 0; i < 100 && !sessionLink.quitRequest.load(); i++)
        sleepMilliseconds(10);
    session->run();
    gSession = nullptr;
    delete session;
    g_idle_add(emulationEnded, nullptr);
}

// Ctrl+C, kill and a closed terminal end the program as File > Exit does;
// a second one while the shut-down waits (a question in the picture, a
// stalled device) ends it at once.
gboolean quitOnSignal(gpointer signalNumber) {
    static int signalsSeen = 0;
    if (++signalsSeen > 1) _exit(128 + GPOINTER_TO_INT(signalNumber));
    requestQuit();
    return G_SOURCE_CONTINUE;
}

void catchQuitSignals() {
    // SDL would install its own handlers, whose quit event nobody reads.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        g_unix_signal_add(signalNumber, quitOnSignal, GINT_TO_POINTER(signalNumber));
}

}  // namespace

void requestQuit() { sessionLink.quitRequest.store(1); }

int runProgram(int argc, char** argv) {
    if (asksForHelp(argc, argv)) {
        std::fputs("Usage: ", stdout);
        std::fputs(kCommandLineSyntax, stdout);
        return 0;
    }
    gtk_init(&argc, &argv);
    catchQuitSignals();
    guiThread = std::this_thread::get_id();
    hostServices.statusText = postStatusText;
    hostServices.scrollLockLed = postLed;
    hostServices.messageBox = messageBox;
    installNetPlay();
    startHostSound();
    // The log also goes to the console, where a user or a script can read it.
    echoStartupLog([](const char* text) {
        std::fputs(text, stdout);
        std::fflush(stdout);
    });
    createMainWindow();
    startHostInput();

    String folder = programFolderOfProcess();
    if (!folder.length()) folder = folderOfPath(argv[0]);
    std::thread emulation(emulationThreadMain, folder, argc, argv);
    // The window keeps running (and passing keys: the shut-down may ask
    // questions in the picture) until the emulation thread has finished.
    gtk_main();
    emulation.join();
    stopHostInput();
    return 0;
}
