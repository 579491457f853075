// SID register glue: every access first brings the chip up to the cycle of
// the access (one call, never per cycle), then goes to the register's SID
// operation. POTX and POTY are the paddle lines, answered without clocking.
#include "machine/sid_glue.h"

#include "machine/handler_timing.h"

void clockSidTo(C64& c64, uint32_t now) {
    // Unsigned: an access always lies at or after the last catch-up.
    c64.sid.clock(static_cast<int>(now - c64.sidCy));
    c64.sidCy = now;
}

namespace {

template <int Reg>
uint32_t writeRegister(C64& c64, uint32_t value, uint32_t countdown) {
    clockSidTo(c64, accessCycle(c64, countdown));
    c64.sid.writeRegister(Reg, static_cast<int>(value & 0xFF));
    return countdown;
}

uint32_t readWriteOnly(C64& c64, uint32_t) {
    clockSidTo(c64, readCycle(c64));
    return static_cast<uint32_t>(c64.sid.readWriteOnlyRegister()) & 0xFF;
}
uint32_t readPotX(C64& c64, uint32_t) { return c64.input.potX(); }
uint32_t readPotY(C64& c64, uint32_t) { return c64.input.potY(); }
uint32_t readOsc3(C64& c64, uint32_t) {
    clockSidTo(c64, readCycle(c64));
    return static_cast<uint32_t>(c64.sid.readOsc3()) & 0xFF;
}
uint32_t readEnv3(C64& c64, uint32_t) {
    clockSidTo(c64, readCycle(c64));
    return static_cast<uint32_t>(c64.sid.readEnv3()) & 0xFF;
}

}  // namespace

const ReadHandler sidReadHandlers[sidGlueTagCount] = {
    readWriteOnly, readWriteOnly, readWriteOnly, readWriteOnly, readWriteOnly, readWriteOnly,
    readWriteOnly, readWriteOnly, readWriteOnly, readWriteOnly, readWriteOnly, readWriteOnly,
    readWriteOnly, readWriteOnly, readWriteOnly, readWriteOnly, readWriteOnly, readWriteOnly,
    readWriteOnly, readWriteOnly, readWriteOnly, readWriteOnly, readWriteOnly, readWriteOnly,
    readWriteOnly, readPotX, readPotY, readOsc3, readEnv3, readWriteOnly,
};

const WriteHandler sidWriteHandlers[sidGlueTagCount] = {
    writeRegister<0>, writeRegister<1>, writeRegister<2>, writeRegister<3>, writeRegister<4>,
    writeRegister<5>, writeRegister<6>, writeRegister<7>, writeRegister<8>, writeRegister<9>,
    writeRegister<10>, writeRegister<11>, writeRegister<12>, writeRegister<13>, writeRegister<14>,
    writeRegister<15>, writeRegister<16>, writeRegister<17>, writeRegister<18>, writeRegister<19>,
    writeRegister<20>, writeRegister<21>, writeRegister<22>, writeRegister<23>, writeRegister<24>,
    writeRegister<25>, writeRegister<26>, writeRegister<27>, writeRegister<28>, writeRegister<29>,
};
