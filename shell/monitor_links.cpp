// The monitor's outside world in the program: the key translator, the host
// frame clock, the window's quit and repaint requests and the image handler's
// printer files.
#include "foundation/frame_timer.h"
#include "media/image_handler.h"
#include "monitor/mc_monitor.h"
#include "shell/globals.h"
#include "shell/key_translator.h"
#include "shell/session_link.h"
#include "shell/session_parts.h"
#include "video/video_output.h"

namespace {

class ProgramMonitorLinks : public MonitorLinks {
public:
    int nextKeyEvent(int* character) override {
        *character = 0;
        if (!gKeyTranslator) return -1;
        KeyEvent event;
        gKeyTranslator->nextKeyEvent(&event);
        *character = event.character < 0 ? 0 : event.character;
        return event.code;
    }
    int altHeld() override { return gKeyTranslator ? gKeyTranslator->alt : 0; }
    int shiftHeld() override { return gKeyTranslator ? gKeyTranslator->shift : 0; }
    unsigned tick() override { return gKeyTranslator ? gKeyTranslator->tick() : FrameTimer::tick20ms(); }
    void waitNextFrame() override { FrameTimer::waitNextFrame(FrameTimer::frameTick()); }
    int quitRequested() override { return sessionLink.quitRequest.load(); }
    int takeRepaintRequest() override { return sessionLink.repaintRequest.exchange(0); }
    void presentScreen() override { ::presentScreen(); }
    // The image handler confines a printer name restored from a snapshot to
    // a plain name in the current folder; names typed by the user stand.
    String printerFileName(int device) override {
        if (!gImageHandler || device < 4 || device > 7) return String();
        return gImageHandler->lastD64Name[device];
    }
};

}  // namespace

McMonitor* createMcMonitor() {
    static ProgramMonitorLinks links;
    uint8_t* font = loadFont();
    McMonitor* monitor = new McMonitor(*gC64, links, font);
    delete[] font;
    return monitor;
}
