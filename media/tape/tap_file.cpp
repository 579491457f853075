// The TAP reader and the header the recorder writes.
#include "media/tape/tap_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "media/tape/c2n.h"

namespace {

constexpr char signature[] = "C64-TAPE-RAW";
// Leaves out the literal's terminating zero. Counting it would compare the version byte at offset
// 12 as well and turn away every version 1 tape.
constexpr size_t signatureSize = 12;

int fail(String* problem, const char* why) {
    if (problem) *problem = why;
    return 0;
}

}  // namespace

void writeTapHeader(uint8_t* header, uint32_t length) {
    std::memset(header, 0, tapHeaderSize);
    std::memcpy(header, signature, signatureSize);
    header[tapVersionOffset] = 1;
    // A recording starts with 0 here, and stopRecording later overwrites these same four bytes
    // with the real count.
    storeU32LE(header + tapLengthOffset, length);
}

int readTapLayout(const uint8_t* image, size_t size, TapLayout* out) {
    if (!image || size < size_t(tapHeaderSize) || std::memcmp(image, signature, signatureSize) != 0)
        return 0;
    const uint32_t field = uint32_t(image[16]) | uint32_t(image[17]) << 8 | uint32_t(image[18]) << 16 |
                           uint32_t(image[19]) << 24;
    out->version = image[tapVersionOffset] == 0 ? 0 : 1;
    out->payloadOffset = tapHeaderSize;
    // The size test above keeps the subtraction from wrapping. A field of 5,000 in a file of 1,020
    // bytes gives 1,000; bytes beyond a smaller field are ignored.
    out->length = std::min<size_t>(field, size - tapHeaderSize);
    return 1;
}

int loadTapFile(const String& path, std::vector<uint8_t>* pulses, int* version, String* problem) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return fail(problem, "it cannot be found");
    if (!S_ISREG(info.st_mode)) return fail(problem, "it is not a plain file");
    const uint64_t limit = uint64_t(tapHeaderSize) + uint64_t(C2N::maxTapeBytes);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return fail(problem, "it cannot be opened");
    // Read to the end rather than trusting the size: a file may change
    // under us, and no more than a tape can hold is ever read.
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t n;
    // The last block may carry the total past limit, and the length check below depends on that:
    // cut at exactly limit, an overlong tape would have its length clipped to maxTapeBytes and
    // pass as a shortened one.
    while ((n = std::fread(block, 1, sizeof block, f)) > 0 && bytes.size() <= limit)
        bytes.insert(bytes.end(), block, block + n);
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError) return fail(problem, "it cannot be read");
    TapLayout layout;
    if (!readTapLayout(bytes.data(), bytes.size(), &layout)) return fail(problem, "it is not a TAP file");
    if (layout.length > size_t(C2N::maxTapeBytes)) return fail(problem, "it is longer than a tape can be");
    // Pulses and version are written only after the checks have passed, so a failed load leaves
    // the caller's values alone.
    pulses->assign(bytes.begin() + long(layout.payloadOffset),
                   bytes.begin() + long(layout.payloadOffset + layout.length));
    *version = layout.version;
    return 1;
}

int insertTapFile(C2N& deck, const String& path, String* problem) {
    std::vector<uint8_t> pulses;
    int version = 1;
    if (!loadTapFile(path, &pulses, &version, problem)) return 0;
    deck.insertTap(pulses.data(), int(pulses.size()), version);
    return 1;
}
