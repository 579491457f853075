// The core's registers: loaded from the processor's register block at the
// start of a run, stored back when it ends, the status byte packed from the
// flag words and unpacked into them; the stack.
#pragma once

namespace nmos6502 {

template <class Bus>
template <class... BusArguments>
Core<Bus>::Core(BusArguments&&... arguments) : bus(arguments...), cpu(bus.cpu) {
    load();
}

template <class Bus>
StatusFlags& Core<Bus>::flags() {
    if constexpr (Bus::flagsInProcessor)
        return bus.processorFlags();
    else
        return localFlags;
}

template <class Bus>
void Core<Bus>::unpack(uint32_t sr) {
    nz = nzWordOf(sr);
    cw = carryWordOf(sr);
    StatusFlags& f = flags();
    f.vw = sr << 1;
    f.d = sr & 8;
    f.i = sr & 4;
}

template <class Bus>
uint32_t Core<Bus>::status(uint32_t b) {
    return packStatus(nz, cw, flags(), b);
}

template <class Bus>
void Core<Bus>::load() {
    const CpuRegisters& r = cpu.registers;
    pc = r.PC;
    a = r.A;
    x = r.X;
    y = r.Y;
    sp = r.SP;
    if constexpr (keepsStatusWords<Processor>) {
        nz = cpu.statusWords[0];
        cw = cpu.statusWords[1];
    } else {
        unpack(r.SR);
    }
    cpu.irqUnmasked = flags().i ? 0 : 1;
}

template <class Bus>
void Core<Bus>::store() {
    CpuRegisters& r = cpu.registers;
    r.PC = uint16_t(pc);
    r.A = uint8_t(a);
    r.X = uint8_t(x);
    r.Y = uint8_t(y);
    r.SP = uint8_t(sp);
    if constexpr (keepsStatusWords<Processor>) {
        cpu.statusWords[0] = nz;
        cpu.statusWords[1] = cw;
    } else {
        r.SR = uint8_t(status(0x10));
    }
}

template <class Bus>
void Core<Bus>::push(uint32_t value) {
    bus.stackWrite(0x100 + sp, value & 0xFF);
    sp = (sp - 1) & 0xFF;
}

template <class Bus>
uint32_t Core<Bus>::pull() {
    sp = (sp + 1) & 0xFF;
    return bus.stackRead(0x100 + sp);
}

}  // namespace nmos6502
