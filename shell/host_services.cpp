/*
 * Passes the emulation side's requests on through a table of function pointers. The members called
 * here start as functions that do nothing, so no call needs a null test.
 */
#include "shell/host_services.h"

#include "shell/startup_log.h"

namespace {
void noStatusText(const char*) {}
void noLed(int) {}
void noMessageBox(const char*, const char*) {}
int notFullScreen() { return 0; }
CardLibrary noCardLibrary() { return CardLibrary(); }

int ledState = 0;  // the last state put on the LED; emulation thread only
}  // namespace

HostServices hostServices = {noStatusText, noLed, noMessageBox, notFullScreen, nullptr, noCardLibrary};

void setStatusText(const char* text) { hostServices.statusText(text ? text : ""); }

void setDriveLed(int on) {
    // Reduced to 0 or 1 before comparing, so 1 followed by 4 counts as no change.
    on = on ? 1 : 0;
    if (on == ledState) return;
    ledState = on;
    hostServices.scrollLockLed(on);
}

void driveLedOff() { setDriveLed(0); }


int hideFullScreenCursor() { return hostServices.fullScreenActive() ? 1 : 0; }

void showStartupLog() { hostServices.messageBox("Varno", startupLogText().c_str()); }
