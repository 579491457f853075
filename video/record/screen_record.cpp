// The screen record: two recording halves of a VIC-II frame, the video
// standard's timing and the painter tables shared by every instance.
#include "video/record/screen_record.h"

#include <cstring>

// Gives the record its starting state and fills the two painter tables that all instances share.
// The constructor takes the first timing row, empties both halves, then clears the frame position
// and the drop counts. A later change of standard replaces the timing values but leaves recordings
// and position as they are.
int ScreenRecord::spriteXMap[512];
uint32_t ScreenRecord::colorReplicate[256];

namespace {

struct VideoStandard {
    uint32_t cyclesLine, linesFrame, pixelsLine, cyclesFrame;
};

constexpr VideoStandard videoStandards[3] = {
    {63, 312, 504, 19656},  // PAL
    {65, 263, 520, 17095},  // NTSC
    {64, 262, 512, 16768},  // old NTSC
};

void buildTables() {
    // Rotates a 504-pixel line by 104: x 24 gives 128, 399 gives 503, and 400 wraps to 0. Values
    // from 504 up map to themselves.
    for (int x = 0; x < 512; x++)
        ScreenRecord::spriteXMap[x] = x < 400 ? x + 104 : (x < 504 ? x - 400 : x);
    for (uint32_t b = 0; b < 256; b++) ScreenRecord::colorReplicate[b] = b * 0x01010101u;
}

}  // namespace

ScreenRecord::ScreenRecord() {
    buildTables();
    setVideoStandard(0);
    resetHalves();
    reset();
}

void ScreenRecord::setVideoStandard(int standard) {
    // Any number other than 1 or 2 selects row 0, so the index stays inside the table.
    const VideoStandard& v = videoStandards[(standard == 1 || standard == 2) ? standard : 0];
    cyclesLine = v.cyclesLine;
    linesFrame = v.linesFrame;
    pixelsLine = v.pixelsLine;
    cyclesFrame = v.cyclesFrame;
    buildTables();
}

void ScreenRecord::reset() {
    frameCounter = 0;
    screenRaster = screenCycle = screenPixel = 0;
    screenLastChar = screenLastColor = screenLastData = 0;
    nextIndex = 0;
    activeIndex = 0;
    screenEventCycle = endOfLog;
    screenNew = 1;
    screenBorder = 1;
    for (uint32_t& m : spriteGfxMode) m = 0;
    droppedChanges = droppedItems = droppedRows = 0;
}

void ScreenRecord::resetHalves() {
    for (Half& h : half) {
        std::memset(&h, 0, sizeof h);
        // The memset leaves cycle 0 here, which is not an end mark, so an empty log needs endOfLog
        // in its first entry.
        h.changeLog[0].cycle = endOfLog;
        h.spriteChanges[0].position = endOfList;
        h.middleBorderAtStart = 1;
    }
    screenEvents = 0;
    spriteEvents = 0;
    screenDmaChars = 0;
    screenDmaColors = 40;
    screenGfxDmaData = 0;
    spriteActiveSave = 0;
    lineSpriteDmaData = 0;
    for (uint32_t& i : spriteIndex) i = 0;
}
