// The machine's part of a snapshot, the section "C64": the scheduler slots,
// every chip's registers and latches by name, the nested sections of the
// processor (with the memory), the SID, the screen record, each drive and
// the tape deck, the REU and its memory.
//
// A snapshot is outside input. Loading reads the whole section into a
// staging machine first and checks every count, index and cursor there;
// only a section that passes is read again into this machine, so a refused
// file leaves the running machine as it was. A record that is simply
// missing keeps its reset value. Each part of the section searches only its
// own records, so a record missing from one part is never taken from the
// next. What follows from other values (handler variants, tag maps, group
// minima, the map in force) is rebuilt, not read. The cartridge is not part
// of the section: an attached one stays, with its registers reset.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "foundation/state_file.h"
#include "machine/c64.h"

namespace {

// One record of 32-bit words (a single value when count is 1). Bytes holds
// the members kept as bytes in the machine and as words in the file.
struct Field {
    const char* tag;
    int count;
    uint32_t* (*words)(C64&);
    uint8_t* (*bytes)(C64&);
};

template <class T>
uint32_t* asWords(T* p) {
    static_assert(sizeof(T) == 4, "a 32-bit member");
    return reinterpret_cast<uint32_t*>(p);
}

#define WORD(tag, member) {tag, 1, [](C64& m) { return asWords(&(m.member)); }, nullptr}
#define WORDS(tag, n, member) {tag, n, [](C64& m) { return asWords(&(m.member)[0]); }, nullptr}
#define BYTES(tag, n, member) {tag, n, nullptr, [](C64& m) { return &(m.member)[0]; }}

// Scheduler slots, group minima and the frame timing, before the nested
// sections.
const Field headFields[] = {
    WORD("rastercy", rastercy), WORD("eventcy", eventcy), WORD("notdmaeventcy", notdmaeventcy),
    WORD("notdmaeventtype", notdmaeventtype), WORD("dmacy", dmacy), WORD("stopcy", stopcy),
    WORD("exceptioncy", exceptioncy), WORD("incy", incy), WORD("indata", indata),
    WORD("viccy", vic.groupCy), WORD("vicdata", vic.groupType), WORD("cia1cy", cia1.groupCy),
    WORD("cia1data", cia1.groupType), WORD("cia2cy", cia2.groupCy), WORD("cia2data", cia2.groupType),
    WORD("vicSpriteOncy", vic.spriteOnCy), WORD("vicCharcy", vic.badLineCy), WORD("vicDmacy", vic.rowFetchCy),
    WORD("vicCharIndexcy", vic.rowEndCy), WORD("vicBordercy", vic.borderCy), WORD("vicGfxReadcy", vic.rasterLineCy),
    WORD("vicSpriteIndexcy", vic.spriteCounterCy), WORD("lightPency", input.lightPency), WORD("reuCy", reu.cy),
    WORD("cycle", cycle), WORD("cyclesFrame", cyclesFrame), WORD("cyclesLine", cyclesLine),
    WORD("linesFrame", linesFrame), WORD("waitDma", waitDma),
};

// Everything after the nested sections up to the REU, in file order.
const Field tailFields[] = {
    WORD("serC64Out", serialBus.serC64Out), WORD("serC64In", serialBus.serC64In),
    WORDS("serC1541Out", 4, serialBus.serC1541Out),
    WORD("parC64Out", parallelCable.parC64Out), WORD("parC64In", parallelCable.parC64In),
    WORD("parC64InFlag", parallelCable.parC64InFlag), WORD("parC64OutFlag", parallelCable.parC64OutFlag),
    WORD("cia1TodCounter", cia1.todCounter), WORDS("cia1Tod", 4, cia1.tod), WORDS("cia1TodLatch", 4, cia1.todLatch),
    WORDS("cia1TodAlarm", 4, cia1.todAlarm), WORD("cia1TodLatchOn", cia1.todLatchOn),
    // CIA2 keeps its alarm before its latch.
    WORD("cia2TodCounter", cia2.todCounter), WORDS("cia2Tod", 4, cia2.tod), WORDS("cia2TodAlarm", 4, cia2.todAlarm),
    WORDS("cia2TodLatch", 4, cia2.todLatch), WORD("cia2TodLatchOn", cia2.todLatchOn),
    WORD("cia1Todcy", cia1.todcy), WORD("cia2Todcy", cia2.todcy), WORD("cia1ShiftCounter", cia1.shiftCounter),
    WORD("cia2ShiftCounter", cia2.shiftCounter),
    WORD("cia1TimerAActioncy", cia1.timer[0].actioncy), WORD("cia1TimerBActioncy", cia1.timer[1].actioncy),
    WORD("cia2TimerAActioncy", cia2.timer[0].actioncy), WORD("cia2TimerBActioncy", cia2.timer[1].actioncy),
    WORD("cia1TimerAActiondata", cia1.timer[0].actiondata), WORD("cia1TimerBActiondata", cia1.timer[1].actiondata),
    WORD("cia2TimerAActiondata", cia2.timer[0].actiondata), WORD("cia2TimerBActiondata", cia2.timer[1].actiondata),
    WORD("cia1TimerAActionState", cia1.timer[0].actionState),
    WORD("cia1TimerBActionState", cia1.timer[1].actionState),
    WORD("cia2TimerAActionState", cia2.timer[0].actionState),
    WORD("cia2TimerBActionState", cia2.timer[1].actionState),
    WORD("cia1TimerAState", cia1.timer[0].state), WORD("cia1TimerBState", cia1.timer[1].state),
    WORD("cia2TimerAState", cia2.timer[0].state), WORD("cia2TimerBState", cia2.timer[1].state),
    WORD("cia1TimerALoad", cia1.timer[0].load), WORD("cia1TimerBLoad", cia1.timer[1].load),
    WORD("cia2TimerALoad", cia2.timer[0].load), WORD("cia2TimerBLoad", cia2.timer[1].load),
    WORD("cia1TimerBAgain", cia1.timerBAgain), WORD("cia2TimerBAgain", cia2.timerBAgain),
    WORD("cia1CheckIrqcy", cia1.checkcy), WORD("cia2CheckNmicy", cia2.checkcy),
    WORD("cia1ClrPB6cy", cia1.clrPBcy[0]), WORD("cia1ClrPB7cy", cia1.clrPBcy[1]),
    WORD("cia2ClrPB6cy", cia2.clrPBcy[0]), WORD("cia2ClrPB7cy", cia2.clrPBcy[1]),
    WORD("vicSpriteOndata", vic.vicSpriteOndata), WORD("vicSpriteLowest", vic.vicSpriteLowest),
    WORD("vicRaster", vic.vicRaster), WORD("vicRasterCycle", vic.vicRasterCycle),
    WORD("vicRasterCompare", vic.vicRasterCompare), WORD("vicgfxenable", vic.vicgfxenable),
    WORD("viccharindex", vic.viccharindex), WORD("viccharindexadd", vic.viccharindexadd),
    WORD("vicBlank", vic.vicBlank), WORD("vicMiddleBorder", vic.vicMiddleBorder),
    WORD("vicIdleGfxAddr", vic.vicIdleGfxAddr), WORD("vicGfxScrollOffset", vic.vicGfxScrollOffset),
    WORD("sidCy", sidCy), WORD("irqvic", vic.interruptLine), WORD("irqcia1", cia1.interruptLine),
    WORD("nmicia2", cia2.interruptLine), WORD("nmirestore", input.nmirestore),
    WORD("nochardma", vic.noTakeoverPending), WORD("spritedma", vic.spritedma),
    WORD("mmuind", processorPort), WORD("mmuBank", mmuBank), WORD("mos6510ddr", mos6510ddr),
    WORD("mos6510in", mos6510in), WORD("mos6510out", mos6510out), WORD("enableC1541", enableC1541),
    WORD("enableParallell", enableParallelCable),
    BYTES("keymatrix1", 8, input.keymatrix1), BYTES("keymatrix2", 8, input.keymatrix2),
    WORD("keylshift", input.keylshift), WORDS("keyStatus", 128, input.keyStatus),
    WORD("keyboardCy", input.keyboardCy),
    BYTES("keyboardData1", 8, input.keyboardData1), BYTES("keyboardData2", 8, input.keyboardData2),
    WORD("restoreCy", input.restoreCy), WORD("joystick1", input.joystick1), WORD("joystick2", input.joystick2),
    WORD("joystickCy", input.joystickCy), WORD("joystickData1", input.joystickData1),
    WORD("joystickData2", input.joystickData2), WORD("cia1PBAnd", cia1.pbAnd), WORD("cia1PBOr", cia1.pbOr),
    WORD("cia1PBToggle", cia1.pbToggle), WORD("cia2PBAnd", cia2.pbAnd), WORD("cia2PBOr", cia2.pbOr),
    WORD("cia2PBToggle", cia2.pbToggle), WORD("paddleX1", input.paddleX1), WORD("paddleY1", input.paddleY1),
    WORD("paddleX2", input.paddleX2), WORD("paddleY2", input.paddleY2),
    WORD("lightPenEnable", input.lightPenEnable), WORD("keyReadPortB", input.keyReadPortB),
    WORD("keyReadPortA", input.keyReadPortA),
    WORD("systemMode", systemMode), WORD("spriteLastOnX", spriteLastOnX), WORD("systemFreq", systemFreq),
    WORD("cycles1541", cycles1541),
    WORD("cia1TimerALatch", cia1.timer[0].latch), WORD("cia1TimerBLatch", cia1.timer[1].latch),
    WORD("cia2TimerALatch", cia2.timer[0].latch), WORD("cia2TimerBLatch", cia2.timer[1].latch),
    WORD("cia1TimerACounter", cia1.timer[0].counter), WORD("cia1TimerBCounter", cia1.timer[1].counter),
    WORD("cia2TimerACounter", cia2.timer[0].counter), WORD("cia2TimerBCounter", cia2.timer[1].counter),
    WORD("cia1TimerAIrqL", cia1.timer[0].irqL), WORD("cia1TimerBIrqL", cia1.timer[1].irqL),
    WORD("cia2TimerAIrqL", cia2.timer[0].irqL), WORD("cia2TimerBIrqL", cia2.timer[1].irqL),
    WORD("cia1TimerANullRun", cia1.timer[0].nullRun), WORD("cia1TimerBNullRun", cia1.timer[1].nullRun),
    WORD("cia2TimerANullRun", cia2.timer[0].nullRun), WORD("cia2TimerBNullRun", cia2.timer[1].nullRun),
    WORDS("mos6566VIC", 64, vic.regs), WORDS("mos6581SID", 32, mos6581SID),
    WORDS("mos6526CIA1", 32, cia1.regs), WORDS("mos6526CIA2", 32, cia2.regs),
    WORD("gfxDmaRow", vic.gfxDmaRow), WORD("gfxDmaMode", vic.gfxDmaMode), WORD("gfxCharIndex", vic.gfxCharIndex),
    WORD("gfxReadRowX", vic.gfxReadRowX), WORD("spriteSaveIndexMax", vic.nextSpriteItem),
    WORDS("spriteSaveIndex", 9, vic.spriteListTails),
    WORD("saveVicDataIndex", vic.recordingHalf), WORD("lastVicFrame", vic.lastHandOverFrame),
    WORD("vicSpriteIndexX", vic.vicSpriteIndexX), WORDS("spriteindex", 8, vic.spriteindex),
    WORD("spriteIndexNext", vic.spriteIndexNext), WORD("spriteIndexOldNext", vic.spriteIndexOldNext),
    WORDS("spriteStart", 8, vic.spriteStart),
    WORDS("spritepixels[0]", 2, vic.spritepixels[0]), WORDS("spritepixels[1]", 2, vic.spritepixels[1]),
    WORDS("spritepixels[2]", 2, vic.spritepixels[2]), WORDS("spritepixels[3]", 2, vic.spritepixels[3]),
    WORDS("spritepixels[4]", 2, vic.spritepixels[4]), WORDS("spritepixels[5]", 2, vic.spritepixels[5]),
    WORDS("spritepixels[6]", 2, vic.spritepixels[6]), WORDS("spritepixels[7]", 2, vic.spritepixels[7]),
    WORD("spriteValid", vic.spriteValid), WORD("spriteSprSprNextPos", vic.spriteSprSprNextPos),
    WORD("spriteSprSprPossible", vic.spriteSprSprPossible), WORD("spriteirq2trg", vic.backgroundCollisionRaised),
    WORD("spriteirq4trg", vic.spriteCollisionRaised), WORDS("spriteLen", 8, vic.spriteLen),
    WORD("vic16Kbase", vic.vic16Kbase), WORD("vicvideobase", vic.charBase), WORD("viccharbase", vic.matrixBase),
};

// Kept beyond the classic records so that a loaded machine runs on exactly
// as the saved one would: the random source, the line's fetch flag and the
// line cursors, the pending traps and the CIAs' short-lived latches. Each is
// optional; a file without them loads with their reset values.
const Field exactnessFields[] = {
    WORD("randomState", random.state), WORD("gfxLineFetched", vic.gfxLineFetched),
    WORD("gfxDmaDataLine", vic.gfxDmaDataLine), WORD("spriteDmaDataLine", vic.spriteDmaDataLine),
    WORDS("spriteRestart", 8, vic.spriteRestart),
    // The pending traps as {address, state} pairs.
    {"pendingTraps", 2 * C64::maxPendingTraps, [](C64& m) { return &m.pendingTraps[0].address; }, nullptr},
    WORD("cia1TimerAStartControl", cia1.timer[0].startControl),
    WORD("cia1TimerBStartControl", cia1.timer[1].startControl),
    WORD("cia2TimerAStartControl", cia2.timer[0].startControl),
    WORD("cia2TimerBStartControl", cia2.timer[1].startControl),
    WORD("cia1LastIcrReadAt", cia1.lastIcrReadAt), WORD("cia1LastIcrValue", cia1.lastIcrValue),
    WORD("cia1SerialFlagAt", cia1.serialFlagAt), WORD("cia1AssertUnflagged", cia1.assertUnflagged),
    WORD("cia1AlarmEqual", cia1.alarmEqual),
    WORD("cia2LastIcrReadAt", cia2.lastIcrReadAt), WORD("cia2LastIcrValue", cia2.lastIcrValue),
    WORD("cia2SerialFlagAt", cia2.serialFlagAt), WORD("cia2AssertUnflagged", cia2.assertUnflagged),
    WORD("cia2AlarmEqual", cia2.alarmEqual),
};

#undef WORD
#undef WORDS
#undef BYTES

static_assert(sizeof(C64::PendingTrap) == 8 && offsetof(C64::PendingTrap, trapState) == 4,
              "two words a pending trap, with no gap");

void writeFields(C64& m, StateWriter& w, const Field* fields, size_t n) {
    for (size_t k = 0; k < n; k++) {
        const Field& f = fields[k];
        if (f.bytes) {
            const uint8_t* b = f.bytes(m);
            std::vector<uint32_t> words(b, b + f.count);
            w.writeUIntArray(f.tag, words.data(), f.count);
        } else if (f.count == 1) {
            w.writeUInt(f.tag, *f.words(m));
        } else {
            w.writeUIntArray(f.tag, f.words(m), f.count);
        }
    }
}

// A record missing or of the wrong size leaves its member as it was.
void readFields(C64& m, StateReader& r, const Field* fields, size_t n) {
    for (size_t k = 0; k < n; k++) {
        const Field& f = fields[k];
        if (f.bytes) {
            std::vector<uint32_t> words(size_t(f.count));
            if (r.readUIntArray(f.tag, words.data(), f.count)) {
                uint8_t* b = f.bytes(m);
                for (int i = 0; i < f.count; i++) b[i] = uint8_t(words[size_t(i)]);
            }
        } else if (f.count == 1) {
            r.readUInt(f.tag, f.words(m));
        } else {
            r.readUIntArray(f.tag, f.words(m), f.count);
        }
    }
}

template <size_t N>
void writeFields(C64& m, StateWriter& w, const Field (&fields)[N]) {
    writeFields(m, w, fields, N);
}
template <size_t N>
void readFields(C64& m, StateReader& r, const Field (&fields)[N]) {
    readFields(m, r, fields, N);
}

// The parts of the section in file order, by the tag of their first record,
// and the sections that follow it. "serC64Out" begins the records after the
// nested sections.
enum Part { HeadPart = -1, CpuPart, SidPart, VicPart, DriveCountPart, DrivePart, TapePart, TailPart, AfterSection };
const char* const partStarts[] = {"CPU6510", "SID", "VIC", "c1541Nr", "CPU1541", "C2N",
                                  "serC64Out", "IMAGEHANDLER", "MENU"};
constexpr int partStartCount = int(sizeof partStarts / sizeof partStarts[0]);

bool isTag(const String& tag, const char* text) { return std::strcmp(tag.c_str(), text) == 0; }

// 1 when the record at the reading position is the header of part p.
int atPart(StateReader& r, Part p) {
    uint64_t at = r.tell();
    String tag;
    return r.walkRecord(&at, &tag) && isTag(tag, partStarts[p]);
}

// Where part p ends: at the first record after its own header that starts
// a later part, or where the records end.
uint64_t partEnd(StateReader& r, Part p) {
    uint64_t at = r.tell();
    String tag;
    bool header = p != HeadPart;
    for (uint64_t start = at; r.walkRecord(&at, &tag); start = at) {
        if (header) {
            header = false;
            continue;
        }
        for (int k = int(p) + 1; k < partStartCount; k++)
            if (isTag(tag, partStarts[k])) return start;
    }
    return at;
}

// A part reads inside its own bound; reading goes on at the bound.
template <class Read>
auto readPart(StateReader& r, Part p, Read read) {
    r.boundSearch(partEnd(r, p));
    auto result = read();
    r.leaveBound();
    return result;
}

constexpr uint32_t idleSlot = 0xFFFF;

// The six record cursors, two records each: a half, then an index inside
// that half's array.
const char* const cursorPairTags[12] = {
    "vicCharDmaData1", "vicCharDmaData2", "charDmaData1",      "charDmaData2",
    "colorDmaData1",   "colorDmaData2",   "spriteActiveSave1", "spriteActiveSave2",
    "gfxsavedata1",    "gfxsavedata2",    "spriteSaveData1",   "spriteSaveData2",
};

// 1 when every record from the start of the file to its end is whole.
int recordsWhole(StateReader& r) {
    uint64_t at = 0;
    String tag;
    while (r.walkRecord(&at, &tag)) {
    }
    return at == r.size();
}

}  // namespace

