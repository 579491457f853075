// The menu driven by a script of key events, one pass per fake frame tick,
// on the real machine and image handler; the screen read back as text rows
// and colours. What the menu asks of the session is recorded.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/state_file.h"
#include "menu/menu_handler.h"
#include "tests/media/media_rig.h"

namespace menu_test {

namespace K = MenuKey;

// One scripted step: after `idle` passes without a key, the event (with the
// modifiers it holds), or a look at the screen (code 0 with a probe).
struct Step {
    int code = -1, character = 0;
    int alt = 0, ctrl = 0, shift = 0;
    int idle = 0;
    int release = 1;  // a release follows in the next pass (a held key: 0)
    std::function<void()> probe;
};

inline Step key(int code, int character = 0) {
    Step s;
    s.code = code;
    s.character = character;
    return s;
}
inline Step hold(int code) {
    Step s = key(code);
    s.release = 0;
    return s;
}
inline Step typed(char c) { return key(0x1E, c); }  // any code; the character counts
inline Step alt(int code, int character = 0) { Step s = key(code, character); s.alt = 1; return s; }
inline Step ctrl(char c) { Step s = key(0x1E, c); s.ctrl = 1; return s; }
inline Step shiftEsc() { Step s = key(K::Esc); s.shift = 1; return s; }
inline Step wait(int passes) { Step s; s.idle = passes; s.code = -2; return s; }
inline Step look(std::function<void()> probe) { Step s; s.code = -2; s.probe = std::move(probe); return s; }

class ScriptLinks : public MenuLinks {
public:
    explicit ScriptLinks(media_test::Rig& rig) : rig(rig) {
        settings[int(MenuSetting::DiskSaveMode)] = 1;
        settings[int(MenuSetting::DriveCount)] = 1;
        settings[int(MenuSetting::RomSetIndex)] = -1;
    }
    C64& machine() override { return *rig.machine; }
    ImageHandler& images() override { return rig.images; }

    void script(std::vector<Step> steps) { pending.assign(steps.begin(), steps.end()); }
    int scriptDone() const { return pending.empty(); }

    void nextKeyEvent(int& code, int& character) override {
        code = character = -1;
        while (!pending.empty()) {
            Step& s = pending.front();
            if (s.idle > 0) {
                s.idle--;
                return;
            }
            if (s.code == -2) {
                auto probe = s.probe;
                pending.pop_front();
                if (probe) probe();
                continue;
            }
            alt = s.alt, ctrl = s.ctrl, shift = s.shift;
            code = s.code;
            character = s.character;
            Step released = s;
            pending.pop_front();
            if (released.release && code >= 0 && !(code & K::Release)) {
                released.code = code | K::Release;
                released.character = 0;
                released.release = 0;
                pending.push_front(released);
            }
            return;
        }
        // Nothing left: the window closes, so no test can hang in a loop.
        if (++idleAfterScript > 400) quit = 1;
    }
    int nextKeyCode() override {
        int code = -1, character = 0;
        nextKeyEvent(code, character);
        return code < 0 ? 0 : code;
    }
    int altHeld() override { return alt; }
    int ctrlHeld() override { return ctrl; }
    int shiftHeld() override { return shift; }
    unsigned tick() override { return ticks; }
    void waitNextFrame() override { ticks++; }
    int quitRequested() override { return quit; }
    int takeRepaintRequest() override {
        const int r = repaint;
        repaint = 0;
        return r;
    }
    void presentScreen() override { presents++; }
    int executeHotkey(int code, int character) override {
        hotkeys.push_back({code, character});
        return hotkeyResult;
    }
    void pauseSound() override { soundPauses++; }
    void enterMonitor() override { monitorEntries++; }
    void startMultiPlay(int device, const String& folder, const String&, int) override {
        multiPlay.push_back({device, folder.c_str()});
    }
    void setStatusText(const char* text) override { status = text; }
    int saveSnapshot(const String& path) override {
        saved.push_back(path.c_str());
        return snapshotResult;
    }
    int loadSnapshot(const String& path) override {
        loaded.push_back(path.c_str());
        return snapshotResult;
    }
    int speedPercent() override { return speed; }
    void setSpeedPercent(int percent) override { speed = percent; }
    int maximumSpeed() override { return maxSpeed; }
    void setMaximumSpeed(int on) override { maxSpeed = on; }
    void setFrameRate(double rate) override { frameRate = rate; }
    void clearDisplay() override {}
    int statusRowShown(StatusRow row) override { return rows[int(row)]; }
    void showStatusRow(StatusRow row, int on) override { rows[int(row)] = on; }
    int& setting(MenuSetting k) override { return settings[int(k)]; }
    String& text(MenuText k) override { return texts[int(k)]; }
    int menuColour(int index) override { return colours[index & 7]; }
    int romSetCount() override { return 2; }
    String romSetName(int index) override { return String(index ? "Second" : "Original"); }
    String romSetFolder(int index) override { return String(index ? "/second/" : "/first/"); }
    void loadRomSet() override { romLoads++; }
    String programFolder() override { return String(folder.c_str()); }
    MenuDeviceLinks& devices() override { return deviceLinks ? *deviceLinks : noDeviceLinks(); }
    MenuDeviceLinks* deviceLinks = nullptr;  // the settings pages' recorder, if any

