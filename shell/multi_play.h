// Network play as the session sees it.
//
// Stand-in until network play is built: starting a session shows that it is
// not available and returns at once. It is not network play.
#pragma once

class MultiPlay {
public:
    // multi_play.cpp
    MultiPlay();
    ~MultiPlay();
    MultiPlay(const MultiPlay&) = delete;
    MultiPlay& operator=(const MultiPlay&) = delete;

    // Runs a whole network session with the device's folder or the file and
    // returns when it ends.
    void start(int device, const char* folder, const char* fileName, int index);
};
