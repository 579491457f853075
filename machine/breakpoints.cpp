// Breakpoint records, the list that owns them, and the handlers of the
// breakpoint tag. A watched address carries 0xF6 in all 20 maps; every record
// watching it holds the same 20 saved tags (the first record to watch it
// saved them, later ones copy them), so an access is made once through the
// saved tag of the current configuration, whatever the number of records.
#include "machine/breakpoints.h"

#include <cstring>
#include <new>

#include "machine/handler_timing.h"

namespace {

// The span counts the addresses after the first, so span 0 still needs one row of tags; span 3
// needs 4 rows of 20, 80 bytes.
size_t tagBytes(const Breakpoint& b) {
    return static_cast<size_t>(b.span + 1) * BreakpointMapCount;
}

}  // namespace

// Gives the copy an array of its own, so both records can be destroyed independently. The saved
// tags are taken over only when the other record owns its array and the span is unchanged;
// otherwise they start as zeros.
Breakpoint::Breakpoint(const Breakpoint& other)
    : flags(other.flags), start(other.start), span(other.span), valueLow(other.valueLow),
      valueHigh(other.valueHigh), savedTags(nullptr), ownsTags(true) {
    // Must come before tagBytes, which sizes the array from the span.
    if (!(flags & BreakAddressRange)) span = 0;
    size_t n = tagBytes(*this);
    savedTags = new uint8_t[n];
    if (other.savedTags && other.ownsTags && other.span == span)
        std::memcpy(savedTags, other.savedTags, n);
    else
        std::memset(savedTags, 0, n);
}

Breakpoint& Breakpoint::operator=(const Breakpoint& other) {
    if (this != &other) {
        // The copy is made first: if its allocation throws, this record still has its old tags.
        Breakpoint copy(other);
        if (ownsTags) delete[] savedTags;
        flags = copy.flags;
        start = copy.start;
        span = copy.span;
        valueLow = copy.valueLow;
        valueHigh = copy.valueHigh;
        savedTags = copy.savedTags;
        ownsTags = true;
        // The array now belongs to this record; without this the copy's destructor would free it.
        copy.savedTags = nullptr;
        copy.ownsTags = false;
    }
    return *this;
}

Breakpoint::~Breakpoint() {
    if (ownsTags) delete[] savedTags;
}

namespace {

// The last record of the list watching address, or null.
const Breakpoint* lastWatching(const OwningPtrList<Breakpoint>& list, uint32_t address,
                               const Breakpoint* except = nullptr) {
    const Breakpoint* found = nullptr;
    for (int i = 0; i < list.count(); i++) {
        const Breakpoint* b = list.at(i);
        if (b != except && b->watches(address)) found = b;
    }
    return found;
}

void restoreTags(C64& c64, const Breakpoint& b, uint32_t address) {
    for (int m = 0; m < BreakpointMapCount; m++) c64.tagMaps[m].tags[address] = b.tagFor(address, m);
}

// Without BreakValueRange every value matches; with it both bounds are included.
bool matchesValue(const Breakpoint& b, uint32_t value) {
    return !(b.flags & BreakValueRange) || (value >= b.valueLow && value <= b.valueHigh);
}

// Only sets flags for the CPU, so the access that hit the breakpoint still completes.
void raiseStop(C64& c64) {
    c64.cpu.mode |= ModeBreakpointHit;
    c64.cpu.requests |= RequestStop;
}

uint32_t currentMap(const C64& c64) {
    return c64.MapIndexTable[c64.mmuBank & 3][c64.processorPort & 0xFF];
}

}  // namespace

int BreakpointList::add(C64& c64, const Breakpoint& b) {
    if (b.start < 0 || b.start > 0xFFFF) return 0;
    Breakpoint* rec = new (std::nothrow) Breakpoint;
    if (!rec) return 0;
    rec->flags = b.flags;
    rec->start = b.start;
    rec->span = (b.flags & BreakAddressRange) ? b.span : 0;
    if (rec->span < 0) rec->span = 0;
    // Keeps the range inside the 64K address space: start 0xFFF0 with span 0x20 is cut to span
    // 0x0F, ending at 0xFFFF.
    if (rec->span > 0xFFFF - rec->start) rec->span = 0xFFFF - rec->start;
    rec->valueLow = b.valueLow;
    rec->valueHigh = b.valueHigh;
    // Zero page and the stack are reached without the maps: a read or write
    // watch there could never fire.
    if ((rec->flags & (BreakRead | BreakWrite)) && rec->start <= 0x1FF) {
        delete rec;
        return 0;
    }
    rec->savedTags = new (std::nothrow) uint8_t[tagBytes(*rec)];
    rec->ownsTags = true;
    if (!rec->savedTags) {
        delete rec;
        return 0;
    }
    for (int i = 0; i <= rec->span; i++) {
        uint32_t a = static_cast<uint32_t>(rec->start + i);
        uint8_t* saved = rec->savedTags + static_cast<size_t>(i) * BreakpointMapCount;
        // An address already watched has BreakpointTag in the maps. Saving that would lose the
        // real tag and send the handler back to itself, so the tags come from the other record.
        if (const Breakpoint* other = lastWatching(list, a)) {
            for (int m = 0; m < BreakpointMapCount; m++) saved[m] = other->tagFor(a, m);
        } else {
            for (int m = 0; m < BreakpointMapCount; m++) {
                saved[m] = c64.tagMaps[m].tags[a];
                c64.tagMaps[m].tags[a] = BreakpointTag;
            }
        }
    }
    // The record joins the list only after its tags are saved, so lastWatching above and below
    // sees other records only.
    if (list.add(rec)) return 1;
    // No node: undo the tags this record put in.
    for (int i = 0; i <= rec->span; i++) {
        uint32_t a = static_cast<uint32_t>(rec->start + i);
        if (!lastWatching(list, a)) restoreTags(c64, *rec, a);
    }
    delete rec;
    return 0;
}

