// BMP file headers and the numbered screenshot write.
#include "video/bmp_file.h"

#include <cstdio>

// Builds a BMP header byte by byte in a vector and writes finished files to disk. bmpHeader lays
// down its fields through put32 and put16, low byte first whatever the host's byte order, and
// sizes the file with bmpRowBytes. writeNumberedBmp picks a name and hands the bytes to
// writeFileBytes.
void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

int bmpRowBytes(int width, int bitsPerPixel) {
    int bytes = bitsPerPixel == 4 ? (width + 1) / 2 : bitsPerPixel == 8 ? width : width * 3;
    // Rounds up to a multiple of 4: width 5 at 4 bits needs 3 bytes and takes 4.
    return (bytes + 3) & ~3;
}

std::vector<uint8_t> bmpHeader(int width, int height, int bitsPerPixel, const uint32_t* colours) {
    int tableEntries = bitsPerPixel == 4 ? 16 : bitsPerPixel == 8 ? 256 : 0;
    // 14 bytes of file header and 40 of info header, then 4 per table entry: 118 for 16 colours,
    // 1,078 for 256.
    uint32_t offset = 54 + 4 * tableEntries;
    uint32_t size = offset + uint32_t(bmpRowBytes(width, bitsPerPixel)) * uint32_t(height);
    // 0 for a true-colour file: a count there makes common readers refuse it.
    uint32_t used = uint32_t(tableEntries);
    std::vector<uint8_t> out;
    out.reserve(offset);
    out.push_back('B');
    out.push_back('M');
    put32(out, size);
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, uint32_t(width));
    put32(out, uint32_t(height));
    put16(out, 1);
    put16(out, uint32_t(bitsPerPixel));
    put32(out, 0);
    put32(out, 0);
    put32(out, 2400);
    put32(out, 2400);
    put32(out, used);
    put32(out, used);
    for (int i = 0; i < tableEntries; i++) put32(out, colours ? colours[i] & 0xFFFFFF : 0);
    return out;
}

int writeFileBytes(const char* name, const std::vector<uint8_t>& bytes, int exclusive) {
    // "x": never through an existing name (a file or a link planted there).
    FILE* file = std::fopen(name, exclusive ? "wbx" : "wb");
    if (!file) return 0;
    size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
    int closed = std::fclose(file);
    // fclose flushes what is still buffered, so a full disk may show only there; its result counts
    // like a short write.
    if (written != bytes.size() || closed != 0) {
        std::remove(name);
        return 0;
    }
    return 1;
}

int writeNumberedBmp(const std::vector<uint8_t>& file) {
    char name[32];
    for (int n = 0; n < 1000; n++) {
        std::snprintf(name, sizeof name, "vrn%d.bmp", n);
        FILE* probe = std::fopen(name, "rb");
        if (probe) {
            std::fclose(probe);
            continue;
        }
        // The exclusive open still fails if the name has appeared since the probe; that returns -1
        // and the next number is not tried.
        return writeFileBytes(name, file, 1) ? n : -1;
    }
    std::snprintf(name, sizeof name, "vrn%d.bmp", 999);
    return writeFileBytes(name, file, 0) ? 999 : -1;
}
