// The display server's screen modes (XRandR where the server has it).
#pragma once
#include <vector>

struct ServerMode {
    int width, height, refreshRate;
};

// present_modes.cpp (GUI thread): every mode the server lists, in its order;
// nothing when the server has no mode list.
void readServerModes(std::vector<ServerMode>& modes);
