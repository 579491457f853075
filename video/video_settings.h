// The settings the video code reads: picture output, palettes, screenshot
// crop and the text screens' colours, each named after its configuration key.
// The shell's Configuration holds them as its VideoSettings part, so the
// reference the session hands the Display is the live configuration: a change
// from a hotkey or a menu page is seen at the next read. A VideoSettings of
// its own (tests, benchmarks) starts at the configuration's defaults.
#pragma once

struct VideoSettings {
    int SCREENROTATE = 0;       // RotationAngle
    int SCREENFILTER = 0;       // GraphicsFilter
    int REFRESHRATE = 0;        // index into the mode's rates (1 on), 0 default, -1 REFRESHCUSTOM
    int REFRESHCUSTOM = 50;
    int HARDSIDMODE = 0;        // 2: the card replays queued SID writes while lines render
    int PALETTEMODE = 0;        // 0 base colours, 1 PAL television blend, 2 PAL colours
    int COLORSATURATION = 100;  // percent, base colours
    int PALSATURATION = 1000, PALBRIGHTNESS = 0, PALCONTRAST = 1000, PALGAMMA = 1136;  // per mille
    int SCREENSHOTSTARTX = 0, SCREENSHOTSTOPX = 0, SCREENSHOTSTARTY = 0, SCREENSHOTSTOPY = 0;
    int MENUCOLOR0 = 6, MENUCOLOR1 = 14, MENUCOLOR2 = 12, MENUCOLOR3 = 1, MENUCOLOR4 = 10, MENUCOLOR5 = 11;
};
