// What the GUI files share among themselves (GUI thread only).
#pragma once
#include <gtk/gtk.h>

#include "res/menu_commands.h"

struct GuiWindow {
    GtkWidget* frame = nullptr;
    GtkWidget* menuBar = nullptr;
    GtkWidget* view = nullptr;
    GtkWidget* statusBar = nullptr;   // the frame's status row (a box)
    GtkWidget* statusText = nullptr;  // the text pane
    GtkWidget* capsPane = nullptr;
    GtkWidget* numPane = nullptr;
    GtkWidget* scrollPane = nullptr;
    int scrollLedOnPane = 0;  // the drive LED shown on the "SCRL" pane
    int lastViewWidth = 0, lastViewHeight = 0;
};
extern GuiWindow gui;

// gui_window.cpp
void createMainWindow();
void setStatusPaneText(const char* text);
void updateLockPanes();

// gui_menu.cpp
GtkWidget* buildMenuBar();
void runMenuCommand(const MenuCommand& command);

// gui_dialogs.cpp
// The chosen path of an open or save dialog for the command, or "" when it
// was cancelled; save dialogs append the default extension to a name that has
// none.
char* runFileDialog(const MenuCommand& command);  // g_free the result
void runAboutBox();
void runMessageBox(const char* title, const char* text);

// gui_netplay.cpp
// Fills in the network play services: the dialog, the link, the window's raise.
void installNetPlay();

// gui_led.cpp
// Shows the LED state (GINT_TO_POINTER) on Scroll Lock or the "SCRL" pane.
gboolean showScrollLockLed(gpointer data);

// gui_app.cpp
// Sets the quit request; the window stays until the emulation thread ends.
void requestQuit();
