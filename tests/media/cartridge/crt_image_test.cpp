// CRT files as outside input: what lands in which bank, the hostile cases of
// the header and packet lengths, and the type-6 write-back into the file.
#include <gtest/gtest.h>

#include <filesystem>

#include "machine/c64.h"
#include "media/cartridge/cartridge.h"
#include "tests/media/cartridge/crt_builder.h"
#include "tests/support/temp_folder.h"

namespace {

// The machine gets only a pointer and a length here. The result is compared with 1 for a cartridge
// taken and 0 for one refused.
int attach(C64& m, const crt::File& f) { return Cartridge::attachCrt(m, f.bytes.data(), f.bytes.size()); }

TEST(CrtImage, PlacesChipsAsTheTypeSays) {
    // One machine serves all the blocks, so each attach also has to replace what the attach before
    // it left in the banks.
    C64 m;
    {
        crt::File f(0, 0, 1);
        f.chip(0, 0, 0x8000, crt::filled(0x4000, 1));
        ASSERT_EQ(attach(m, f), 1);
        EXPECT_EQ(m.cartridge.exrom, 0);
        EXPECT_EQ(m.cartridge.game, 0);                 // a 16 KB chip at $8000 makes it 16K
    }
    {
        crt::File f(2, 1, 0);
        f.chip(0, 0, 0xA000, crt::filled(0x2000, 0x5C));
        ASSERT_EQ(attach(m, f), 1);
        EXPECT_EQ(m.cartridge.bank[0][0xE000], 0x5C);   // also at $E000
    }
    {
        crt::File f(7, 0, 1);
        // The packets carry the bank number with its two groups of bits swapped: i = 1 is written
        // as 8, i = 8 as 1 and i = 10 as 17. Attaching must undo this, so that packet i ends up in
        // bank i.
        for (int i = 0; i < 16; i++) f.chip(0, (i & 7) << 3 | (i >> 3), 0x8000, crt::filled(0x2000, uint8_t(i)));
        ASSERT_EQ(attach(m, f), 1);
        for (int i = 0; i < 16; i++) EXPECT_EQ(m.cartridge.bank[i][0], i) << "bank " << i;
    }
    {
        crt::File f(22, 0, 1);
        f.chip(0, 0, 0x8000, crt::filled(0x2000, 1));
        // Bank numbers 0 and 1 both land in bank 0, so the later packet replaces the fill of 1
        // with 2. Number 8 becomes bank 1.
        f.chip(0, 1, 0x8000, crt::filled(0x2000, 2));   // bit 3 counts, not bit 0
        f.chip(0, 8, 0x8000, crt::filled(0x2000, 3));
        ASSERT_EQ(attach(m, f), 1);
        EXPECT_EQ(m.cartridge.bank[0][0], 2);
        EXPECT_EQ(m.cartridge.bank[1][0], 3);
    }
    {
        crt::File f(24, 0, 1);
        f.chip(0, 0, 0x8000, crt::filled(0x2000, 0x10));
        std::vector<uint8_t> big(0x8000);
        // Each 8 KB slice gets its own value, $20 to $23, which shows how a 32 KB chip is cut into
        // four banks.
        for (size_t i = 0; i < big.size(); i++) big[i] = uint8_t(0x20 + i / 0x2000);
        f.chip(0, 1, 0x8000, big);
        for (auto& b : big) b = uint8_t(b + 0x10);
        f.chip(0, 2, 0x8000, big);
        ASSERT_EQ(attach(m, f), 1);
        // The 8 KB chip takes bank 0, the first large chip banks 1 to 4 and the second banks 5 to
        // 8. Reading offset $1FFF checks that each slice is filled to its last byte.
        const uint8_t expected[9] = {0x10, 0x20, 0x21, 0x22, 0x23, 0x30, 0x31, 0x32, 0x33};
        for (int b = 0; b < 9; b++) EXPECT_EQ(m.cartridge.bank[b][0x1FFF], expected[b]) << "bank " << b;
    }
    {
        crt::File f(27, 0, 1);
        // The machine had a cartridge from the block above, so a refused file must also leave none
        // present.
        EXPECT_EQ(attach(m, f), 0);
        EXPECT_EQ(m.cartridge.present, 0);
    }
}

// Each case must attach without a fault (ASan and UBSan watch) and end.
TEST(CrtImage, HostileLengthsAreHarmless) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture anything. They change the
        // finished file, whose first packet header starts at offset 64.
        void (*spoil)(crt::File& f);
        int present;
    } cases[] = {
        {"no type field", [](crt::File& f) { f.bytes.resize(23); }, 0},
        {"header length far past the end", [](crt::File& f) { crt::put32(f.bytes, 16, 0xFFFFFFF0u); }, 1},
        {"header length with the sign bit", [](crt::File& f) { crt::put32(f.bytes, 16, 0x80000000u); }, 1},
        {"packet length with the sign bit", [](crt::File& f) { crt::put32(f.bytes, 64 + 4, 0x80000000u); }, 1},
        {"packet length 0", [](crt::File& f) { crt::put32(f.bytes, 64 + 4, 0); }, 1},
        {"packet length 15", [](crt::File& f) { crt::put32(f.bytes, 64 + 4, 15); }, 1},
        {"truncated packet header", [](crt::File& f) { f.bytes.resize(64 + 10); }, 1},
        {"data past the file", [](crt::File& f) { f.bytes.resize(64 + 16 + 100); }, 1},
        {"size larger than the packet", [](crt::File& f) { crt::put16(f.bytes, 64 + 14, 0xFFFF); }, 1},
        {"RAM chip past $FFFF", [](crt::File& f) {
             // Type 1 with 8 KB at $F000 would end at $11000, beyond a 64 KB bank.
             crt::put16(f.bytes, 64 + 8, 1);
             crt::put16(f.bytes, 64 + 12, 0xF000);
         }, 1},
        {"ROM chip past $FFFF", [](crt::File& f) { crt::put16(f.bytes, 64 + 12, 0xF800); }, 1},
    };
    for (const Case& c : cases) {
        // A new machine for each case, so that no bank from an earlier case can hide a failure.
        C64 m;
        crt::File f(0, 0, 1);
        f.chip(0, 0, 0x8000, crt::filled(0x2000, 0xAB));
        f.chip(0, 0, 0xA000, crt::filled(0x10, 0xCD));  // found after any skip
        c.spoil(f);
        EXPECT_EQ(attach(m, f), c.present) << c.name;
        if (c.present) Cartridge::setEnabled(m, 1);
    }
    // A packet length under 16 still lets the scan reach the next packet.
    C64 m;
    crt::File f(0, 0, 1);
    f.chip(0, 0, 0x8000, {});
    // The second packet starts at 64 + 16 = 80, but a step of 3 would lead to 67, inside the first
    // header.
    crt::put32(f.bytes, 64 + 4, 3);
    f.chip(0, 0, 0xA000, crt::filled(0x20, 0xCD));
    ASSERT_EQ(attach(m, f), 1);
    EXPECT_EQ(m.cartridge.bank[0][0xA000], 0xCD);
    // Garbage between packets is skipped a byte at a time.
    crt::File g(0, 0, 1);
    // CHIX shares three letters with the real mark, and seven bytes put the next packet at the odd
    // offset 71.
    g.bytes.insert(g.bytes.end(), {'C', 'H', 'I', 'X', 0, 0, 7});
    g.chip(0, 0, 0x9000, crt::filled(0x10, 0xEE));
    ASSERT_EQ(attach(m, g), 1);
    EXPECT_EQ(m.cartridge.bank[0][0x9000], 0xEE);
}

