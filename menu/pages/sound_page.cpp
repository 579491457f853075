// The Sound page: the output switch and its device group (device, rate,
// bits, oversampling: working copies applied together with F3), the SID's
// model, filter and filter parameters, a HardSID card and its mix mode, and
// WAV recording. Everything but the device group acts at once.
#include <algorithm>

#include "machine/c64.h"
#include "menu/menu_handler.h"

namespace {

// Shows and changes the sound settings, passing them on to the SID and the output device.
// runSoundPage() first copies the running device, rate, bits and oversampling into the handler;
// the keys change these copies, and applyDeviceGroup() alone writes them back. The other rows
// write their setting and the SID or output in the same pass. The helpers for filter and HardSID
// reread their settings and send the whole set, so a setting must be stored before its helper is
// called.
const MenuItem soundItems[] = {
    {2, 3, "Sound Output", "", {}, 0},
    {3, 4, "Sound Device", "", {}, 0},
    {3, 6, "Sample Freq", "", {}, 0},
    {3, 7, "Sample Bits", "", {}, 0},
    {3, 8, "Oversample", "", {}, 0},
    {2, 10, "SID Chip", "", {}, 0},
    {3, 11, "Filter Emulation", "", {}, 0},
    {3, 12, "Filter Par FGain", "", {}, 0},
    {3, 13, "Filter Par FBase", "", {}, 0},
    {3, 14, "Filter Par DGain", "", {}, 0},
    {3, 15, "Filter Par DBase", "", {}, 0},
    {2, 17, "HardSID", "", {}, 0},
    {3, 18, "Mix Mode", "", {}, 0},
    {2, 20, "Sound Sampling", "Alt+Shft+S", {}, 0},
};
constexpr int soundCount = int(sizeof soundItems / sizeof soundItems[0]);
// Indexes into soundItems, in the same order. FGain to DBase must stay together and in the order
// of filterKeys, which is read with item - FGain.
enum SoundItem { Output, Device, Rate, Bits, Oversample, Chip, Filter, FGain, FBase, DGain, DBase, HardSid, Mix, Sampling };

// Also the argument order of setFilterParameters() and the order of screen rows 12 to 15.
constexpr MenuSetting filterKeys[4] = {MenuSetting::SidParFGain, MenuSetting::SidParFBase, MenuSetting::SidParDGain,
                                       MenuSetting::SidParDBase};
const char* const mixModes[3] = {"Ch. 1-4 Burst", "Ch. 1-3 Burst, 4 Emu.", "Ch. 1-4 Buffered"};

int outputOn(MenuHandler& m) { return m.links.devices().soundValue(SoundOutputOn); }
// HardSidDevice is -1 for no card, otherwise the card's number from 0.
int cardSelected(MenuHandler& m) { return m.links.setting(MenuSetting::HardSidDevice) >= 0; }

void paintSoundValues(MenuHandler& m) {
    MenuDeviceLinks& devices = m.links.devices();
    const int on = outputOn(m);
    m.paintValue(3, on ? "On" : "Off");
    // With the output off the device group has no values and no hints, and actSound() ignores its
    // keys.
    if (on) {
        m.paintValue(4, devices.soundDeviceName(m.soundDevice).c_str());
        m.paintValue(6, (String(m.soundRate) + String(" Hz")).c_str());
        m.paintValue(7, String(m.soundBits).c_str());
        // The bracket shows the product: 2 times 44100 Hz reads "2X (88200 Hz)".
        m.paintValue(8, (String(m.soundOversample) + String("X (") + String(m.soundOversample * m.soundRate) +
                         String(" Hz)")).c_str());
    }
    m.paintValue(10, m.links.setting(MenuSetting::SidVersion) ? "MOS 8580" : "MOS 6581");
    m.paintValue(11, m.links.setting(MenuSetting::SidFilterEnable) ? "On" : "Off");
    for (int i = 0; i < 4; i++) m.paintValue(12 + i, String(m.links.setting(filterKeys[i])).c_str());
    // A card number past the cards there (a hand-edited file) names none.
    const int card = m.links.setting(MenuSetting::HardSidDevice);
    const String name = card >= 0 && card < devices.hardSidCount() ? devices.hardSidName(card) : String();
    m.paintValue(17, card < 0 ? "Off" : name.c_str(), card < 0 ? 23 : 17);
    const int mix = m.links.setting(MenuSetting::HardSidMode);
    if (card >= 0 && mix >= 0 && mix <= 2) m.paintValue(18, mixModes[mix], 18);
    m.paintRecording(20, 0);
    switch (m.selectedRow) {
        case Device: case Rate: case Bits: case Oversample:
            if (on) m.paintHints(23, "F1=Next", "F2=Previous", "F3=Apply");
            break;
        case FGain: case FBase: case DGain: case DBase:
            m.paintHints(23, "F1=Plus 1", "F2=Minus 1", "F3=Plus 10", "F4=Minus 10");
            break;
        case HardSid: case Mix: m.paintHints(23, "F1=Next", "F2=Previous"); break;
        default: m.paintHints(23, "F1=Toggle"); break;
    }
}

// Steps through 11025, 22050 and 44100 and round again. A rate in between goes to the nearest step
// in the direction asked: 32000 leads to 44100 here and to 22050 in previousRate(). From 48000
// this gives 11025, the other 44100.
int nextRate(int rate) { return rate < 11025 ? 11025 : rate < 22050 ? 22050 : rate < 44100 ? 44100 : 11025; }
int previousRate(int rate) { return rate <= 11025 ? 44100 : rate <= 22050 ? 11025 : rate <= 44100 ? 22050 : 44100; }
// The same scheme for 1, 2, 4, 8 and 16: 3 goes up to 4 or down to 2, and 16 goes on to 1.
int nextOversample(int n) { return n < 1 ? 1 : n == 1 ? 2 : n <= 3 ? 4 : n <= 7 ? 8 : n <= 15 ? 16 : 1; }
int previousOversample(int n) { return n <= 1 ? 16 : n == 2 ? 1 : n <= 4 ? 2 : n <= 8 ? 4 : n <= 16 ? 8 : 16; }

void applyFilterParameters(MenuHandler& m) {
    m.links.machine().sid.setFilterParameters(m.links.setting(filterKeys[0]), m.links.setting(filterKeys[1]),
                                              m.links.setting(filterKeys[2]), m.links.setting(filterKeys[3]));
}

// The card and mix mode to the output; the SID keeps its write log for a
// card and plays only its volume register's samples in mix mode 1 (without
// a card the whole emulated sound again).
void applyHardSid(MenuHandler& m) {
    const int card = m.links.setting(MenuSetting::HardSidDevice), mode = m.links.setting(MenuSetting::HardSidMode);
    m.links.machine().sid.enableWriteLog(card >= 0);
    // Mode 1 is the mix with three channels on the card and the fourth emulated, so the SID still
    // has to give the volume samples. With card -1 the test fails whatever the mode, which brings
    // the full sound back.
    m.links.machine().sid.setVolumeOnlyOutput(card >= 0 && mode == 1);
    m.links.devices().useHardSid(card, mode);
}

// Writes the working copies to the running output and the settings. Oversampling is set each time,
// without a reopen; the device is reopened only if rate, bits or device differ from the running
// values. Returns 1 and not KeepOpen, so applying ends the page.
int applyDeviceGroup(MenuHandler& m) {
    MenuDeviceLinks& devices = m.links.devices();
    devices.soundValue(SoundOversample) = m.soundOversample;
    m.links.setting(MenuSetting::Oversample) = m.soundOversample;
    // Takes the rate the output has now, as the chosen one is stored only further down.
    m.links.machine().sid.setSampleRate(devices.soundValue(SoundSampleRate), m.soundOversample);
    // The comparison must come before the assignments below, which make the running rate and bits
    // equal to the copies.
    if (m.soundRate != devices.soundValue(SoundSampleRate) || m.soundBits != devices.soundValue(SoundSampleBits) ||
        m.soundDevice != devices.soundValue(SoundDeviceIndex)) {
        devices.soundValue(SoundSampleRate) = m.links.setting(MenuSetting::SampleFreq) = m.soundRate;
        devices.soundValue(SoundSampleBits) = m.links.setting(MenuSetting::SampleBits) = m.soundBits;
        m.links.setting(MenuSetting::SoundMode) = m.soundDevice;
        devices.reopenSound(m.soundDevice);
    }
    return 1;
}

int actSound(MenuHandler& m, MenuPass& pass) {
    MenuDeviceLinks& devices = m.links.devices();
    C64& machine = m.links.machine();
    const int item = m.selectedRow;
    // The filter parameters and Sound Sampling are left out: the remembered row stays the one
    // selected before them.
    if (item <= Filter || item == HardSid || item == Mix) m.remembered.sound = item;
    // Enter is not part of forward, because it applies the device group and adds 10 to a filter
    // parameter.
    const int forward = pass.function == 1 || pass.right, back = pass.second();
    const int on = outputOn(m);
    switch (item) {
        case Output:
            if (!pass.anyKey()) break;
            // The running output only: SOUNDENABLE keeps the start-up choice
            // (a reopen keeps the switch as it is).
            devices.setSoundOutput(!on);
            break;
        case Device: case Rate: case Bits: case Oversample:
            if (!on) break;
            if (pass.function == 3 || pass.enter) return applyDeviceGroup(m);
            if (!(forward || back)) break;
            if (item == Device) {
                // At least 1, so that stepping back with no device gives index 0 and not -1.
                const int count = std::max(1, devices.soundDeviceCount());
                m.soundDevice = forward ? (m.soundDevice + 1 >= count ? 0 : m.soundDevice + 1)
                                        : (m.soundDevice <= 0 ? count - 1 : m.soundDevice - 1);
            } else if (item == Rate) {
                m.soundRate = forward ? nextRate(m.soundRate) : previousRate(m.soundRate);
            } else if (item == Bits) {
                // With two choices the direction does not matter; any width other than 8 becomes
                // 8.
                m.soundBits = m.soundBits == 8 ? 16 : 8;
            } else {
                m.soundOversample = forward ? nextOversample(m.soundOversample) : previousOversample(m.soundOversample);
            }
            break;
        case Chip:
            if (!pass.anyKey()) break;
            {
                int& version = m.links.setting(MenuSetting::SidVersion);
                version = version ? 0 : 1;
                machine.sid.setModel(version);
            }
            break;
        case Filter:
            if (!pass.anyKey()) break;
            {
                int& filter = m.links.setting(MenuSetting::SidFilterEnable);
                machine.sid.setFilterEnabled(!filter);
                // When switching on, the setting takes the SID's own answer and not a plain 1, so
                // it stays 0 if the filter did not come on. The call above must therefore come
                // first.
                filter = filter ? 0 : machine.sid.isFilterEnabled();
            }
            break;
        case FGain: case FBase: case DGain: case DBase: {
            int& value = m.links.setting(filterKeys[item - FGain]);
            int step = 0;
            if (forward) step = 1;
            else if (back) step = -1;
            else if (pass.function == 3 || pass.enter) step = 10;
            else if (pass.function == 4) step = -10;
            // Clamped even with step 0: a stored 1200 becomes 1000 as soon as the row is selected.
            value = std::clamp(value + step, 0, 1000);
            // On every pass while selected, key or not.
            applyFilterParameters(m);
            break;
        }
        case HardSid: {
            if (!(forward || back)) break;
            int& card = m.links.setting(MenuSetting::HardSidDevice);
            const int count = devices.hardSidCount();
            // Runs through -1 (off) and the card numbers. With two cards, forward goes -1, 0, 1,
            // -1 and back from -1 gives 1. With none, both directions give -1.
            if (forward) card = card + 1 >= count ? -1 : card + 1;
            else card = card - 1 < -1 ? count - 1 : card - 1;
            // Catches a stored number past the last card: 7 with two cards steps back to 6 and is
            // cut to 1.
            card = std::clamp(card, -1, count - 1);
            applyHardSid(m);
            break;
        }
        case Mix: {
            // Without a card the mix mode has no effect and is not shown, so its keys are ignored.
            if (!cardSelected(m) || !(forward || back)) break;
            int& mode = m.links.setting(MenuSetting::HardSidMode);
            mode = stepWithin(mode, 0, 2, forward);
            applyHardSid(m);
            break;
        }
        default:
            if (pass.anyKey()) m.toggleRecording(0);
            break;
    }
    return MenuPage::KeepOpen;
}

}  // namespace

int MenuHandler::runSoundPage() {
    MenuDeviceLinks& devices = links.devices();
    // Loaded from the running output at each opening, so choices left without F3 are gone the next
    // time. This must precede runPage(), whose paint function shows the copies.
    soundRate = devices.soundValue(SoundSampleRate);
    soundBits = devices.soundValue(SoundSampleBits);
    soundOversample = devices.soundValue(SoundOversample);
    soundDevice = devices.soundValue(SoundDeviceIndex);
    MenuPage page{MenuPageId::Sound, "Sound", soundItems, soundCount};
    page.remembered = &remembered.sound;
    page.paintValues = paintSoundValues;
    page.ownAltLetter = 'S';
    page.act = actSound;
    return runPage(page);
}
