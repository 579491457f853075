// The monitor's command lines: the input cut into lines of at most 40
// characters, each put on the screen and executed as RETURN would, in the
// fuzzer's own folder. Lines that save files (S, SP) and lines with a "/"
// are not run: they could write or read any path (a pipe would block). The
// calculator and the hex reader get the whole input as well.
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/c64.h"
#include "monitor/mc_monitor.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// No keys but an Escape now and then, so listings, walks and runs to an
// address end; no quit request; a printer file inside the work folder.
class FuzzLinks : public MonitorLinks {
public:
    int calls = 0;
    int nextKeyEvent(int* character) override {
        *character = 0;
        return ++calls % 64 == 0 ? 1 : -1;
    }
    int altHeld() override { return 0; }
    int shiftHeld() override { return 0; }
    unsigned tick() override { return unsigned(calls); }
    void waitNextFrame() override {}
    int quitRequested() override { return calls > 4096; }
    int takeRepaintRequest() override { return 0; }
    void presentScreen() override {}
    String printerFileName(int device) override { return String(device == 4 ? "printer.txt" : ""); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static C64* machine = new C64;
    static FuzzLinks links;
    static McMonitor* monitor = [] {
        McMonitor* m = new McMonitor(*machine, links, nullptr);
        // Drawing is not what is fuzzed: the cells change, nothing renders.
        for (TextScreen* s : m->screens) s->setVisible(0);
        return m;
    }();
    const std::string& folder = fuzz::workFolder();
    if (chdir(folder.c_str()) != 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* rest = nullptr;
    McMonitor::evaluateExpression(text.c_str(), &rest, 0);
    uint32_t value;
    int end, digits;
    readHexNumber(text.c_str(), 0, &value, &end, &digits);

    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size && lines.size() <= 16; i++) {
        if (data[i] == '\n') lines.emplace_back();
        else if (lines.back().size() < 40) lines.back() += char(data[i]);
    }
    for (const std::string& line : lines) {
        if ((!line.empty() && line[0] == 'S') || line.find('/') != std::string::npos) continue;
        links.calls = 0;
        TextScreen& s = *monitor->currentScreen;
        s.hideCursor();
        const int row = s.cursor.row;
        for (int c = 0; c < 40; c++) s.putCell(c < int(line.size()) ? uint8_t(line[size_t(c)]) : ' ', c, row);
        monitor->readLine(row);
        monitor->lineDown();
        monitor->executeLine();
        if (chdir(folder.c_str()) != 0) return 0;
    }
    machine->removeAllBreakpoints();
    return 0;
}
