// A monitor on a machine of its own, driven by scripted key events and read
// back from its text screen. Keys come at most one a frame, as typed ones
// do: a listing, which polls without waiting for a frame, sees none unless
// the script gives it one at once. Once the script is used up, the next
// frame brings the quit request, so walks, pages and the key loop end.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "machine/c64.h"
#include "monitor/mc_monitor.h"
#include "monitor/monitor_text.h"
#include "tests/support/headless_machine.h"
#include "tests/support/rom_files.h"

namespace montest {

constexpr int Return = 0x1C, Escape = 0x01, Backspace = 0x0E;
constexpr int Up = 0xE048, Down = 0xE050, Left = 0xE04B, Right = 0xE04D, PageUp = 0xE049, PageDown = 0xE051;
constexpr int None = -1;  // a frame without an event
constexpr int TypedKey = 0x10;  // the code every typed character comes with

struct Event {
    int code;
    int character;
    int alt;
    int shift;
    int atOnce = 0;  // delivered without waiting for a frame
};

class ScriptLinks : public MonitorLinks {
public:
    std::deque<Event> events;
    Event current{None, 0, 0, 0};
    unsigned now = 1000;
    int frames = 0;
    int quit = 0;
    int idleFrames = 0;
    int framePassed = 0;
    std::string printerNames[8];
    std::function<void()> onFrame;  // called at every frame wait

    int nextKeyEvent(int* character) override {
        if (events.empty() || !(framePassed || events.front().atOnce)) {
            current = {None, 0, 0, 0};
        } else {
            current = events.front();
            events.pop_front();
            framePassed = 0;
        }
        *character = current.character;
        return current.code;
    }
    int altHeld() override { return current.alt; }
    int shiftHeld() override { return current.shift; }
    unsigned tick() override { return now; }
    void waitNextFrame() override {
        frames++;
        now++;
        framePassed = 1;
        if (events.empty()) idleFrames++;
        if (onFrame) onFrame();
    }
    int quitRequested() override { return quit || idleFrames > 0; }
    int takeRepaintRequest() override { return 0; }
    void presentScreen() override {}
    String printerFileName(int device) override { return String(printerNames[device & 7].c_str()); }

    void key(int code) { events.push_back({code, 0, 0, 0}); }
    void keyAtOnce(int code) { events.push_back({code, 0, 0, 0, 1}); }
    // Characters as the key translator gives them: the marks on the digit
    // row come as Shift and the digit, "?" as Shift and "/".
    void type(const std::string& text) {
        static const std::string shifted = "!\"#$%&'()";
        for (char c : text) {
            size_t k = shifted.find(c);
            if (k != std::string::npos) events.push_back({TypedKey, char('1' + k), 0, 1});
            else if (c == '?') events.push_back({TypedKey, '/', 0, 1});
            else events.push_back({TypedKey, c, 0, 0});
        }
    }
    void line(const std::string& text) {
        type(text);
        key(Return);
    }
    void alt(char digit) { events.push_back({TypedKey, digit, 1, 0}); }
};

struct MonitorTest : ::testing::Test {
    std::unique_ptr<C64> machine = std::make_unique<C64>();
    ScriptLinks links;
    std::vector<uint8_t> font = std::vector<uint8_t>(4096, 0);
    std::unique_ptr<McMonitor> monitor = std::make_unique<McMonitor>(*machine, links, font.data());

    // Loads the stock ROMs and hard-resets; false (the test skips) without them.
    bool withRoms() {
        if (!vrntest::haveRoms()) return false;
        return headless::loadRoms(*machine, vrntest::romFolder());
    }
    void poke(uint32_t address, std::vector<uint8_t> bytes) {
        machine->writeRam(address, uint32_t(bytes.size()), bytes.data());
    }
    std::vector<uint8_t> ram(uint32_t address, int count) {
        std::vector<uint8_t> out(static_cast<size_t>(count), 0);
        machine->readRam(address, uint32_t(count), out.data());
        return out;
    }
    // Types the lines (each with RETURN) into a fresh screen and runs the
    // monitor until the script ends.
    void run(const std::vector<std::string>& lines, int how = 0) {
        links.idleFrames = 0;
        for (const std::string& l : lines) links.line(l);
        monitor->enter(how);
    }
    TextScreen& screen() { return *monitor->currentScreen; }
    std::string row(int r) {
        char text[41];
        screenRowText(screen(), r, text);
        std::string s(text);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    std::vector<std::string> rows(int first, int count) {
        std::vector<std::string> out;
        for (int r = first; r < first + count; r++) out.push_back(row(r));
        return out;
    }
    int foregroundAt(int column, int r) { return screen().foreground[r * 40 + column]; }
    // The rows of the status or help page at the last frame it was shown.
    std::vector<std::string> pageRows;
    void capturePages() {
        links.onFrame = [this] {
            if (!monitor->page) return;
            pageRows.clear();
            for (int r = 0; r < 25; r++) {
                char text[41];
                screenRowText(*monitor->page, r, text);
                std::string s(text);
                while (!s.empty() && s.back() == ' ') s.pop_back();
                pageRows.push_back(s);
            }
        };
    }
};

}  // namespace montest
