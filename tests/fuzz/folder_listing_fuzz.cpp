// The "$" listing of a host folder is built from names and block counts of
// files from anywhere, at a load address the C64 program chooses. The input
// gives the address (2 bytes), then entries of a count (2 bytes), a name
// length and the name bytes; the listing is built and must stay within its
// limit, end in its two zero bytes and hold whole lines only.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/image_handler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint32_t load = data[0] | (data[1] << 8);
    std::vector<DirEntryRecord> entries;
    size_t at = 2;
    while (at + 3 <= size) {
        DirEntryRecord e;
        e.blocks = data[at] | (data[at + 1] << 8);
        e.nameLength = data[at + 2] % 20;  // also beyond 16
        at += 3;
        std::memset(e.name, 0xA0, 16);
        const size_t n = std::min<size_t>({size_t(e.nameLength), 16, size - at});
        std::memcpy(e.name, data + at, n);
        at += n;
        entries.push_back(e);
    }
    const size_t limit = std::min<size_t>(32768, 0x10000 - load);
    std::vector<uint8_t> listing = hostFolderListing(String("/some/folder/"), entries, limit);
    if (listing.size() > limit) std::abort();
    if (!listing.empty() && (listing.size() < 2 || listing[listing.size() - 1] || listing[listing.size() - 2]))
        std::abort();
    return 0;
}