// The record is identified by its object address, not by equal contents. An address gets its tags
// back only when no other record watches it.
int BreakpointList::remove(C64& c64, Breakpoint& item) {
    bool found = false;
    for (int i = 0; i < list.count() && !found; i++) found = list.at(i) == &item;
    if (!found) return 0;
    for (int i = 0; i <= item.span; i++) {
        uint32_t a = static_cast<uint32_t>(item.start + i);
        if (!lastWatching(list, a, &item)) restoreTags(c64, item, a);
    }
    // Comes last because the loop above still reads the saved tags of item.
    return list.remove(&item);
}

// Overlapping records restore the same address more than once, harmlessly, since their saved tags
// are equal.
void BreakpointList::removeAll(C64& c64) {
    for (int n = 0; n < list.count(); n++) {
        const Breakpoint& b = *list.at(n);
        for (int i = 0; i <= b.span; i++) restoreTags(c64, b, static_cast<uint32_t>(b.start + i));
    }
    list.clear();
}

void BreakpointList::suspend(C64& c64) {
    suspended = list;
    removeAll(c64);
}

// Goes through add, so the saved tags are read afresh from the maps, and tag changes made during
// the suspension are kept.
void BreakpointList::resume(C64& c64) {
    for (int n = 0; n < suspended.count(); n++) add(c64, *suspended.at(n));
    suspended.clear();
}

int BreakpointList::savedTag(uint32_t address, int map) const {
    const Breakpoint* b = lastWatching(list, address);
    return b ? b->tagFor(address, map) : -1;
}

// Writes to every record watching the address, because their copies must stay equal. With start
// 0x1000, address 0x1002 and map 5 the index is 2 * 20 + 5 = 45.
bool BreakpointList::setSavedTag(uint32_t address, int map, uint8_t tag) {
    bool any = false;
    for (int n = 0; n < list.count(); n++) {
        Breakpoint* b = list.at(n);
        if (b->watches(address)) {
            b->savedTags[(address - b->start) * BreakpointMapCount + map] = tag;
            any = true;
        }
    }
    return any;
}

// The result tells whether the address is watched, even if no saved tag equalled from.
bool BreakpointList::replaceSavedTag(uint32_t address, uint8_t from, uint8_t to) {
    bool any = false;
    for (int n = 0; n < list.count(); n++) {
        Breakpoint* b = list.at(n);
        if (!b->watches(address)) continue;
        any = true;
        uint8_t* saved = b->savedTags + (address - b->start) * BreakpointMapCount;
        for (int m = 0; m < BreakpointMapCount; m++)
            if (saved[m] == from) saved[m] = to;
    }
    return any;
}

uint32_t breakpointResolveTag(const C64& c64, uint32_t address) {
    int t = c64.breakpoints.savedTag(address & 0xFFFF, static_cast<int>(currentMap(c64)));
    return t < 0 ? 0xFD : static_cast<uint32_t>(t);
}

// ---- handlers of the breakpoint tag ----

namespace {

// Fetch selects both the handler table and the flag a record needs to stop. The value is read
// first, since records may test it.
template <bool Fetch>
uint32_t watchedRead(C64& c64, uint32_t address) {
    const OwningPtrList<Breakpoint>& list = c64.breakpoints.list;
    address &= 0xFFFF;
    const Breakpoint* first = nullptr;
    for (int n = 0; n < list.count() && !first; n++)
        if (list.at(n)->watches(address)) first = list.at(n);
    if (!first) return 0;
    // Read once: a clear-on-read register must not be read per record.
    uint32_t t = first->tagFor(address, static_cast<int>(currentMap(c64)));
    uint32_t value;
    if (t == TagRam)
        value = c64.ramCells[address] & 0xFF;
    else if (t < 0x80)
        value = c64.romCells[address] & 0xFF;
    else
        value = Fetch ? c64.memory.fetchHandlers[t](c64, address) : c64.memory.readHandlers[t](c64, address);
    uint8_t flag = Fetch ? BreakExecute : BreakRead;
    // No early exit is needed: raising the stop twice sets the same bits.
    for (int n = 0; n < list.count(); n++) {
        const Breakpoint& b = *list.at(n);
        if (b.watches(address) && (b.flags & flag) && matchesValue(b, value)) raiseStop(c64);
    }
    return value;
}

}  // namespace

uint32_t breakpointFetch(C64& c64, uint32_t address) { return watchedRead<true>(c64, address); }
uint32_t breakpointRead(C64& c64, uint32_t address) { return watchedRead<false>(c64, address); }

uint32_t breakpointWrite(C64& c64, uint32_t value, uint32_t countdown) {
    const OwningPtrList<Breakpoint>& list = c64.breakpoints.list;
    uint32_t address = c64.cpu.writeAddress & 0xFFFF;
    int map = static_cast<int>(currentMap(c64));
    int t = -1;
    for (int n = 0; n < list.count(); n++) {
        const Breakpoint& b = *list.at(n);
        if (!b.watches(address)) continue;
        // Any watching record will do, as all hold the same tag; t stays -1 when there is none.
        t = b.tagFor(address, map);
        if ((b.flags & BreakWrite) && matchesValue(b, value & 0xFF)) raiseStop(c64);
    }
    if (t < 0) return c64.memory.writeHandlers[0xFD](c64, value, countdown);
    // Plain memory leaves the countdown unchanged, while a handler returns its own.
    if (t < 0x80) {
        c64.ramCells[address] = value & 0xFF;   // RAM, or the RAM beneath ROM
        return countdown;
    }
    return c64.memory.writeHandlers[t](c64, value, countdown);
}