    media_test::Rig& rig;
    std::string folder = "/nonexistent/";
    std::deque<Step> pending;
    int idleAfterScript = 0;
    int alt = 0, ctrl = 0, shift = 0, quit = 0, repaint = 0;
    unsigned ticks = 1000;
    int presents = 0, soundPauses = 0, monitorEntries = 0, romLoads = 0;
    int hotkeyResult = 0, snapshotResult = 1, speed = 100, maxSpeed = 0;
    double frameRate = 0;
    int rows[3] = {};
    int settings[int(MenuSetting::Count)] = {};
    String texts[int(MenuText::Count)];
    int colours[8] = {6, 14, 12, 1, 10, 11, 0, 0};
    std::vector<std::pair<int, int>> hotkeys;
    std::vector<std::pair<int, std::string>> multiPlay;
    std::vector<std::string> saved, loaded;
    std::string status;
};

// ASCII of a screen cell as the menu wrote it (reverse video ignored).
inline char cellText(int code) {
    code &= ~0x80;
    if (code >= 257 && code <= 282) return char('a' + code - 257);
    if (code >= 1 && code <= 26) return char('A' + code - 1);
    if (code == 0) return '@';
    if (code == 64) return '-';
    if (code >= 32 && code < 64) return char(code);
    return '?';
}

inline std::string rowText(const TextScreen& s, int row) {
    std::string text;
    for (int c = 0; c < TextScreen::columns; c++) text += cellText(s.code[row * TextScreen::columns + c]);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

inline std::string screenText(const TextScreen& s) {
    std::string all;
    for (int r = 0; r < TextScreen::rows; r++) all += rowText(s, r) + "\n";
    return all;
}

// 1 when the cell at column, row is shown reversed.
inline int reversed(const TextScreen& s, int column, int row) {
    return (s.code[row * TextScreen::columns + column] & 0x80) != 0;
}

// A booted machine with the menu on it.
struct MenuRig {
    media_test::Rig rig;
    bool booted = rig.boot(1);
    ScriptLinks links{rig};
    std::unique_ptr<MenuHandler> menu;

    MenuRig() { reset(); }
    void reset() {
        textScreenInput.tick = nullptr;
        menu = std::make_unique<MenuHandler>(links);
    }
    TextScreen& screen() { return *menu->textScreen; }
    std::string row(int r) { return rowText(screen(), r); }
    // Runs a page with the script; its result.
    int run(int (MenuHandler::*page)(), std::vector<Step> steps) {
        links.quit = 0;
        links.idleAfterScript = 0;
        links.script(std::move(steps));
        return ((*menu).*page)();
    }
    // A probe step that keeps the screen's rows as text.
    Step keep(std::vector<std::string>& out) {
        return look([this, &out] {
            out.clear();
            for (int r = 0; r < TextScreen::rows; r++) out.push_back(row(r));
        });
    }
};

}  // namespace menu_test
