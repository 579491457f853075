// The menu bar, built from the command table, and what each command does.
#include <gtk/gtk.h>

#include <map>
#include <string>

#include "host/gui_internal.h"
#include "shell/key_event_queue.h"
#include "shell/session.h"

namespace {

// Text on the left, the key label on the right. Plain labels: no mnemonic
// is parsed and no accelerator installed.
GtkWidget* commandItem(const MenuCommand& command) {
    GtkWidget* item;
    if (command.action == CommandAction::StatusBar) {
        // The tick starts on because the status bar starts visible. GTK flips the tick at each
        // activation and runMenuCommand flips the bar, so the two stay in step only if they start
        // alike. Setting the tick here runs no command, since buildMenuBar connects the signal
        // after this function returns.
        item = gtk_check_menu_item_new();
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
    } else {
        item = gtk_menu_item_new();
    }
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 24);
    GtkWidget* text = gtk_label_new(command.text);
    gtk_label_set_xalign(GTK_LABEL(text), 0);
    gtk_box_pack_start(GTK_BOX(row), text, TRUE, TRUE, 0);
    // A command without a key has an empty label, not a null one, and gets no second column.
    if (command.keyLabel[0]) {
        GtkWidget* key = gtk_label_new(command.keyLabel);
        gtk_style_context_add_class(gtk_widget_get_style_context(key), "accelerator");
        gtk_box_pack_end(GTK_BOX(row), key, FALSE, FALSE, 0);
    }
    gtk_container_add(GTK_CONTAINER(item), row);
    gtk_widget_set_name(item, command.text);
    return item;
}

// The submenu of a path, made (with its parents) the first time it is named.
GtkWidget* submenu(std::map<std::string, GtkWidget*>& menus, const std::string& path) {
    auto found = menus.find(path);
    if (found != menus.end()) return found->second;
    size_t cut = path.rfind('/');
    GtkWidget* parent = submenu(menus, path.substr(0, cut));
    GtkWidget* item = gtk_menu_item_new_with_label(path.substr(cut + 1).c_str());
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(parent), item);
    // Recorded under the full path, so equal names under different parents stay separate menus.
    menus[path] = menu;
    return menu;
}

void activated(GtkMenuItem*, gpointer data) { runMenuCommand(*static_cast<const MenuCommand*>(data)); }

}  // namespace

GtkWidget* buildMenuBar() {
    GtkWidget* bar = gtk_menu_bar_new();
    // Each path ("File/Load C64 Files/Disk Drive") gets its submenu once, in
    // the order the table first names it.
    std::map<std::string, GtkWidget*> menus;
    // The titles come first: they fix the order of the bar and give submenu the roots at which its
    // recursion stops.
    for (int i = 0; i < menuBarTitleCount; i++) {
        GtkWidget* item = gtk_menu_item_new_with_label(menuBarTitles[i]);
        GtkWidget* menu = gtk_menu_new();
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), item);
        menus[menuBarTitles[i]] = menu;
    }
    for (int i = 0; i < menuCommandCount; i++) {
        const MenuCommand& command = menuCommands[i];
        std::string path = command.path;
        GtkWidget* menu = submenu(menus, path);
        GtkWidget* item = commandItem(command);
        // The handler receives the address of the table entry itself, so command has to stay a
        // reference; the address of a local copy would dangle once the loop moved on.
        g_signal_connect(item, "activate", G_CALLBACK(activated), const_cast<MenuCommand*>(&command));
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    return bar;
}

// Runs on the GUI thread, from the menu's "activate" signal. Each case leaves through the end of
// the function, so the focus step there also follows a cancelled dialog.
void runMenuCommand(const MenuCommand& command) {
    switch (command.action) {
    case CommandAction::Hotkey: {
        // hotkeySequence writes the codes and returns how many there are; its longest sequence has
        // to fit in these six places.
        uint16_t codes[6];
        int count = hotkeySequence(command.key, command.withAlt, command.withShift, codes);
        injectKeys(codes, count);
        break;
    }
    case CommandAction::OpenFile:
    case CommandAction::SaveFile: {
        char* path = runFileDialog(command);
        if (!path) break;
        switch (command.request) {
        case FileRequest::LoadAndRun: EmulatorSession::openFile(path); break;
        case FileRequest::LoadProgram: EmulatorSession::loadProgram(path); break;
        case FileRequest::SaveProgram: EmulatorSession::requestProgramSave(path); break;
        case FileRequest::MultiPlay: EmulatorSession::requestMultiPlay(path); break;
        case FileRequest::StateLoad: EmulatorSession::requestSnapshotLoad(path); break;
        case FileRequest::StateSave: EmulatorSession::requestSnapshotSave(path); break;
        case FileRequest::AviStart: EmulatorSession::requestAviStart(path); break;
        case FileRequest::WavStart: EmulatorSession::requestWavStart(path); break;
        default: break;
        }
        // The path is freed as soon as the request call returns, and also when the request matches
        // no case.
        g_free(path);
        break;
    }
    case CommandAction::StopRecording:
        // One action serves both kinds of recording; the request field tells which one to stop.
        if (command.request == FileRequest::AviStop) EmulatorSession::requestAviStop();
        if (command.request == FileRequest::WavStop) EmulatorSession::requestWavStop();
        break;
    case CommandAction::About: runAboutBox(); break;
    // Sets a flag and returns at once. The window goes on working until the emulation thread has
    // ended.
    case CommandAction::Exit: requestQuit(); break;
    case CommandAction::StatusBar:
        gtk_widget_set_visible(gui.statusBar, !gtk_widget_get_visible(gui.statusBar));
        break;
    }
    // Menus and dialogs take the focus, and the key handlers are connected to the view, so without
    // this the emulator would get no keys after a command.
    if (gui.view) gtk_widget_grab_focus(gui.view);
}
