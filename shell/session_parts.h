// The session's calls into the objects whose own work comes with other parts
// of the program (sound output, input handler, image handler, AVI writer):
// one place that connects them, each call doing nothing while its object is
// not there.
#pragma once
#include <cstdint>

#include "foundation/string.h"
#include "shell/session_link.h"

class Configuration;
class StateWriter;
class StateReader;

// session_parts.cpp
void createSoundOutput(Configuration& config);
void createInputHandler(Configuration& config);
void createImageHandler();
void deleteImageHandler();
void deleteInputHandler();
void deleteSoundOutput();
// The text screens' questions read their keys and ticks from the key
// translator of the moment (gKeyTranslator), the host clock without one.
void connectTextScreenKeys();
// input_handler_links.cpp: the character set of the program or ROM folder
// (new[] 4,096 bytes; zeros when there is none).
uint8_t* loadFont();
// monitor_links.cpp: the monitor on the session's machine, keys and image handler.
class McMonitor;
McMonitor* createMcMonitor();

// Input handler: the frame's input step and its pause flag.
void processInput();
int inputPaused();

// Sound output.
void pauseSound();
void pumpSound();
int startWav(const String& path);  // 1 when the recording runs afterwards
void stopWav();
int wavRecording();
// 1 once after a recording ended on a failed write.
int wavFailedNow();
// HARDSIDMODE 2: the card plays the due writes; milliseconds to the next.
int replayHardSidWrites();

// AVI recording.
int startAvi(const String& path);  // 1 when the recording runs afterwards
void stopAvi();
int aviRecording();

// Image handler and cartridge.
void attachStartupCartridge(const String& path);
void attachCartridge(const String& path);
void cartridgePowerOn();
void loadReuFile();
void saveReuAndCartridge();
void resetTraps();
void attachDiskImage(const String& path, int device);
void autostartDisk(const SessionFiles& files);
void autostartProgram(const SessionFiles& files);
void advanceMediaFrame();
void saveImageHandlerState(StateWriter& writer);
void loadImageHandlerState(StateReader& reader);
// A whole snapshot: the machine's section, then the image handler's and the
// menu's. 1 when the whole file was written (a failed save keeps the old file).
int saveSnapshotFile(const String& path);
// 1 when the machine's section loaded, the later sections after it; 0 with
// the machine untouched and the reason in the status bar and the log.
int loadSnapshotFile(const String& path);
