// The Printer page: devices 4 to 7 write into text files or are absent, and
// each printer's file name is edited on row 24. The image handler keeps both
// (its state section); a change acts at the printer's next OPEN.
#include "media/image_handler.h"
#include "menu/menu_handler.h"

namespace {

const MenuItem printerItems[] = {
    {2, 3, "Dev. 4 Emulation", "", {}, 0}, {3, 4, "Filename", "", {}, 0},
    {2, 6, "Dev. 5 Emulation", "", {}, 0}, {3, 7, "Filename", "", {}, 0},
    {2, 9, "Dev. 6 Emulation", "", {}, 0}, {3, 10, "Filename", "", {}, 0},
    {2, 12, "Dev. 7 Emulation", "", {}, 0}, {3, 13, "Filename", "", {}, 0},
};
constexpr int printerCount = int(sizeof printerItems / sizeof printerItems[0]);

int printerOn(ImageHandler& images, int device) { return images.emulMode[device] == 1; }

void paintPrinterValues(MenuHandler& m) {
    ImageHandler& images = m.links.images();
    for (int i = 0; i < printerCount; i += 2) {
        const int device = 4 + i / 2, on = printerOn(images, device);
        m.paintValue(printerItems[i].row, on ? "File" : "Normal");
        if (on) m.paintValue(printerItems[i + 1].row, images.lastD64Name[device].c_str());
    }
    m.paintHints(23, m.selectedRow & 1 ? "F1=Change" : "F1=Toggle");
}

int actPrinter(MenuHandler& m, MenuPass& pass) {
    if (!(pass.function || pass.enter || pass.right)) return MenuPage::KeepOpen;
    const int item = m.selectedRow, device = 4 + item / 2;
    m.remembered.printer = item;
    ImageHandler& images = m.links.images();
    if (!(item & 1)) {
        images.emulMode[device] = images.emulMode[device] <= 0 ? 1 : 0;
        return MenuPage::KeepOpen;
    }
    // The name may come from a snapshot at any length: the editor takes the
    // first 199 characters at most.
    m.textScreen->clearRect(0, 24, TextScreen::columns, 1);
    CellPos at;
    at.set(0, 24);
    String edited;
    if (m.editLine(edited, images.lastD64Name[device], at)) images.lastD64Name[device] = edited;
    return MenuPage::KeepOpen;
}

}  // namespace

int MenuHandler::runPrinterPage() {
    MenuPage page{MenuPageId::Printer, "Printer", printerItems, printerCount};
    page.remembered = &remembered.printer;
    page.paintValues = paintPrinterValues;
    page.act = actPrinter;
    return runPage(page);
}
