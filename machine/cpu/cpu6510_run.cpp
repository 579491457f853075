// The 6510's run: the NMOS 6502 core on the 6510's bus (cpu6510_bus.h), with
// the reset request and the interrupt held over the last stop served at
// entry.
#include "machine/cpu/cpu6510_bus.h"

// The core inlined whole (flatten): its object stays local to this function,
// so its registers and countdown can live in host registers.
[[gnu::flatten]] uint32_t CPU6510::run(uint32_t countdown) {
    nmos6502::Core<Cpu6510Bus> core(*this, countdown);
    if (requests & RequestReset) {
        interruptDeferred = 0;
        core.reset();
    }
    if (interruptDeferred)
        interruptDeferred = 0;      // served after this run's first instruction
    else
        core.serveInterrupts();
    return core.runInstructions();
}