int C64::saveState(StateWriter& w) {
    w.writeInt("C64", 1);
    writeFields(*this, w, headFields);
    cpu.saveState(w);
    sid.saveState(w);
    screenRecord.saveState(w);
    w.writeInt("c1541Nr", c1541Nr);
    for (int i = 0; i < c1541Nr; i++) drive[i]->saveState(w);
    c2n.saveState(w);
    writeFields(*this, w, tailFields);
    const int32_t reuOn = reu.enabled, reuState = reu.state, reuSize = reu.size;
    w.writeInt("reuEnabled", reuOn);
    w.writeInt("reuState", reuState);
    w.writeBytes("reuRegs", reu.regs, 32);
    w.writeInt("reuSize", reuSize);
    w.writeUInt("reuMask", reu.mask);
    if (reu.enabled && reu.ram) w.writeBytes("reuRam", reu.ram, reu.size * 65536);
    w.writeUInt("reuAddrC64", reu.addrC64);
    w.writeUInt("reuAddrREU", reu.addrREU);
    w.writeUInt("reuLen", reu.len);
    w.writeInt("resetMemoryPattern", resetMemoryPattern);
    w.writeUInt("frameCounter", frameCounter);
    const uint32_t pairs[12] = {
        vic.recordingHalf, vic.nextRowIndex, vic.charDmaHalf, vic.charDmaData,
        vic.charDmaHalf,   vic.charDmaData + 40, vic.recordingHalf, vic.vicRaster,
        vic.recordingHalf, vic.changeLogEnd, vic.recordingHalf, vic.nextSpriteItem,
    };
    for (int k = 0; k < 12; k++) w.writeUInt(cursorPairTags[k], pairs[k]);
    writeFields(*this, w, exactnessFields);
    return 1;
}

