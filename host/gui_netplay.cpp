// The network play dialog: host a game or join one (address, port, and for
// the host the number of players and the game from the list). It runs on
// the GUI thread; the emulation thread, which asks for it, waits for the
// answer.
#include <gtk/gtk.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/gui_internal.h"
#include "host/netplay/lockstep_link.h"
#include "shell/host_services.h"

namespace {

// One question from the emulation thread to the GUI thread. It lives on the asker's stack, which
// stays valid because the asker waits until done is set. The lock guards accepted and done; games
// and choice are used by the GUI thread without it, while the asker is waiting.
struct PendingChoice {
    const String* games = nullptr;
    int count = 0;
    NetPlayChoice* choice = nullptr;
    int accepted = 0;
    std::mutex lock;
    std::condition_variable answered;
    bool done = false;
};

// The widgets that the "toggled" handler and the final read-out need. It is a local of
// runNetPlayDialog, so the dialog must be destroyed before that function returns.
struct DialogParts {
    GtkWidget *hostButton, *address, *port, *players, *game;
};

// The number of players and the game are the host's to choose, so both fields are greyed out when
// joining. Address and port stay usable in either role.
void followRole(GtkToggleButton* hostButton, gpointer data) {
    auto* parts = static_cast<DialogParts*>(data);
    const gboolean hosting = gtk_toggle_button_get_active(hostButton);
    gtk_widget_set_sensitive(parts->players, hosting);
    gtk_widget_set_sensitive(parts->game, hosting);
}

GtkWidget* labelFor(const char* text, GtkWidget* target) {
    GtkWidget* label = gtk_label_new_with_mnemonic(text);
    gtk_label_set_mnemonic_widget(GTK_LABEL(label), target);
    gtk_widget_set_halign(label, GTK_ALIGN_START);
    return label;
}

// choice supplies the starting values and receives the answers, but is written only when Start is
// chosen; a cancel leaves it untouched. Returns 1 for Start, otherwise 0.
int runNetPlayDialog(const String* games, int count, NetPlayChoice& choice) {
    GtkWidget* dialog = gtk_dialog_new_with_buttons("Start MultiPlay Session", GTK_WINDOW(gui.frame), GTK_DIALOG_MODAL,
                                                    "_Cancel", GTK_RESPONSE_CANCEL, "_Start", GTK_RESPONSE_ACCEPT,
                                                    nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
    gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), grid, TRUE, TRUE, 0);

