// File dialogs with the command's filter list, the About box and the OK
// message boxes.
#include <gtk/gtk.h>

#include <cstring>

#include "host/gui_internal.h"
#include "shell/session_link.h"
#include "shell/startup_log.h"

namespace {

// GTK calls this for each entry the chooser lists. data is one FileFilter of the command, and
// filterMatches decides on the bare file name. A name with a path is cut after its last slash, so
// "/games/a.d64" is tested as "a.d64".
gboolean filterAccepts(const GtkFileFilterInfo* info, gpointer data) {
    const FileFilter* filter = static_cast<const FileFilter*>(data);
    // Either field can be null, so the full name stands in for a missing display name. An entry
    // with neither is left out of the list.
    const char* name = info->display_name ? info->display_name : info->filename;
    if (!name) return FALSE;
    const char* slash = std::strrchr(name, '/');
    return filterMatches(*filter, slash ? slash + 1 : name) ? TRUE : FALSE;
}

// The state dialogs take the titles of the menu's State page; the others
// the text of their menu item.
const char* dialogTitle(const MenuCommand& command) {
    if (command.request == FileRequest::StateLoad) return "Load State";
    if (command.request == FileRequest::StateSave) return "Save State";
    return command.text;
}

// The state dialogs open in the state folder, recordings where the chooser
// likes, everything else in the program and disk folder.
String startFolder(FileRequest request) {
    switch (request) {
    case FileRequest::StateLoad:
    case FileRequest::StateSave: return sessionLink.copyDialogFolders().state;
    case FileRequest::AviStart:
    // An empty folder means no preference: runFileDialog then leaves the chooser's own starting
    // folder alone.
    case FileRequest::WavStart: return String();
    default: return sessionLink.copyDialogFolders().program;
    }
}

}  // namespace

// Blocks in a nested GTK main loop until the dialog closes, so idle callbacks such as status text
// and the LED still run meanwhile. Returns null when nothing was chosen, which runMenuCommand
// takes as a cancel.
char* runFileDialog(const MenuCommand& command) {
    bool save = command.action == CommandAction::SaveFile;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        dialogTitle(command), GTK_WINDOW(gui.frame), save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
        "_Cancel", GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    // Return in the name field takes the file, as the button does.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    String folder = startFolder(command.request);
    // The folder may be empty or no longer exist; in both cases the chooser starts where it would
    // by itself.
    if (folder.length() && g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR))
        gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    for (int i = 0; i < command.filterCount; i++) {
        const FileFilter& f = command.filters[i];
        GtkFileFilter* filter = gtk_file_filter_new();
        gchar* name = g_strdup_printf("%s (%s)", f.description, f.patterns);
        gtk_file_filter_set_name(filter, name);
        g_free(name);
        // GTK fills in just the fields of the filter info that are asked for here, and
        // filterAccepts reads these two. The filter keeps the address of f and has no destroy
        // function, so the command's filter array must outlive the dialog.
        gtk_file_filter_add_custom(filter, GtkFileFilterFlags(GTK_FILE_FILTER_FILENAME | GTK_FILE_FILTER_DISPLAY_NAME),
                                   filterAccepts, const_cast<FileFilter*>(&f), nullptr);
        gtk_file_chooser_add_filter(chooser, filter);
    }
    char* result = nullptr;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        // The chooser can accept something that has no local path; chosen is then null and the
        // result is the same as for a cancel.
        if (char* chosen = gtk_file_chooser_get_filename(chooser)) {
            // Both branches make a new GLib copy, so the caller can use g_free whichever one ran.
            // In the save branch the copy is taken before the temporary String goes away.
            result = save ? g_strdup(withDefaultExtension(chosen, command.defaultExtension).c_str()) : g_strdup(chosen);
            g_free(chosen);
        }
    }
    gtk_widget_destroy(dialog);
    return result;
}

// Shows the startup log as it stands when the box opens; lines logged later do not appear until it
// is opened again.
void runAboutBox() {
    GtkWidget* dialog = gtk_dialog_new_with_buttons(kAboutTitle, GTK_WINDOW(gui.frame), GTK_DIALOG_MODAL, "OK",
                                                    GTK_RESPONSE_OK, nullptr);
    gtk_window_set_default_size(GTK_WINDOW(dialog), 520, 320);
    GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    GtkWidget* title = gtk_label_new(kFrameTitle);
    gtk_box_pack_start(GTK_BOX(area), title, FALSE, FALSE, 6);
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    GtkWidget* text = gtk_text_view_new();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(text), FALSE);
    gtk_text_view_set_monospace(GTK_TEXT_VIEW(text), TRUE);
    String log = startupLogText();
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text)), log.c_str(), -1);
    gtk_container_add(GTK_CONTAINER(scroller), text);
    // The scroller takes all the spare height, while the title above keeps its natural one.
    gtk_box_pack_start(GTK_BOX(area), scroller, TRUE, TRUE, 0);
    // gtk_dialog_run shows the dialog itself but not the widgets added to it, so they have to be
    // shown first.
    gtk_widget_show_all(dialog);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    // Puts the focus on OK rather than in the log text, so Return closes the box.
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK));
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

// Must run on the GUI thread; the emulation thread gets here through showBox. The text goes
// through "%s" so that a percent sign in it is printed and not read as a format. A null text gives
// an empty box, a null title the program's name.
void runMessageBox(const char* title, const char* text) {
    GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(gui.frame), GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                               GTK_BUTTONS_OK, "%s", text ? text : "");
    gtk_window_set_title(GTK_WINDOW(dialog), title ? title : "Varno");
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}