int C64::loadState(StateReader& r) {
    stateLoadFault = nullptr;
    if (!r.isOpen()) {
        stateLoadFault = "the file cannot be read";
        return 0;
    }
    if (!recordsWhole(r)) {
        stateLoadFault = "the file is damaged (a record is cut)";
        return 0;
    }
    const uint64_t start = r.tell();
    if (!staging) staging = std::make_unique<C64>(random.state);
    // The staging machine's own settings are this one's, so that what
    // depends on them is checked as it will be here.
    staging->resetMemoryPattern = resetMemoryPattern;
    const char* fault = staging->readSection(r, systemMode);
    r.seek(start);
    if (fault) {
        stateLoadFault = fault;
        return 0;
    }
    const SystemMode mode = staging->systemMode;
    fault = readSection(r, mode);
    if (fault) {
        // Only a fault of the staging machine's own can get here: the
        // machine starts afresh rather than run half-loaded.
        stateLoadFault = fault;
        hardReset();
        return 0;
    }
    return 1;
}

const char* C64::readSection(StateReader& r, SystemMode modeFirst) {
    int32_t version = 0;
    if (!r.readInt("C64", &version, 1)) return "no machine section (\"C64\")";
    setSystemMode(modeFirst);
    hardReset();
    // The cartridge is not in the section: its memory mode is the one its
    // reset gave it.
    const int32_t cartridgeMode = mmuBank;
    const bool cartridgeActive = cartridge.present && cartridge.enabled;

    readPart(r, HeadPart, [&] {
        readFields(*this, r, headFields);
        return 1;
    });
    if (!atPart(r, CpuPart)) return "no processor section (\"CPU6510\")";
    readPart(r, CpuPart, [&] { return cpu.loadState(r); });
    if (atPart(r, SidPart)) readPart(r, SidPart, [&] { return sid.loadState(r); });
    if (atPart(r, VicPart) && !readPart(r, VicPart, [&] { return screenRecord.loadState(r); }))
        return "the screen record is out of range";

    int32_t drives = c1541Nr;
    readPart(r, DriveCountPart, [&] { return r.readInt("c1541Nr", &drives, 0); });
    if (drives < 1 || drives > maxDrives) return "the drive count is out of range";
    setDriveCount(drives);
    for (int i = 0; i < drives; i++) {
        // Each drive bounds its own records.
        if (!atPart(r, DrivePart) || !drive[i]->loadState(r)) return "a drive section (\"CPU1541\") is missing";
    }
    if (atPart(r, TapePart)) readPart(r, TapePart, [&] { return c2n.loadState(r); });

    struct Stored {
        int32_t reuOn = 0, reuState = 0, reuSize = 2;
        uint32_t reuMask = 2 * 65536 - 1, reuAddrC64 = 0, reuAddrREU = 0, reuLen = 0;
        uint8_t reuRegs[32] = {};
        std::vector<uint8_t> reuRam;
        uint32_t reuRamLength = 0;
        uint32_t pairs[12] = {};
        int pairFound[12] = {};
    } s;
    s.reuOn = reu.enabled;
    s.reuState = reu.state;
    s.reuSize = reu.size;
    s.reuMask = reu.mask;
    std::memcpy(s.reuRegs, reu.regs, sizeof s.reuRegs);
    s.reuAddrC64 = reu.addrC64;
    s.reuAddrREU = reu.addrREU;
    s.reuLen = reu.len;
    readPart(r, TailPart, [&] {
        readFields(*this, r, tailFields);
        r.readInt("reuEnabled", &s.reuOn, 0);
        r.readInt("reuState", &s.reuState, 0);
        r.readBytes("reuRegs", s.reuRegs, 32);
        r.readInt("reuSize", &s.reuSize, 0);
        r.readUInt("reuMask", &s.reuMask);
        uint64_t position = 0;
        const uint64_t here = r.tell();
        if (s.reuOn == 1 && s.reuSize >= 2 && s.reuSize <= 256 &&
            r.findTag("reuRam", &position, 0, &s.reuRamLength)) {
            r.seek(here);
            if (s.reuRamLength == uint32_t(s.reuSize) * 65536u) {
                s.reuRam.resize(s.reuRamLength);
                if (!r.readBytes("reuRam", s.reuRam.data(), int(s.reuRamLength))) s.reuRam.clear();
            }
        }
        r.readUInt("reuAddrC64", &s.reuAddrC64);
        r.readUInt("reuAddrREU", &s.reuAddrREU);
        r.readUInt("reuLen", &s.reuLen);
        r.readInt("resetMemoryPattern", &resetMemoryPattern, 0);
        r.readUInt("frameCounter", &frameCounter);
        for (int k = 0; k < 12; k++) s.pairFound[k] = r.readUInt(cursorPairTags[k], &s.pairs[k]);
        readFields(*this, r, exactnessFields);
        return 1;
    });

    // ---- range checks: every value that indexes or counts ----
    if (systemMode != SystemModePal && systemMode != SystemModeNtsc && systemMode != SystemModeNtscOld)
        return "the system mode is out of range";
    const SystemTiming& timing = systemTiming(systemMode);
    if (cycle >= timing.cyclesFrame) return "the current cycle lies outside the frame";
    // The SID catches up from sidCy to each access: never from the future,
    // never for more than a frame.
    if (sidCy > cycle) return "the SID's time (\"sidCy\") is out of range";
    const uint32_t slots[] = {dmacy, exceptioncy, vic.rasterLineCy, vic.borderCy, vic.badLineCy, vic.rowFetchCy,
                              vic.rowEndCy, vic.spriteOnCy, vic.spriteCounterCy, input.lightPency,
                              input.keyboardCy, input.joystickCy, input.restoreCy, cia1.checkcy, cia2.checkcy,
                              cia1.todcy, cia2.todcy, cia1.timer[0].actioncy, cia1.timer[1].actioncy,
                              cia2.timer[0].actioncy, cia2.timer[1].actioncy, cia1.clrPBcy[0], cia1.clrPBcy[1],
                              cia2.clrPBcy[0], cia2.clrPBcy[1]};
    for (uint32_t slot : slots)
        if (slot != idleSlot && slot < cycle) return "an event lies before the current cycle";
    // A playing tape's next pulse is due whatever its time reads.
    if (c2n.isPulseDue() && c2n.tapecy < cycle) return "the tape's next pulse lies before the current cycle";
    if (s.reuOn && s.reuState != ReuIdle && reu.cy < cycle) return "the REU's transfer lies before the current cycle";
    for (const Cia6526* c : {&cia1, &cia2})
        for (const CiaTimer& t : c->timer) {
            if (t.irqL != idleTimerEvent && t.irqL < cycle) return "a CIA timer lies before the current cycle";
            if (t.state > CiaTimerCountingA || t.actionState > CiaStepPlain1 || t.nullRun < 0 || t.nullRun > 2)
                return "a CIA timer state is out of range";
        }
    if (mmuBank < 0 || mmuBank >= memoryModeCount) return "the memory mode (\"mmuBank\") is out of range";
    if (vic.vic16Kbase & ~0xC000u) return "the VIC-II bank is out of range";
    if (vic.charBase > 0x3800 || (vic.charBase & 0x7FF) || vic.matrixBase > 0x3C00 || (vic.matrixBase & 0x3FF))
        return "a VIC-II base is out of range";
    if (vic.vicRaster >= timing.linesFrame || vic.vicRasterCycle >= timing.cyclesFrame)
        return "the raster position is out of range";
    // The raster line step comes a line after the line's start, or, right
    // after the frame wrap, in cycle 1 with the last line still counted; a
    // step anywhere else would never reach the frame's end.
    const bool inLine = vic.vicRasterCycle == vic.vicRaster * timing.cyclesLine &&
                        vic.rasterLineCy == vic.vicRasterCycle + timing.cyclesLine;
    const bool afterWrap =
        vic.vicRaster == timing.linesFrame - 1 && vic.vicRasterCycle == 0 && vic.rasterLineCy == 1;
    if (!inLine && !afterWrap) return "the raster line step is out of place";
    if (vic.gfxDmaMode > 7 || vic.gfxDmaRow > 7 || vic.viccharindex > 0x3FF || vic.gfxCharIndex > 0x3FF)
        return "a VIC-II counter is out of range";
    for (uint32_t i : vic.spriteindex)
        if (i > 63) return "a sprite counter is out of range";
    for (int32_t p : vic.spriteRestart)
        if (p != ScreenRecord::noRearm && (p < 0 || p >= int32_t(timing.cyclesLine) * 8))
            return "a sprite's second start is out of range";
    for (const PendingTrap& p : pendingTraps)
        if (p.trapState > 2 || p.address > 0xFFFF) return "a pending trap is out of range";

    // The six record cursors: a half and an index inside that half's array.
    for (int k = 0; k < 12; k += 2)
        if (s.pairFound[k] != s.pairFound[k + 1]) return "a record cursor is incomplete";
    if (s.pairFound[0]) vic.nextRowIndex = s.pairs[1];
    if (s.pairFound[2]) {
        vic.charDmaHalf = s.pairs[2];
        vic.charDmaData = s.pairs[3];
    }
    if (s.pairFound[8]) vic.changeLogEnd = s.pairs[9];
    if (s.pairFound[10]) vic.nextSpriteItem = s.pairs[11];
    const uint32_t half = vic.recordingHalf;
    if (half > 1 || vic.charDmaHalf > 1) return "a record cursor's half is out of range";
    for (int k : {0, 6, 8, 10})
        if (s.pairFound[k] && s.pairs[k] != half) return "a record cursor's half is not the recording half";
    if (s.pairFound[4] && (s.pairs[4] != vic.charDmaHalf || s.pairs[5] != vic.charDmaData + 40))
        return "the colour cursor does not follow the character cursor";
    if (s.pairFound[6] && s.pairs[7] != vic.vicRaster) return "the sprite mask cursor is not the raster line";
    if (vic.nextRowIndex > uint32_t(ScreenRecord::charValues) ||
        vic.charDmaData > uint32_t(ScreenRecord::charValues - ScreenRecord::rowValues) ||
        vic.changeLogEnd >= uint32_t(ScreenRecord::changeLogEntries) ||
        vic.nextSpriteItem < 1 || vic.nextSpriteItem > uint32_t(ScreenRecord::spriteItems) ||
        vic.gfxDmaDataLine > uint32_t(ScreenRecord::gfxValues - 40) ||
        vic.spriteDmaDataLine > uint32_t(ScreenRecord::spriteWords - 8))
        return "a record cursor is out of range";
    for (uint32_t tail : vic.spriteListTails)
        if (tail >= vic.nextSpriteItem) return "a sprite list cursor is out of range";

    if (s.reuOn != 0 && s.reuOn != 1) return "the REU switch is out of range";
    if (s.reuSize < 2 || s.reuSize > 256 || s.reuMask != uint32_t(s.reuSize) * 65536u - 1)
        return "the REU size is out of range";
    if (s.reuState < ReuIdle || s.reuState > ReuVerify || (s.reuState != ReuIdle && s.reuOn && reu.cy == idleSlot))
        return "the REU state is out of range";
    if (s.reuOn && s.reuRamLength && s.reuRam.empty()) return "the REU memory does not match its size";

    // ---- derived members ----
    processorPort &= 0xFF;
    mos6510ddr &= 0xFF;
    mos6510in &= 0xFF;
    mos6510out &= 0xFF;
    if (cartridgeActive) mmuBank = cartridgeMode;
    setSystemMode(systemMode);
    rebuildTagMaps(nullptr);
    // The REU after the maps, as a switch from the other state would take
    // effect; it stays off while a cartridge keeps it off.
    const uint32_t reuCy = reu.cy;
    reu.restoreState(s.reuOn, s.reuSize, s.reuState, s.reuRegs, s.reuAddrC64, s.reuAddrREU, s.reuLen,
                     s.reuOn ? reuCy : idleSlot, s.reuRam.empty() ? nullptr : s.reuRam.data(), s.reuRam.size());
    memory.currentMap = MemoryConfigTable[mmuBank][processorPort];
    vic.vicIdleGfxAddr = vic.vic16Kbase + ((vic.regs[VicControl1] & 0x40) ? 0x39FF : 0x3FFF);
    setDriveEmulation(enableC1541 ? 1 : 0);
    setParallelCable(enableParallelCable ? 1 : 0);
    c2n.stateChanged = 1;
    // The collisions still due in the loaded line are laid out ahead again.
    vic.resumeCollisions(cycle);
    updateVicEvents();
    updateCia1Events();
    updateCia2Events();
    updateInputEvents();
    nextEvent();
    return nullptr;
}
