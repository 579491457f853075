// The machine-code monitor as the session and the hotkeys see it.
//
// Stand-in until the monitor itself is built: entering it returns at once,
// with the machine unchanged. It is not the monitor.
#pragma once

class McMonitor {
public:
    // mc_monitor.cpp
    McMonitor();
    ~McMonitor();
    McMonitor(const McMonitor&) = delete;
    McMonitor& operator=(const McMonitor&) = delete;

    // how 0: from Alt+M; 1: after a CPU jam or a breakpoint hit ("*BREAK").
    void enter(int how);

    int entries = 0;  // times entered (the stand-in's only trace)
};