crt::File expertFile() {
    // One 8 KB packet of zeros: its header is at 64 and its data starts at 80, so a byte at $8000
    // belongs at file offset 80.
    crt::File f(6, 1, 1);
    f.chip(2, 0, 0x8000, crt::filled(0x2000, 0));
    return f;
}

TEST(CrtImage, ExpertRamIsWrittenBackIntoTheFile) {
    C64 m;
    crt::File f = expertFile();
    ASSERT_EQ(attach(m, f), 1);
    EXPECT_EQ(Cartridge::writeBackCrt(m, f.bytes.data(), f.bytes.size()), 0);  // switched out
    Cartridge::setEnabled(m, 1);
    Cartridge::setMode(m, 2);                           // "Program": RAM at $8000
    // Stop here if the mode did not take, since the poke below is meant for the cartridge's RAM.
    ASSERT_EQ(m.mmuBank, 2);
    const uint8_t program[3] = {0x4C, 0x00, 0x80};
    m.pokeMemory(0x8000, 3, program, 7);
    EXPECT_EQ(m.cartridge.bank[0][0x8000], 0x4C);
    EXPECT_EQ(Cartridge::writeBackCrt(m, f.bytes.data(), f.bytes.size()), 1);
    EXPECT_EQ(f.bytes[64 + 16], 0x4C);
    EXPECT_EQ(f.bytes[64 + 18], 0x80);
    EXPECT_EQ(Cartridge::writeBackCrt(m, f.bytes.data(), f.bytes.size()), 0);  // nothing new

    // A packet whose size runs past the file is written only as far as the file goes.
    crt::File cut = expertFile();
    // Two data bytes remain while the packet still declares 8 KB. The machine has not changed
    // since the call that returned 0, so the result of 1 depends on the bytes passed in: $4C
    // differs from the zero in this file.
    cut.bytes.resize(64 + 16 + 2);
    EXPECT_EQ(Cartridge::writeBackCrt(m, cut.bytes.data(), cut.bytes.size()), 1);
    EXPECT_EQ(cut.bytes.size(), 64u + 16 + 2);
}

TEST(CrtImage, SaveBackGoesThroughATemporaryFile) {
    TempFolder folder;
    const std::string path = folder / "expert.crt";
    writeFileBytes(path, expertFile().bytes);
    C64 m;
    crt::File f = expertFile();
    ASSERT_EQ(attach(m, f), 1);
    Cartridge::setEnabled(m, 1);
    Cartridge::setMode(m, 2);
    const uint8_t byte = 0x99;
    // $8100 is $100 into the chip, so the byte is expected at 64 + 16 + $100 in the saved file.
    m.pokeMemory(0x8100, 1, &byte, 7);
    ASSERT_EQ(Cartridge::saveBackToFile(m, String(path.c_str())), 1);
    std::vector<uint8_t> after = fileBytes(path);
    ASSERT_EQ(after.size(), f.bytes.size());
    EXPECT_EQ(after[64 + 16 + 0x100], 0x99);
    int entries = 0;
    // The bool adds 0 or 1, which counts the regular files in the folder.
    for (const auto& e : std::filesystem::directory_iterator(folder.path)) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1);                              // no temporary left behind
    EXPECT_EQ(Cartridge::saveBackToFile(m, String((folder / "missing.crt").c_str())), 0);
}

}  // namespace
