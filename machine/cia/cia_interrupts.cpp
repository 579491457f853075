// The interrupt control register of a 6526 and its output: CIA1's IRQ,
// CIA2's edge-triggered NMI. Sources set their flag bit and ask for a check
// one cycle later (two after a mask write); the check asserts the output.
// Also the serial register, whose shifting is counted by timer A underflows.
#include "machine/cia/cia.h"

#include "machine/handler_timing.h"
#include "media/cartridge/cartridge.h"

namespace {
constexpr uint32_t idle = 0xFFFF;
}

void Cia6526::armCheck(uint32_t at) {
    checkcy = serialFlagAt != idle && serialFlagAt < at ? serialFlagAt : at;
}

void Cia6526::raiseFlag(uint32_t bit, uint32_t now) {
    regs[CiaFlags] |= bit;
    if (regs[CiaFlags] & regs[CiaMask]) armCheck(now + 1);
}

void Cia6526::raiseTimerBFlag(uint32_t now) {
    if (lastIcrReadAt != now - 1) {
        raiseFlag(0x02, now);
    } else if (regs[CiaMask] & 0x02) {
        assertUnflagged = 1;
        armCheck(now + 1);
    }
}

void Cia6526::raiseFlagNow(uint32_t bit, uint32_t now) {
    regs[CiaFlags] |= bit;
    if (regs[CiaFlags] & regs[CiaMask]) assertOutput(now);
}

uint32_t Cia6526::readIcr() {
    const uint32_t now = readCycle(machine);
    uint32_t value = regs[CiaFlags];
    // Two reads in a row (a read-modify-write's dummy read and its read): the
    // first one's clearing has not reached the second yet.
    // An interrupt the first one found flagged matures in this cycle and
    // shows here, though the first read keeps it from reaching the line.
    if (lastIcrReadAt == now - 1) {
        value |= lastIcrValue;
        if (lastIcrValue & regs[CiaMask] & 0x7F) value |= 0x80;
    }
    lastIcrReadAt = now;
    lastIcrValue = value & 0xFF;
    // A timer in null run has underflowed again by now.
    regs[CiaFlags] = static_cast<uint32_t>(timer[0].nullRun | timer[1].nullRun);
    interruptLine = 0;
    CPU6510& cpu = machine.cpu;
    if (chip == 0) {
        machine.updateIrqLine();
    } else if (!machine.input.nmirestore) {
        cpu.nmiArmed = 1;      // RESTORE may still hold the line
    }
    return value & 0xFF;
}

void Cia6526::writeIcr(uint32_t value, uint32_t now) {
    if (value & 0x80) {
        regs[CiaMask] |= value & 0x7F;
        if (regs[CiaMask] & regs[CiaFlags]) armCheck(now + 2);
        // A timer parked in null run is watched from now on.
        for (int t = 0; t < 2; t++) {
            if (timer[t].nullRun && (regs[CiaMask] & (1u << t))) {
                timer[t].nullRun = 0;
                timer[t].irqL = now + 1;
            }
        }
    } else {
        regs[CiaMask] &= ~value & 0xFF;
    }
    updateEvents();
}

void Cia6526::checkInterrupt(uint32_t now) {
    checkcy = idle;
    if (serialFlagAt != idle && serialFlagAt <= now) {
        // The serial register's byte is out: its flag shows from now on and
        // the output follows a cycle later, as for any other source.
        serialFlagAt = idle;
        raiseFlag(0x08, now);
    } else if ((regs[CiaFlags] & regs[CiaMask]) || assertUnflagged) {
        assertOutput(now);
    }
    assertUnflagged = 0;
    if (serialFlagAt != idle && checkcy == idle) checkcy = serialFlagAt;
}

void Cia6526::assertOutput(uint32_t now) {
    regs[CiaFlags] |= 0x80;
    interruptLine = 1;
    CPU6510& cpu = machine.cpu;
    if (chip == 0) {
        machine.updateIrqLine();
        if (cpu.irqUnmasked) machine.exceptioncy = now + 1;
    } else if (cpu.nmiArmed) {
        cpu.nmi = 1;
        cpu.nmiArmed = 0;
        machine.exceptioncy = now + 1;
        Cartridge::handleSignal(machine, CartridgeNmi);
    }
}

void Cia6526::writeSdr(uint32_t value, uint32_t now) {
    regs[CiaSdr] = value;
    if (!(regs[CiaCra] & 0x40)) return;
    if (shiftCounter & 0x80)
        shiftCounter |= 0x10;
    else
        shiftCounter = 0x81;
    // Timer A's underflows drive the shifting: it leaves null run.
    CiaTimer& a = timer[0];
    if (a.nullRun) {
        a.nullRun = 0;
        a.irqL = now + 1;
    }
    updateEvents();
}
