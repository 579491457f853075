// The Video page: the screen mode with its rotation, filter and refresh rate
// (working copies applied with F3, tried for five seconds with F4), the
// presentation pacing (acting at once), AVI recording, and the Screenshot
// and Palette pages.
#include <algorithm>

#include "menu/menu_handler.h"

namespace {

// Keys pass through actVideo, which treats the rows in two ways. Rows up to Custom change the
// handler's working copies, which reach the settings with F3 or Enter; the pacing rows write the
// live value and its setting together. paintVideoValues shows the working copies, so the page can
// differ from the display until they are applied. runVideoPage must load those copies before the
// page runs, and the mode must be settled before the refresh index, whose range depends on it.
const char* const screenHints[4] = {"F1=Next", "F2=Previous", "F3=Apply", "F4=Test"};
const MenuItem videoItems[] = {
    {2, 3, "Screen Mode", "", {screenHints[0], screenHints[1], screenHints[2], screenHints[3]}, 0},
    {3, 4, "Rotation Angle", "", {screenHints[0], screenHints[1], screenHints[2], screenHints[3]}, 0},
    {3, 5, "Graphics Filter", "", {screenHints[0], screenHints[1], screenHints[2], screenHints[3]}, 0},
    {3, 6, "Refresh Rate", "", {screenHints[0], screenHints[1], screenHints[2], screenHints[3]}, 0},
    {3, 7, "Custom Rate", "", {screenHints[0], screenHints[1], screenHints[2], screenHints[3]}, 0},
    {2, 9, "Update Mode", "", {"F1=Next", "F2=Previous"}, 0},
    {3, 10, "Skip Frames", "", {}, 0},
    {3, 11, "Sync Rate", "", {}, 0},
    {2, 13, "Screenshot...", "", {"F1=Action"}, 0},
    {2, 15, "Palette...", "", {"F1=Action"}, 0},
    {2, 17, "Video Sampling", "Alt+Shft+V", {"F1=Toggle"}, 0},
};
constexpr int videoCount = int(sizeof videoItems / sizeof videoItems[0]);
// Must follow the order of videoItems: the selected row is used as an index into that table, and
// the comparison with Custom relies on the screen group coming first.
enum VideoItem { Mode, Rotation, Filter, Refresh, Custom, Update, Skip, Sync, Screenshot, Palette, Sampling };

const char* const rotationNames[4] = {"None", "90 degrees", "180 degrees", "270 degrees"};
const char* const filterNames[4] = {"None", "Scanlines", "Scale", "Antialias"};
const char* const syncNames[3] = {"50 Hz", "Screen", "Unlimited"};
// The test time counts in ticks, 50 to the second, so 250 gives the five seconds.
constexpr int lowestCustomRate = 50, highestCustomRate = 120, testTicks = 250;

// Meant for steps of one, as it goes to the other end and not by the remainder: with a count of 4,
// 4 becomes 0 and -1 becomes 3.
int wrap(int value, int count) { return value < 0 ? count - 1 : value >= count ? 0 : value; }

void paintVideoValues(MenuHandler& m) {
    MenuDeviceLinks& devices = m.links.devices();
    // With an empty mode list videoMode is still 0, so the name is asked for only when the index
    // exists.
    if (m.videoMode >= 0 && m.videoMode < devices.screenModeCount())
        m.paintValue(3, devices.screenModeName(m.videoMode).c_str());
    m.paintValue(4, rotationNames[m.videoRotation & 3]);
    m.paintValue(5, filterNames[m.videoFilter & 3]);
    // The refresh value has three meanings: 0 is the default, -1 the custom rate, and 1 up to the
    // count a place in the mode's list. The custom rate in row 7 is shown just for -1.
    if (m.videoRefresh == 0) {
        m.paintValue(6, "Default");
    } else if (m.videoRefresh < 0) {
        m.paintValue(6, "Custom");
        m.paintValue(7, (String(m.videoCustomRate) + String(" Hz")).c_str());
    } else if (m.videoRefresh <= devices.refreshRateCount(m.videoMode)) {
        m.paintValue(6, (String(devices.refreshRate(m.videoMode, m.videoRefresh)) + String(" Hz")).c_str());
    }
    // Skip Frames and Sync Rate count only in this mode; their values and hints stay off the page
    // otherwise, matching the test in actVideo that ignores their keys.
    const int frameMode = devices.pacing(Pacing::UpdateMode) == 1;
    m.paintValue(9, frameMode ? "Frame" : "Automatic");
    if (frameMode) {
        const int skip = devices.pacing(Pacing::SkipFrames);
        // Negative values mean repeats, so -2 reads "Repeat 2". The temporary strings live until
        // the end of the full statement, which keeps the c_str() pointers valid during the call.
        m.paintValue(10, skip >= 0 ? String(skip).c_str() : (String("Repeat ") + String(-skip)).c_str());
        const int sync = devices.pacing(Pacing::SyncRate);
        if (sync >= 0 && sync <= 2) m.paintValue(11, syncNames[sync]);
    }
    m.paintRecording(17, 1);
    const int item = m.selectedRow;
    // These two rows have no hints in the table, because theirs depend on the update mode.
    if (item == Skip || item == Sync) {
        if (frameMode) m.paintHints(23, "F1=Next", "F2=Previous");
    } else {
        const char* const* hint = videoItems[item].hint;
        m.paintHints(23, hint[0], hint[1], hint[2], hint[3]);
    }
}

void stepPacing(MenuHandler& m, Pacing which, MenuSetting key, int lowest, int highest, int forward) {
    // A reference to the live value: the assignment below changes the pacing itself, and the
    // setting then receives the same number, so no F3 is needed.
    int& value = m.links.devices().pacing(which);
    value = stepWithin(value, lowest, highest, forward);
    m.links.setting(key) = value;
}

int actVideo(MenuHandler& m, MenuPass& pass) {
    MenuDeviceLinks& devices = m.links.devices();
    const int item = m.selectedRow;
    m.remembered.video = item;
    const int forward = pass.function == 1 || pass.right, back = pass.second();
    // At least 1, so that wrap keeps the mode at 0 when the list is empty; a count of 0 would turn
    // a step back into -1.
    const int modes = std::max(1, devices.screenModeCount());
    if (item <= Custom) {
        // The Custom row accepts apply and test only while the custom rate is chosen.
        const int screenGroup = item < Custom || m.videoRefresh == -1;
        if (item == Mode && (forward || back)) {
            m.videoMode = wrap(m.videoMode + (forward ? 1 : -1), modes);
            // The refresh index belongs to the list of the mode just left, so it falls back to the
            // default.
            m.videoRefresh = 0;
        } else if ((item == Rotation || item == Filter) && (forward || back)) {
            int& value = item == Rotation ? m.videoRotation : m.videoFilter;
            value = wrap(value + (forward ? 1 : -1), 4);
        } else if (item == Refresh && (forward || back)) {
            // The ring runs from -1 through 0 to the number of rates. With three rates, a step on
            // from 3 gives 4 and becomes -1, and a step back from -1 gives -2 and becomes 3. With
            // no rates it alternates between 0 and -1.
            const int rates = devices.refreshRateCount(m.videoMode);
            m.videoRefresh += forward ? 1 : -1;
            if (m.videoRefresh > rates) m.videoRefresh = -1;
            else if (m.videoRefresh < -1) m.videoRefresh = rates;
        } else if (item == Custom && m.videoRefresh == -1 && (forward || back)) {
            m.videoCustomRate += forward ? 1 : -1;
            if (m.videoCustomRate > highestCustomRate) m.videoCustomRate = lowestCustomRate;
            else if (m.videoCustomRate < lowestCustomRate) m.videoCustomRate = highestCustomRate;
        } else if (screenGroup && (pass.function == 3 || pass.enter)) {
            // The settings are stored before the switch because setScreenMode works with the
            // configured rotation, filter and refresh; the other way round it would still use the
            // old ones.
            m.links.setting(MenuSetting::ScreenRotate) = m.videoRotation;
            m.links.setting(MenuSetting::ScreenFilter) = m.videoFilter;
            m.links.setting(MenuSetting::RefreshRate) = m.videoRefresh;
            m.links.setting(MenuSetting::RefreshCustom) = m.videoCustomRate;
            m.links.setting(MenuSetting::ScreenMode) = m.videoMode;
            devices.setScreenMode(m.videoMode);
            return 1;
        } else if (screenGroup && pass.function == 4) {
            // The test switches with the configured rotation, filter and
            // refresh; a refresh index past the tried mode's list (a window
            // mode has none) is taken as its default by the display.
            devices.setScreenMode(m.videoMode);
            // Draws the page once in the tried mode, without a key handler, as no page loop runs
            // during the test.
            m.showPage(MenuPage{MenuPageId::Video, "Video", videoItems, videoCount, nullptr, nullptr, paintVideoValues});
            devices.waitForKeyPress(testTicks);
            // The test has not touched the setting, so it still names the mode to go back to.
            devices.setScreenMode(m.links.setting(MenuSetting::ScreenMode));
        }
        return MenuPage::KeepOpen;
    }
    switch (item) {
        case Update:
            if (pass.first() || back) stepPacing(m, Pacing::UpdateMode, MenuSetting::UpdateMode, 0, 1, pass.first());
            break;
        case Skip: case Sync:
            if (devices.pacing(Pacing::UpdateMode) != 1 || !(pass.first() || back)) break;
            if (item == Skip) stepPacing(m, Pacing::SkipFrames, MenuSetting::SkipFrames, -3, 5, pass.first());
            else stepPacing(m, Pacing::SyncRate, MenuSetting::SyncRate, 0, 2, pass.first());
            break;
        case Screenshot: case Palette:
            // A nonzero result of the inner page closes this one as well; zero leaves it open.
            if (pass.anyKey() && (item == Screenshot ? m.runScreenshotPage() : m.runPalettePage())) return 1;
            break;
        // Just Video Sampling gets here, as the rows up to Custom have returned above and the
        // others have their own cases.
        default:
            if (pass.anyKey()) m.toggleRecording(1);
            break;
    }
    return MenuPage::KeepOpen;
}

}  // namespace

