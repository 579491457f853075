// "Insert C64 Key Stroke": a line of C64 keys on the overlay, moved through
// with the cursor keys; the chosen key (with its SHIFT, COMMODORE or CTRL) is
// typed over the next frames.
#include "foundation/frame_timer.h"
#include "shell/input_handler.h"
#include "shell/key_translator.h"

void InputHandler::drawPicker(int page, int position) {
    PickerLabel labels[48];
    const int count = pickerLayout(page, position, labels, 48);
    links.drawPickerLine(page, labels, count);
}

int InputHandler::pickKeyStroke() {
    links.pauseSound();
    links.showPickerFrame();
    KeyPicker picker;
    picker.page = pickerPage;
    picker.position = pickerPosition;
    picker.start();
    for (;;) {
        KeyEvent e;
        keys.nextKeyEvent(&e);
        const int code = e.code < 0 ? 0 : e.code;
        const int character = e.character < 0 ? 0 : e.character;
        if (quitRequest)
            return 0;
        const KeyPicker::Outcome outcome = picker.step(code, character);
        if (outcome == KeyPicker::Cancelled)
            return 1;
        if (outcome == KeyPicker::Selected) {
            int actions[4];
            const int n = picker.actions(actions);
            for (int i = 0; i < n; i++)
                injectedKeys[i] = actions[i];
            injectedCount = n;
            pickerPage = picker.page;
            pickerPosition = picker.position;
            return picker.current().modifier != 255 ? picker.current().modifier : code;
        }
        repaintRequest = 0;  // the line is drawn and presented on every turn anyway
        drawPicker(picker.page, picker.position);
        if (code == 0)
            sleepMilliseconds(1);  // wait, don't spin a core
    }
}
