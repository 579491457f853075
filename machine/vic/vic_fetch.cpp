// The VIC-II's memory side: the 16 KB it sees (character ROM in banks 0 and
// 2, the cartridge in Ultimax mode), the character row fetch of a bad line,
// the graphics fetched per column in the current mode, the row and video
// counters with the display and idle states. Everything fetched goes into the
// recording half of the screen record.
#include <algorithm>
#include <cstring>

#include "machine/c64.h"

uint32_t VicII::viewByte(uint32_t offset) const {
    const uint32_t address = vic16Kbase + (offset & 0x3FFF);
    if (c64.mmuBank == 1) return *c64.vicViewPointer(address, 1) & 0xFF;
    if ((address & 0x7000) == 0x1000) return c64.romCells[0xD000 + (address & 0xFFF)] & 0xFF;
    return c64.ramCells[address] & 0xFF;
}

uint32_t VicII::bankRamByte(uint32_t offset) const {
    return c64.ramCells[vic16Kbase + (offset & 0x3FFF)] & 0xFF;
}

void VicII::charDma(uint32_t s) {
    ScreenRecord& rec = record();
    logChange(vicRasterCycle + s + 2, changeNextRow, 0);
    uint32_t P = nextRowIndex;
    if (P + ScreenRecord::rowValues > uint32_t(ScreenRecord::charValues)) {
        // A frame with more rows than the half holds keeps refetching its last.
        rec.droppedRows++;
        P = ScreenRecord::charValues - ScreenRecord::rowValues;
    }
    uint32_t previous[ScreenRecord::rowValues];
    std::memcpy(previous, currentRow(), sizeof previous);
    uint32_t* row = &rec.half[recordingHalf].rowData[P];
    const uint32_t* colours = c64.colorRamCells;
    const uint32_t bus = c64.cpu.lastReadData & 15;
    auto fresh = [&](int c) {
        const uint32_t index = (viccharindex + uint32_t(c)) & 0x3FF;
        row[c] = viewByte(matrixBase + index);
        row[40 + c] = colours[index] & 15;
    };
    auto open = [&](int c) {
        row[c] = 0xFF;
        row[40 + c] = bus;
    };
    auto keep = [&](int c) {
        row[c] = previous[c];
        row[40 + c] = previous[40 + c];
    };
    const int si = int(s);
    if (s == 11) {
        gfxDmaRow = 0;
        for (int c = 0; c < 40; c++) fresh(c);
    } else if (viccharindexadd >= 40) {
        if (s <= 13) gfxDmaRow = 0;
        for (int c = 0; c < 40; c++) {
            if (c <= si - 15) keep(c);
            else if (c <= si - 12) open(c);
            else fresh(c);
        }
    } else {
        const int n = int(viccharindexadd);
        if (s <= 13) gfxDmaRow = 0;
        const int k = std::max(0, std::min({si - 11, 3, n}));
        for (int c = 0; c < 40; c++) {
            if (c < k) open(c);
            else if (c < n) fresh(c);
            else keep(c);
        }
    }
    charDmaHalf = recordingHalf;
    charDmaData = P;
    nextRowIndex = P + ScreenRecord::rowValues;
    replanCollisions(vicRasterCycle + s);
}

// The g-access address in mode (ECM x 4 + BMM x 2 + MCM) for the video-matrix
// byte code and video counter vc: bitmap modes read by vc, text modes by
// code; with ECM set address bits 9 and 10 read 0 (in text that leaves 64
// characters; the invalid modes fetch this way too, only their picture is
// black).
uint32_t VicII::gAccessAddress(uint32_t mode, uint32_t code, uint32_t vc) const {
    const uint32_t rc = gfxDmaRow & 7;
    uint32_t address = (mode & 2) ? (charBase & 0x2000) + (vc & 0x3FF) * 8 + rc : charBase + (code & 0xFF) * 8 + rc;
    if (mode & 4) address &= ~0x600u;
    return address;
}

uint32_t VicII::graphicsByte(int32_t column) const {
    const uint32_t i = uint32_t(column - (40 - int32_t(viccharindexadd)));
    return viewByte(gAccessAddress(gfxDmaMode & 7, currentRow()[i], gfxCharIndex + i));
}

void VicII::renderGraphicsColumns(int32_t upTo) {
    if (!vicgfxenable) return;
    if (upTo > 40) upTo = 40;
    const int32_t skipped = 40 - int32_t(viccharindexadd);
    const int32_t start = std::max(gfxReadRowX, skipped);
    gfxReadRowX = upTo;
    if (upTo <= start) return;
    gfxLineFetched = 1;
    uint32_t* out = &record().half[recordingHalf].gfxData[gfxDmaDataLine];
    const uint32_t mode = gfxDmaMode & 7;
    const uint32_t* codes = currentRow();
    for (int32_t col = start; col < upTo; col++) {
        const uint32_t i = uint32_t(col - skipped);
        out[col] = viewByte(gAccessAddress(mode, codes[i], gfxCharIndex + i));
    }
}

void VicII::recordColumnsBefore(uint32_t now) {
    const uint32_t lc = now - vicRasterCycle;
    if (lc >= 15 && lc <= 56) renderGraphicsColumns(int32_t(lc) - 14);
}

void VicII::beginDisplayState(uint32_t now, uint32_t rowEndAt) {
    if (vicgfxenable) return;
    vicgfxenable = 1;
    logChange(now, changeIdleToDisplay, 0);
    rowEndCy = rowEndAt;
}

uint32_t VicII::charIndexEvent() {
    const uint32_t E = c64.eventcy;
    renderGraphicsColumns(40);
    gfxReadRowX = 0;
    if (gfxDmaRow == 7) {
        viccharindex = (viccharindex + viccharindexadd) & 0x3FF;
        viccharindexadd = 40;
        if (!((vicRaster ^ regs[VicControl1]) & 7) && vicRaster >= 0x30 && vicRaster <= 0xF7) {
            gfxDmaRow = 0;
            rowEndCy = E + c64.cyclesLine;
        } else {
            logChange(E, changeDisplayToIdle, 0);
            vicgfxenable = 0;
            rowEndCy = idle;
        }
    } else {
        gfxDmaRow++;
        rowEndCy = E + c64.cyclesLine;
    }
    updateEvents();
    return c64.chainNextEvent(E);
}
