// The start-up log: one process-wide text that only grows. The banner, the
// chosen display mode and sound device, the command-line syntax and the state
// reader's "Tag Out Of Bound:" lines go into it; the About box and the syntax
// message show it. Appended on the emulation thread, read on the GUI thread:
// both go through a lock inside.
#pragma once

#include "foundation/log_sink.h"
#include "foundation/string.h"

// startup_log.cpp
// Appends text; NULL appends nothing.
void appendStartupLog(const char* text);
// Every later append is also handed to echo (the program prints the log on
// its standard output); NULL ends the echo.
void echoStartupLog(void (*echo)(const char* text));
// A copy of the whole log.
String startupLogText();
// The log as a sink for the parts below the shell (state reader, display,
// sound output).
LogSink startupLogSink();
