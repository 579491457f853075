// The program's window on the GUI thread: the frame titled "Varno V3.2" with
// the menu bar built from the command table, the view, the status bar with
// its text pane and the "CAP" "NUM" "SCRL" panes, the file dialogs, the About
// box and the quit hand-over. The emulation thread reaches it only through
// the host services (posted status text, marshalled message boxes, the LED).
#pragma once

// gui_app.cpp
// Runs the whole program: the window, the emulation thread, and the end of
// both. Returns the process exit code.
int runProgram(int argc, char** argv);

