// The configuration keys the settings pages write: each reaches C64.CFG
// under its own name.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "menu/menu_links.h"
#include "shell/configuration.h"
#include "shell/globals.h"
#include "shell/menu_links.h"
#include "tests/support/temp_folder.h"

namespace {

// Sets the settings through deviceSetting, saves the configuration and searches the file's text
// for whole "$NAME=value" lines. The numbered keys are all set first and checked in a single save;
// the switches need one save for each switch that is on.
TEST(MenuSettings, EachPageKeyIsSavedUnderItsName) {
    const struct { MenuSetting key; const char* name; } keys[] = {
        {MenuSetting::ReuSize, "REUSIZE"}, {MenuSetting::ControlPort1, "CONTROLPORT1"},
        {MenuSetting::ControlPort1Mode, "CONTROLPORT1MODE"}, {MenuSetting::ControlPort2, "CONTROLPORT2"},
        {MenuSetting::ControlPort2Mode, "CONTROLPORT2MODE"}, {MenuSetting::ScreenMode, "SCREENMODE"},
        {MenuSetting::ScreenRotate, "SCREENROTATE"}, {MenuSetting::ScreenFilter, "SCREENFILTER"},
        {MenuSetting::RefreshRate, "REFRESHRATE"}, {MenuSetting::RefreshCustom, "REFRESHCUSTOM"},
        {MenuSetting::UpdateMode, "UPDATEMODE"}, {MenuSetting::SkipFrames, "SKIPFRAMES"},
        {MenuSetting::SyncRate, "SYNCRATE"}, {MenuSetting::PaletteMode, "PALETTEMODE"},
        {MenuSetting::ColorSaturation, "COLORSATURATION"}, {MenuSetting::PalBrightness, "PALBRIGHTNESS"},
        {MenuSetting::PalContrast, "PALCONTRAST"}, {MenuSetting::PalSaturation, "PALSATURATION"},
        {MenuSetting::PalGamma, "PALGAMMA"}, {MenuSetting::ScreenshotStartX, "SCREENSHOTSTARTX"},
        {MenuSetting::ScreenshotStopX, "SCREENSHOTSTOPX"}, {MenuSetting::ScreenshotStartY, "SCREENSHOTSTARTY"},
        {MenuSetting::ScreenshotStopY, "SCREENSHOTSTOPY"}, {MenuSetting::SampleFreq, "SAMPLEFREQ"},
        {MenuSetting::SampleBits, "SAMPLEBITS"}, {MenuSetting::Oversample, "OVERSAMPLE"},
        {MenuSetting::SoundMode, "SOUNDMODE"}, {MenuSetting::SidVersion, "SIDVERSION"},
        {MenuSetting::SidParFGain, "SIDPARFGAIN"},
        {MenuSetting::SidParFBase, "SIDPARFBASE"}, {MenuSetting::SidParDGain, "SIDPARDGAIN"},
        {MenuSetting::SidParDBase, "SIDPARDBASE"}, {MenuSetting::HardSidDevice, "HARDSIDDEVICE"},
        {MenuSetting::HardSidMode, "HARDSIDMODE"},
    };
    // These cannot carry a number of their own: the file shows them as YES or NO, so they are told
    // apart by turning them on in turn.
    const struct { MenuSetting key; const char* name; } switches[] = {
        {MenuSetting::ReuEnable, "REUENABLE"}, {MenuSetting::ReuFileEnable, "REUFILEENABLE"},
        {MenuSetting::SidFilterEnable, "SIDFILTERENABLE"},
    };
    TempFolder folder;
    Configuration config;
    config.programFolder = String((folder.path + "/").c_str());
    // The global points at a local object from here on, so it has to be cleared before the test
    // returns.
    gConfiguration = &config;
    // Values no default has, one per key, so a key written into another's
    // field shows up as a wrong number.
    for (size_t i = 0; i < std::size(keys); i++) deviceSetting(keys[i].key) = 9100 + int(i);
    const std::string path = folder / "C64.CFG";
    // Saves anew on each call and reads the whole file back, so the text shows the settings as
    // they stand at that moment.
    auto saved = [&] {
        EXPECT_EQ(config.save(String(path.c_str())), 1);
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string text = saved();
    for (size_t i = 0; i < std::size(keys); i++) {
        // For i = 1 the line is "$CONTROLPORT1=9101". The "=" keeps CONTROLPORT1 from matching
        // CONTROLPORT1MODE, and the line end keeps a longer number from passing.
        const std::string line = std::string("$") + keys[i].name + "=" + std::to_string(9100 + i) + "\n";
        EXPECT_NE(text.find(line), std::string::npos) << keys[i].name;
    }
    // The switches are saved as YES and NO: one on at a time.
    for (const auto& on : switches) {
        // Both loops take references into the same array, so equal addresses mean the same switch.
        // With REUFILEENABLE on, the other two are set to 0, and a switch saved under another's
        // name gives a wrong YES or NO.
        for (const auto& s : switches) deviceSetting(s.key) = &s == &on;
        const std::string text = saved();
        for (const auto& s : switches) {
            const std::string line = std::string("$") + s.name + (&s == &on ? "=YES\n" : "=NO\n");
            EXPECT_NE(text.find(line), std::string::npos) << s.name << " with " << on.name << " on";
        }
    }
    gConfiguration = nullptr;
}

}  // namespace
