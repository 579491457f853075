// Monitor breakpoints: records that re-tag the watched C64 addresses with the
// breakpoint tag 0xF6 in all 20 tag maps, and the three handlers of that tag,
// which perform the access the saved tag stands for and raise the stop
// request on a match. Breakpoints survive resets (taken out before the maps
// are rebuilt, put back after) and are not saved in snapshots.
//
// Zero page and the stack are reached by the processor without the maps, so
// read and write breakpoints there could never fire: they are refused.
#pragma once
#include <cstdint>

#include "foundation/ptr_list.h"

class C64;

enum BreakpointFlag : uint8_t {
    BreakExecute = 1, BreakWrite = 2, BreakRead = 4, BreakValueRange = 8, BreakAddressRange = 16,
};

constexpr uint8_t BreakpointTag = 0xF6;
constexpr int BreakpointMapCount = 20;

// One watch. A caller builds it with savedTags pointing at its own buffer of
// (span + 1) x 20 bytes (it is not written); the list keeps deep copies that
// own their tag arrays.
struct Breakpoint {
    uint8_t flags = 0;
    int start = 0;
    int span = 0;               // further addresses; 0 without the address-range flag
    uint8_t valueLow = 0;
    uint8_t valueHigh = 0;
    uint8_t* savedTags = nullptr;   // byte i x 20 + n: tag map n's tag at start + i
    bool ownsTags = false;

    Breakpoint() = default;
    Breakpoint(const Breakpoint& other);
    Breakpoint& operator=(const Breakpoint& other);
    ~Breakpoint();

    bool watches(uint32_t address) const {
        return address >= static_cast<uint32_t>(start) &&
               address <= static_cast<uint32_t>(start + span);
    }
    uint8_t tagFor(uint32_t address, int map) const {
        return savedTags[(address - start) * BreakpointMapCount + map];
    }
};

class BreakpointList {
public:
    // breakpoints.cpp
    // 1 when added; 0 when refused (zero page or stack read/write watch, no
    // flags, a range outside $0000-$FFFF) or no memory.
    int add(C64& c64, const Breakpoint& b);
    // Nothing happens when item is not a record of the list.
    int remove(C64& c64, Breakpoint& item);
    void removeAll(C64& c64);
    int count() const { return list.count(); }
    Breakpoint* at(int index) const { return list.at(index); }

    // Around a tag-map rebuild (resets, state load): take every breakpoint
    // out, then put them back with fresh saved tags.
    void suspend(C64& c64);
    void resume(C64& c64);

    // For the ROM-trap code and the poke: the saved tag of map at address
    // (the last record watching it), or -1 when no record watches it.
    int savedTag(uint32_t address, int map) const;
    // Replaces the saved tag of map at address in every record watching it;
    // false when none does (the caller then writes the map itself).
    bool setSavedTag(uint32_t address, int map, uint8_t tag);

    // For the ROM-trap code: in every record watching address, saved tags
    // equal to `from` become `to` (all maps); false when no record watches it.
    bool replaceSavedTag(uint32_t address, uint8_t from, uint8_t to);

    OwningPtrList<Breakpoint> list;
    OwningPtrList<Breakpoint> suspended;
};

// The tag an access at a watched address really goes to in the current
// configuration (0xFD, no device, when no record watches it): for the poke,
// which writes through it without arming a stop.
uint32_t breakpointResolveTag(const C64& c64, uint32_t address);

// Handlers of tag 0xF6.
uint32_t breakpointFetch(C64& c64, uint32_t address);
uint32_t breakpointRead(C64& c64, uint32_t address);
uint32_t breakpointWrite(C64& c64, uint32_t value, uint32_t countdown);