    DialogParts parts;
    parts.hostButton = gtk_radio_button_new_with_mnemonic(nullptr, "_Host a game");
    GtkWidget* joinButton =
        gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(parts.hostButton), "_Join a game");
    parts.address = gtk_entry_new();
    // With no earlier address the field offers this machine itself. The user may still clear it,
    // and the empty text is then handed back as it is.
    gtk_entry_set_text(GTK_ENTRY(parts.address), choice.address.length() ? choice.address.c_str() : "127.0.0.1");
    gtk_entry_set_activates_default(GTK_ENTRY(parts.address), TRUE);
    gtk_widget_set_tooltip_text(parts.address, "Joining: the host's address. Hosting: the address to listen on "
                                               "(empty: every interface of this machine)");
    parts.port = gtk_spin_button_new_with_range(1, 65535, 1);
    // The spin buttons hold their values within their ranges: a stored port of 0 shows as 1, and 9
    // players would show as 7.
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(parts.port), choice.port);
    gtk_entry_set_activates_default(GTK_ENTRY(parts.port), TRUE);
    parts.players = gtk_spin_button_new_with_range(2, 7, 1);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(parts.players), choice.players);
    gtk_entry_set_activates_default(GTK_ENTRY(parts.players), TRUE);
    parts.game = gtk_combo_box_text_new();
    // The first game is selected unless the list holds the previous one. If that name occurs more
    // than once, the last occurrence wins.
    int active = 0;
    for (int i = 0; i < count; i++) {
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(parts.game), games[i].c_str());
        if (games[i] == choice.game) active = i;
    }
    gtk_combo_box_set_active(GTK_COMBO_BOX(parts.game), active);

    gtk_grid_attach(GTK_GRID(grid), parts.hostButton, 0, 0, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), joinButton, 1, 0, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), labelFor("_Address:", parts.address), 0, 1, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), parts.address, 1, 1, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), labelFor("_Port:", parts.port), 0, 2, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), parts.port, 1, 2, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), labelFor("Pla_yers:", parts.players), 0, 3, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), parts.players, 1, 3, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), labelFor("_Game:", parts.game), 0, 4, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), parts.game, 1, 4, 1, 1);
    g_signal_connect(parts.hostButton, "toggled", G_CALLBACK(followRole), &parts);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(choice.hosting ? parts.hostButton : joinButton), TRUE);
    // The host button, first of its group, is already active when made, so choosing it above emits
    // no "toggled". The direct call sets the fields for that case too.
    followRole(GTK_TOGGLE_BUTTON(parts.hostButton), &parts);
    gtk_widget_show_all(dialog);
    gtk_widget_grab_focus(parts.address);

    const int accepted = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT;
    if (accepted) {
        // Digits typed into a spin button may not have become its value yet when Return starts the
        // session. Updating first makes the values read below match the text on screen.
        gtk_spin_button_update(GTK_SPIN_BUTTON(parts.port));
        gtk_spin_button_update(GTK_SPIN_BUTTON(parts.players));
        choice.hosting = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(parts.hostButton)) ? 1 : 0;
        choice.address = String(gtk_entry_get_text(GTK_ENTRY(parts.address)));
        choice.port = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(parts.port));
        choice.players = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(parts.players));
        const int game = gtk_combo_box_get_active(GTK_COMBO_BOX(parts.game));
        // With an empty list there is no active row and the index is -1; choice.game then keeps
        // its old value.
        if (game >= 0 && game < count) choice.game = games[game];
    }
    gtk_widget_destroy(dialog);
    return accepted;
}

// Runs on the GUI thread as an idle callback. The dialog has written choice before the lock is
// taken, so the asker sees the answers once it finds done set.
gboolean showChoice(gpointer data) {
    auto* pending = static_cast<PendingChoice*>(data);
    const int accepted = runNetPlayDialog(pending->games, pending->count, *pending->choice);
    std::lock_guard<std::mutex> guard(pending->lock);
    pending->accepted = accepted;
    pending->done = true;
    // Notified while the lock is held: the asker cannot leave its wait and destroy the condition
    // variable while this call is still using it.
    pending->answered.notify_one();
    return G_SOURCE_REMOVE;
}

// Must not be called on the GUI thread, because the wait would block the very loop that has to run
// showChoice.
int askNetPlay(const String* games, int count, NetPlayChoice& choice) {
    PendingChoice pending;
    pending.games = games;
    pending.count = count;
    pending.choice = &choice;
    g_idle_add(showChoice, &pending);
    std::unique_lock<std::mutex> guard(pending.lock);
    // Testing done covers both a spurious wake-up and an answer that arrives before the wait
    // begins.
    pending.answered.wait(guard, [&] { return pending.done; });
    return pending.accepted;
}

gboolean presentFrame(gpointer) {
    // The services are installed before the window is created, so the frame may still be null.
    if (gui.frame) gtk_window_present(GTK_WINDOW(gui.frame));
    return G_SOURCE_REMOVE;
}

}  // namespace

// runProgram calls this before it starts the emulation thread, so that thread finds the pointers
// already set.
void installNetPlay() {
    hostServices.netPlayDialog = askNetPlay;
    // Each call makes a new link and nothing here keeps it, so releasing it falls to the caller.
    hostServices.newPlayExchange = []() -> PlayExchange* { return new LockstepLink; };
    // GTK may be used only on the GUI thread, so the request is posted; the caller does not wait
    // for the window to come up.
    hostServices.raiseWindow = [] { g_idle_add(presentFrame, nullptr); };
}
