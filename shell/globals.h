// The program's long-lived objects, one global pointer each. The session's
// run creates them in this order and deletes them in reverse; every pointer is
// NULL before its object exists and after it is gone. Only the emulation
// thread uses them (the window talks to the session through the hand-over
// block of shell/session_link.h instead).
#pragma once

class Configuration;
class C64;
class KeyTranslator;
class Display;
class SoundOutput;
class InputHandler;
class ImageHandler;
class MenuHandler;
class McMonitor;
class MultiPlay;
class EmulatorSession;

// globals.cpp
extern Configuration* gConfiguration;
extern C64* gC64;
extern KeyTranslator* gKeyTranslator;
extern Display* gDisplay;
extern SoundOutput* gSoundOutput;
extern InputHandler* gInputHandler;
extern ImageHandler* gImageHandler;
extern MenuHandler* gMenuHandler;
extern McMonitor* gMcMonitor;
extern MultiPlay* gMultiPlay;
extern EmulatorSession* gSession;
