// A program file put into memory and started as the headless machine does
// it: the load address and length come from the file, the machine then runs
// a few frames of whatever the file holds.
#include <cstdint>
#include <vector>

#include "tests/fuzz/fuzz_input.h"
#include "tests/support/headless_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    C64& machine = fuzz::clearedMachine<C64>();
    std::vector<uint8_t> program(data, data + size);
    if (headless::injectAndRun(machine, program)) {
        // Start the program itself, not BASIC: the file's first byte is
        // taken as code at its load address.
        CpuRegisters r;
        machine.getCpuRegisters(&r);
        r.PC = uint16_t(program[0] | (program[1] << 8));
        machine.setCpuRegisters(r);
        for (int frame = 0; frame < 3; frame++) machine.runUntil(0);
    }
    return 0;
}
