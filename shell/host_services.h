// What the emulation side asks of the window, and the window's calls into the
// input side: status text, the drive LED on Scroll Lock, OK message boxes and
// the full-screen cursor (the application-active flag is the video output's,
// video/video_output.h). The window layer (host/)
// fills in HostServices at start-up; until then, and in tests, every call does
// nothing (a message box returns at once).
#pragma once
#include "sound/audio_host.h"

struct NetPlayChoice;
class PlayExchange;
class String;

struct HostServices {
    // Shows text in the status bar's text pane. Posted: never waits for the
    // window thread.
    void (*statusText)(const char* text);
    // Lights or darkens the Scroll Lock LED (or the status bar's "SCRL" pane
    // where the X server does not allow the LED).
    void (*scrollLockLed)(int on);
    // An OK message box on the frame titled `title`; returns when it is
    // closed (the emulation thread waits for it).
    void (*messageBox)(const char* title, const char* text);
    // The active display mode is full screen (the cursor is hidden over it).
    int (*fullScreenActive)();
    // The host's audio output (none: the sound output lists only "None").
    AudioHost* audio;
    // Loads the HardSID card library (an empty one when it is not there).
    CardLibrary (*loadCardLibrary)();
    // Network play: asks whether to host or join, where, and (hosting) how
    // many players and which of the `count` games; `choice` holds the last
    // answers on entry. 1 when the user starts, 0 when they close the
    // dialog. The emulation thread waits for the answer.
    int (*netPlayDialog)(const String* games, int count, NetPlayChoice& choice) = nullptr;
    // A new network link for one game (the caller deletes it); none: network
    // play is not available.
    PlayExchange* (*newPlayExchange)() = nullptr;
    // Brings the frame window to the front.
    void (*raiseWindow)() = nullptr;
};

// host_services.cpp
// The services in use; the window layer replaces the members it provides.
extern HostServices hostServices;

// Shows text in the first pane of the status bar.
void setStatusText(const char* text);
// Mirrors a drive LED on Scroll Lock: the LED follows changes of `on`,
// starting from off.
void setDriveLed(int on);
void driveLedOff();
// 1 (and the cursor hidden) while the active display mode is full screen.
int hideFullScreenCursor();
// The whole start-up log in an OK box titled "Varno".
void showStartupLog();
