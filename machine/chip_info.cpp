// The status records of the monitor's "VIC Status", "CIA1 Status" and
// "CIA2 Status" pages, filled through the peek in configuration 7.
#include "machine/chip_info.h"

#include "machine/handler_timing.h"

// Fills the monitor's flat integer records from two sources. Register values come through
// peekMemory, which avoids the side effects of a real read, while internal counters and latches
// are copied straight from the chip objects. The positions must match the layouts in chip_info.h,
// and a null record is ignored.
void getVicInfo(C64& c64, VicInfo* out) {
    if (!out) return;
    const VicII& vic = c64.vic;
    int* v = out->values;
    v[0] = static_cast<int>(c64.cycle - vic.vicRasterCycle);
    v[1] = static_cast<int>(vic.vicRaster);
    v[2] = static_cast<int>(vic.vicRasterCompare);
    uint8_t regs[46];
    peekMemory(c64, 0xD000, 46, regs, 7);
    // Register i lands at 3 + i, so $D020 (i = 32) is value 35 and the last, $D02D, is value 48.
    for (int i = 0; i < 46; i++) v[3 + i] = regs[i];
    v[49] = static_cast<int>(vic.spritedma);
    v[50] = static_cast<int>(vic.spriteIndexNext);
    for (int i = 0; i < 8; i++) v[51 + i] = static_cast<int>(vic.spriteindex[i]);
    v[59] = static_cast<int>(vic.gfxDmaRow);
    v[60] = static_cast<int>(vic.viccharindex);
    v[61] = static_cast<int>(vic.gfxCharIndex);
}

namespace {

void fillCiaInfo(C64& c64, const Cia6526& cia, uint32_t base, CiaInfo* out) {
    if (!out) return;
    uint8_t r[16];
    peekMemory(c64, base, 16, r, 7);
    int* v = out->values;
    v[0] = r[CiaPra];
    // The stored register beside the port as read: the two differ when an outside line pulls a pin
    // low.
    v[1] = static_cast<int>(cia.regs[CiaPra]);
    v[2] = r[CiaDdra];
    v[3] = r[CiaPrb];
    v[4] = static_cast<int>(cia.regs[CiaPrb]);
    v[5] = r[CiaDdrb];
    v[6] = r[CiaTaLo];
    v[7] = r[CiaTaHi];
    v[8] = static_cast<int>(cia.timer[0].latch & 0xFF);
    v[9] = static_cast<int>(cia.timer[0].latch >> 8);
    v[10] = r[CiaTbLo];
    v[11] = r[CiaTbHi];
    v[12] = static_cast<int>(cia.timer[1].latch & 0xFF);
    v[13] = static_cast<int>(cia.timer[1].latch >> 8);
    // A 6526 returns its flags, not its mask, at the ICR address, so both are taken from the
    // chip's own registers.
    v[24] = static_cast<int>(cia.regs[CiaMask]);
    v[25] = static_cast<int>(cia.regs[CiaFlags]);
    v[26] = static_cast<int>(cia.regs[CiaCra]);
    v[27] = static_cast<int>(cia.regs[CiaCrb]);
}

}  // namespace

void getCia1Info(C64& c64, CiaInfo* out) { fillCiaInfo(c64, c64.cia1, 0xDC00, out); }
void getCia2Info(C64& c64, CiaInfo* out) { fillCiaInfo(c64, c64.cia2, 0xDD00, out); }
