// A stand-in for the HardSID card library, built as libhardsid.so for the
// loader's tests: it logs every call into a list the test reads back through
// FakeCardLog. Built without WriteToHardSID as libhardsid_nowrite.so.
#include <cstdint>
#include <string>

extern "C" {
std::string* FakeCardLog() {
    static std::string log;
    return &log;
}
uint8_t GetHardSIDCount() { return 3; }
void MuteHardSID_Line(int mute) { *FakeCardLog() += "mute " + std::to_string(mute) + "\n"; }
void InitHardSID_Mapper() { *FakeCardLog() += "init\n"; }
#ifndef FAKE_WITHOUT_WRITE
void WriteToHardSID(uint8_t card, uint8_t reg, uint8_t value) {
    *FakeCardLog() += "write " + std::to_string(card) + " " + std::to_string(reg) + " " + std::to_string(value) + "\n";
}
#endif
}
