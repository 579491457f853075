// The event scheduler: every timed activity of the machine except the
// processor is a slot holding a cycle of the current frame. The processor
// counts its bus cycles down to the earliest slot and then calls that slot's
// handler, which does the work, moves its slot and returns the cycles to the
// following event. Slots are grouped (input, VIC-II, CIA1, CIA2) with a cached
// minimum per group, so a handler recomputes only its own group.
// The VIC-II, the CIAs, the input lines and the REU keep their slots and
// group minima themselves; the machine's event choice (C64::nextEvent) reads
// the minima.
//
// Times are unsigned and compared unsigned; 0xFFFF is idle (0xFFFFFFFF for the
// four CIA timer-underflow slots). At the frame end every pending time is
// lowered by the cycles per frame.
#pragma once
#include <cstdint>

class C64;

enum class EventType : uint32_t {
    Dma = 0,
    Stop = 1,
    Exception = 2,
    Tape = 3,
    LightPen = 4,
    Keyboard = 5,
    Joystick = 6,
    Restore = 7,
    VicSpriteOn = 8,
    VicSpriteIndex = 9,
    VicChar = 10,
    VicBorder = 11,
    VicDma = 12,
    VicCharIndex = 13,
    VicGfxRead = 14,
    Cia1TimerA = 15,
    Cia1TimerB = 16,
    Cia1Tod = 17,
    Cia1CheckIrq = 18,
    Cia1TimerAAction = 19,
    Cia1TimerBAction = 20,
    Cia1ClrPB6 = 21,
    Cia1ClrPB7 = 22,
    Cia2TimerA = 23,
    Cia2TimerB = 24,
    Cia2Tod = 25,
    Cia2CheckNmi = 26,
    Cia2TimerAAction = 27,
    Cia2TimerBAction = 28,
    Cia2ClrPB6 = 29,
    Cia2ClrPB7 = 30,
    Reu = 31,
    VicCollision = 32,
};
constexpr int eventTypeCount = 33;

// Does the event's work and returns the cycles from this event to the next
// one (never 0; see C64::chainNextEvent).
using EventHandler = uint32_t (*)(C64& machine);

constexpr uint32_t idleEvent = 0xFFFF;
constexpr uint32_t idleTimerEvent = 0xFFFFFFFF;

// The steps of a group minimum: a later candidate takes the minimum only when
// earlier, or (notLaterSlot) also on a tie, where the group's tie order says so.
template <typename Type>
inline void earlierSlot(uint32_t& t, Type& k, uint32_t time, Type type) {
    if (time < t) {
        t = time;
        k = type;
    }
}
template <typename Type>
inline void notLaterSlot(uint32_t& t, Type& k, uint32_t time, Type type) {
    if (time <= t) {
        t = time;
        k = type;
    }
}

// At the frame end a pending slot moves back by the frame's cycles.
inline void rebaseSlot(uint32_t& slot, uint32_t frame, uint32_t idle) {
    if (slot != idle && slot >= frame)
        slot -= frame;
}

// The scheduler's own slots and the frame clock; the C64 derives from it so
// every chip reaches them by their plain names (c64.eventcy, c64.cycle).
struct EventScheduler {
    // The current cycle while the processor runs with this countdown.
    uint32_t currentCycle(uint32_t countdown) const { return eventcy - countdown; }

    uint32_t rastercy = 0;          // start cycle of the current raster line
    uint32_t eventcy = 0;           // time of the next event
    uint32_t notdmaeventcy = idleEvent;     // earliest event other than Dma
    EventType notdmaeventtype = EventType::Stop;
    uint32_t dmacy = idleEvent;
    uint32_t stopcy = idleEvent;
    uint32_t exceptioncy = idleEvent;
    // input group minimum (slots: the C2N's tapecy and the InputLines')
    uint32_t incy = idleEvent;
    EventType indata = EventType::LightPen;

    EventHandler currentEventHandler = nullptr;
    EventHandler eventHandlerTable[eventTypeCount] = {};

    uint32_t cycle = 0;             // current cycle within the frame between runs
    uint32_t cyclesFrame = 19656;
    uint32_t cyclesLine = 63;
    uint32_t linesFrame = 312;
    uint32_t waitDma = 0;           // 1 while a handler runs for a write cycle
    uint32_t frameCounter = 1;      // frames since the last reset, from 1
};
