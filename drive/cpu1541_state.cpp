// The drive processor's part of the drive's state: its own "CPU1541"
// header, the 64 K cells as bytes, the registers, the status byte with the
// flag words and the request, mode and line words.
//
// Between runs N, Z and C live in the processor's status words and D, I and
// V in the flag words, which events change while the processor runs.
// "SR" is saved as the whole current status, so N and Z (which have no word
// of their own in the file) come back from it; C comes from "c" (bit 8),
// D, I and V from their words.
#include <algorithm>
#include <vector>

#include "drive/cpu1541.h"
#include "foundation/state_file.h"

namespace {

struct WordField {
    const char* tag;
    uint32_t CPU1541::*field;
};

const WordField wordFields[] = {
    {"exception", &CPU1541::requests},
    {"mode", &CPU1541::mode},
    {"irq", &CPU1541::irq},
    {"nmi", &CPU1541::nmi},
    {"irqenable", &CPU1541::irqUnmasked},
    {"nmienable", &CPU1541::nmiArmed},
    {"reg", &CPU1541::reservedStateWord},
    {"addr", &CPU1541::writeAddress},
    {"cyleft", &CPU1541::parkedCountdown},
};

// The only requests that can be pending between two runs of the drive.
constexpr uint32_t pendingRequests = RequestInterrupt | RequestPcWrap;

}  // namespace

int CPU1541::saveState(StateWriter& w) {
    uint8_t a, x, y, sr, sp;
    uint16_t pc;
    getRegisters(&a, &x, &y, &sr, &sp, &pc);
    w.writeInt("CPU1541", 1);
    w.writeBytes("c1541Mem", memory, int(sizeof memory));
    w.writeUInt("PC", pc);
    w.writeUInt("A", a);
    w.writeUInt("X", x);
    w.writeUInt("Y", y);
    w.writeUChar("SP", sp);
    w.writeUInt("SR", sr);
    w.writeUInt("c", uint32_t(sr) << 8);
    w.writeUInt("d", flags.d);
    w.writeUInt("i", flags.i);
    w.writeUInt("v", flags.vw);
    for (const WordField& f : wordFields)
        w.writeUInt(f.tag, this->*f.field);
    return 1;
}

// Every record missing keeps the value the drive had before (its power-on
// value when the drive loads).
int CPU1541::loadState(StateReader& r) {
    int32_t version = 0;
    r.readInt("CPU1541", &version, 1);
    std::vector<uint8_t> cells(sizeof memory);
    if (r.readBytes("c1541Mem", cells.data(), int(cells.size())))
        std::copy(cells.begin(), cells.end(), memory);

    uint8_t a0, x0, y0, sr0, sp;
    uint16_t pc0;
    getRegisters(&a0, &x0, &y0, &sr0, &sp, &pc0);
    uint32_t pc = pc0, a = a0, x = x0, y = y0;
    uint32_t sr = sr0, c = uint32_t(sr0) << 8;
    uint32_t d = flags.d, i = flags.i, v = flags.vw;
    r.readUInt("PC", &pc);
    r.readUInt("A", &a);
    r.readUInt("X", &x);
    r.readUInt("Y", &y);
    r.readUChar("SP", &sp);
    r.readUInt("SR", &sr);
    r.readUInt("c", &c);
    r.readUInt("d", &d);
    r.readUInt("i", &i);
    r.readUInt("v", &v);
    const uint32_t status = (sr & 0x82) | ((c >> 8) & 1) | ((v & 0x80) ? 0x40 : 0) | 0x30 | (d & 8) | (i & 4);
    setRegisters(int(a), int(x), int(y), int(status), sp, int(pc & 0xFFFF));
    flags.vw = v;   // the word as it was: the byte-ready line writes it whole

    for (const WordField& f : wordFields)
        r.readUInt(f.tag, &(this->*f.field));
    requests &= pendingRequests;
    irq &= 1;
    nmi &= 1;
    irqUnmasked &= 1;
    nmiArmed &= 1;
    return 1;
}
