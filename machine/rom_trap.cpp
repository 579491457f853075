// ROM traps: trapped ROM addresses carry tag 0xF5 wherever the ROM is banked
// in. The first fetch there returns a JAM opcode with the trap request set;
// executing it, the processor hands its registers to C64::handleTrap, and
// the re-fetch of the same address returns RTS (the handler did the work) or
// the ROM byte (the routine runs).
#include "machine/c64.h"

void C64::installRomTraps(TrapCallBack* callBack) {
    removeRomTraps();
    if (!callBack)
        return;
    trapCallBack = callBack;
    applyRomTrapTags();
}

void C64::applyRomTrapTags() {
    if (!trapCallBack)
        return;
    int count = trapCallBack->trapCount;
    if (count > TrapCallBack::maxTraps)
        count = TrapCallBack::maxTraps;
    for (int i = 0; i < count; i++) {
        uint32_t a = trapCallBack->trapAddresses[i] & 0xFFFF;
        // Under a breakpoint the trap goes into the tags it saved.
        breakpoints.replaceSavedTag(a, TagRom, TagTrap);
        for (TagMap& map : tagMaps) {
            if (map.tags[a] == TagRom)
                map.tags[a] = TagTrap;
        }
    }
}

void C64::removeRomTraps() {
    if (trapCallBack) {
        int count = trapCallBack->trapCount;
        if (count > TrapCallBack::maxTraps)
            count = TrapCallBack::maxTraps;
        for (int i = 0; i < count; i++) {
            uint32_t a = trapCallBack->trapAddresses[i] & 0xFFFF;
            breakpoints.replaceSavedTag(a, TagTrap, TagRom);
            for (TagMap& map : tagMaps) {
                if (map.tags[a] == TagTrap)
                    map.tags[a] = TagRom;
            }
        }
    }
    trapCallBack = nullptr;
    for (PendingTrap& p : pendingTraps)
        p = PendingTrap{};
}

uint32_t C64::fetchTrap(C64& c64, uint32_t address) {
    address &= 0xFFFF;
    for (PendingTrap& p : c64.pendingTraps) {
        if (p.trapState != 0 && p.address == address) {
            uint32_t state = p.trapState;
            p.trapState = 0;
            return state == 1 ? 0x60 : c64.romCells[address];
        }
    }
    c64.cpu.requests |= RequestTrap;
    return 0x02;
}

void C64::handleTrap(CpuRegisters* registers) {
    cycle = eventcy - cpu.parkedCountdown;
    uint32_t address = registers->PC;
    int done = trapCallBack ? trapCallBack->onTrap(registers) : 0;
    // The entry for this address, else a free one, else the oldest.
    PendingTrap* slot = &pendingTraps[0];
    for (PendingTrap& p : pendingTraps) {
        if (p.trapState != 0 && p.address == address) {
            slot = &p;
            break;
        }
        if (p.trapState == 0 && slot->trapState != 0)
            slot = &p;
    }
    slot->address = address;
    slot->trapState = done ? 1 : 2;
    cpu.parkedCountdown = eventcy - cycle;
}