void MenuHandler::toggleRecording(int avi) {
    String message;
    links.devices().toggleRecording(avi, message);
    textScreen->messageBox(message.c_str());
    textScreen->shortDelay();
    restoreColours();
}

void MenuHandler::paintRecording(int row, int avi) {
    MenuDeviceLinks& devices = links.devices();
    if (!devices.isRecording(avi)) {
        paintValue(row, "Off");
        return;
    }
    // Blanks up to the hotkey text's last column, so that none of it shows
    // after a short name.
    String name = devices.recordingName(avi);
    while (name.length() < 15) name = name + String(" ");
    paintValue(row, name.c_str());
}

int MenuHandler::runVideoPage() {
    // Working copies of the screen group; values from a hand-edited
    // configuration are brought into the lists the keys step through.
    const int modes = std::max(1, links.devices().screenModeCount());
    // Clamped first, because the range of the refresh index below is taken from this mode. The
    // masks on the next two settings keep the low two bits, so a stored 5 becomes 1.
    videoMode = std::clamp(links.setting(MenuSetting::ScreenMode), 0, modes - 1);
    videoRotation = links.setting(MenuSetting::ScreenRotate) & 3;
    videoFilter = links.setting(MenuSetting::ScreenFilter) & 3;
    videoRefresh = std::clamp(links.setting(MenuSetting::RefreshRate), -1, links.devices().refreshRateCount(videoMode));
    videoCustomRate = std::clamp(links.setting(MenuSetting::RefreshCustom), lowestCustomRate, highestCustomRate);
    paletteIndex = 0;
    MenuPage page{MenuPageId::Video, "Video", videoItems, videoCount};
    page.remembered = &remembered.video;
    page.paintValues = paintVideoValues;
    page.ownAltLetter = 'V';
    page.act = actVideo;
    return runPage(page);
}
