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

void Cia6526::raiseFlag(uint32_t bit, uint32_t now) {
    regs[CiaFlags] |= bit;
    if (regs[CiaFlags] & regs[CiaMask]) checkcy = now + 1;
}

void Cia6526::raiseFlagNow(uint32_t bit, uint32_t now) {
    regs[CiaFlags] |= bit;
    if (regs[CiaFlags] & regs[CiaMask]) assertOutput(now);
}

uint32_t Cia6526::readIcr() {
    uint32_t value = regs[CiaFlags];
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
        if (regs[CiaMask] & regs[CiaFlags]) checkcy = now + 2;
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
    if (regs[CiaFlags] & regs[CiaMask]) assertOutput(now);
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
