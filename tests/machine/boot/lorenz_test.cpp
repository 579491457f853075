// The Lorenz 2.15 emulator test suite, one case per program: each is put
// into RAM after the READY prompt, started with RUN, and reports by writing
// $00 (pass) or $FF (fail, with a light-red border) to $D7FF, caught by a
// write breakpoint. Every program that runs without a disk drive is here and
// passes. Not run: the "new CIA" variants (the machine is a 6526, the old
// CIA), and "finish", "nextdisk1-3", "template" and "tmp", which only load
// other programs from disk or test nothing.
#include <gtest/gtest.h>

#include "tests/support/test_roms.h"
#include "tests/support/headless_machine.h"

namespace {

const char* const Programs[] = {
    "adca", "adcax", "adcay", "adcb", "adcix", "adciy", "adcz", "adczx", "alrb", "ancb", "anda",
    "andax", "anday", "andb", "andix", "andiy", "andz", "andzx", "aneb", "arrb", "asla", "aslax",
    "asln", "aslz", "aslzx", "asoa", "asoax", "asoay", "asoix", "asoiy", "asoz", "asozx", "axsa",
    "axsix", "axsz", "axszy", "bccr", "bcsr", "beqr", "bita", "bitz", "bmir", "bner", "bplr",
    "branchwrap", "brkn", "bvcr", "bvsr", "cia1pb6", "cia1pb7", "cia1ta", "cia1tab", "cia1tb",
    "cia1tb123", "cia2pb6", "cia2pb7", "cia2ta", "cia2tb", "cia2tb123", "clcn", "cldn", "clin",
    "clvn", "cmpa", "cmpax", "cmpay", "cmpb", "cmpix", "cmpiy", "cmpz", "cmpzx", "cntdef",
    "cnto2", "cpuport", "cpuport128", "cputiming", "cpxa", "cpxb", "cpxz", "cpya", "cpyb", "cpyz",
    "dcma", "dcmax", "dcmay", "dcmix", "dcmiy", "dcmz", "dcmzx", "deca", "decax", "decz", "deczx",
    "dexn", "deyn", "eora", "eorax", "eoray", "eorb", "eorix", "eoriy", "eorz", "eorzx", "flipos",
    "icr01", "imr", "inca", "incax", "incz", "inczx", "insa", "insax", "insay", "insix", "insiy",
    "insz", "inszx", "inxn", "inyn", "irq", "jmpi", "jmpw", "jsrw", "lasay", "laxa", "laxay",
    "laxix", "laxiy", "laxz", "laxzy", "ldaa", "ldaax", "ldaay", "ldab", "ldaix", "ldaiy", "ldaz",
    "ldazx", "ldxa", "ldxay", "ldxb", "ldxz", "ldxzy", "ldya", "ldyax", "ldyb", "ldyz", "ldyzx",
    "loadth", "lsea", "lseax", "lseay", "lseix", "lseiy", "lsez", "lsezx", "lsra", "lsrax",
    "lsrn", "lsrz", "lsrzx", "lxab", "mmu", "mmufetch", "nmi", "nopa", "nopax", "nopb", "nopn",
    "nopz", "nopzx", "oneshot", "oraa", "oraax", "oraay", "orab", "oraix", "oraiy", "oraz",
    "orazx", "phan", "phpn", "plan", "plpn", "rlaa", "rlaax", "rlaay", "rlaix", "rlaiy", "rlaz",
    "rlazx", "rola", "rolax", "roln", "rolz", "rolzx", "rora", "rorax", "rorn", "rorz", "rorzx",
    "rraa", "rraax", "rraay", "rraix", "rraiy", "rraz", "rrazx", "rtin", "rtsn", "sbca", "sbcax",
    "sbcay", "sbcb", "sbcb-eb", "sbcix", "sbciy", "sbcz", "sbczx", "sbxb", "secn", "sedn", "sein",
    "shaay", "shaiy", "shsay", "shxay", "shyax", "staa", "staax", "staay", "staix", "staiy",
    "start", "staz", "stazx", "stxa", "stxz", "stxzy", "stya", "styz", "styzx", "taxn", "tayn",
    "trap1", "trap10", "trap10ane", "trap10lxa", "trap11", "trap11ane", "trap11lxa", "trap12",
    "trap12ane", "trap12lxa", "trap13", "trap13ane", "trap13lxa", "trap14", "trap14ane",
    "trap14lxa", "trap15", "trap15ane", "trap15lxa", "trap16", "trap16ane", "trap16lxa", "trap17",
    "trap17ane", "trap17lxa", "trap1ane", "trap1lxa", "trap2", "trap2ane", "trap2lxa", "trap3",
    "trap3ane", "trap3lxa", "trap4", "trap4ane", "trap4lxa", "trap5", "trap5ane", "trap5lxa",
    "trap6", "trap6ane", "trap6lxa", "trap7", "trap7ane", "trap7lxa", "trap8", "trap8ane",
    "trap8lxa", "trap9", "trap9ane", "trap9lxa", "tsxn", "txan", "txsn", "tyan",
};

// Emulated time a program may take: the slowest programs of the suite run
// for about a minute on the real machine.
constexpr uint64_t cycleLimit = 985248ull * 150;

class Lorenz : public ::testing::TestWithParam<const char*> {};

TEST_P(Lorenz, ProgramReportsSuccess) {
    VRN_REQUIRE_ROMS();
    std::vector<uint8_t> prg;
    VRN_REQUIRE_TESTDATA(std::string("lorenz-2.15/") + GetParam() + ".prg", prg);
    auto m = std::make_unique<C64>();
    ASSERT_TRUE(headless::loadRoms(*m, vrntest::romFolder()));
    headless::WriteWatch watch(*m, 0xD7FF);
    ASSERT_GT(headless::bootToReady(*m), 0);
    ASSERT_TRUE(headless::injectAndRun(*m, prg));
    uint64_t cycles = 0;
    int result = headless::runUntilWrite(*m, watch, cycleLimit, cycles);
    std::string screen;
    for (const std::string& line : headless::screenText(*m))
        if (!line.empty()) screen += line + "\n";
    EXPECT_EQ(result, 0) << (result < 0 ? "no result in time" : "failed") << " after " << cycles
                         << " cycles; screen:\n" << screen;
}

// With drive emulation off the parallel cable (on by default) has no drive
// to answer it: the KERNAL's port B writes in every test round once made
// the idle drive catch up on all the time since, for seconds of host time,
// and the CIA programs never ended.
TEST(LorenzWithoutDrive, CiaProgramsReportSuccess) {
    VRN_REQUIRE_ROMS();
    for (const char* name : {"cia1ta", "cia2tb"}) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> prg;
        VRN_REQUIRE_TESTDATA(std::string("lorenz-2.15/") + name + ".prg", prg);
        auto m = std::make_unique<C64>();
        m->setDriveEmulation(0);
        ASSERT_EQ(m->getParallelCable(), 1);
        ASSERT_TRUE(headless::loadRoms(*m, vrntest::romFolder()));
        headless::WriteWatch watch(*m, 0xD7FF);
        ASSERT_GT(headless::bootToReady(*m), 0);
        ASSERT_TRUE(headless::injectAndRun(*m, prg));
        uint64_t cycles = 0;
        EXPECT_EQ(headless::runUntilWrite(*m, watch, cycleLimit, cycles), 0) << "after " << cycles << " cycles";
    }
}

INSTANTIATE_TEST_SUITE_P(Suite, Lorenz, ::testing::ValuesIn(Programs), [](const auto& info) {
    std::string name = info.param;
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
});

}  // namespace
