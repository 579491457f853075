/*
 * Defines the storage behind the global pointers, null from static initialization on, so early
 * code can test whether an object exists.
 */
#include "shell/globals.h"

Configuration* gConfiguration = nullptr;
C64* gC64 = nullptr;
KeyTranslator* gKeyTranslator = nullptr;
Display* gDisplay = nullptr;
SoundOutput* gSoundOutput = nullptr;
InputHandler* gInputHandler = nullptr;
ImageHandler* gImageHandler = nullptr;
MenuHandler* gMenuHandler = nullptr;
McMonitor* gMcMonitor = nullptr;
MultiPlay* gMultiPlay = nullptr;
EmulatorSession* gSession = nullptr;
