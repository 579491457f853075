// State files as lists of records, for tests that look into them or edit
// them: a 28-byte tag, a little-endian u32 length, the payload.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace staterecords {

using Bytes = std::vector<uint8_t>;

// A state file as its records, to look at and to edit.
struct Record {
    std::string tag;
    Bytes payload;
};

inline std::vector<Record> recordsOf(const Bytes& file) {
    std::vector<Record> out;
    size_t at = 0;
    while (at + 32 <= file.size()) {
        const uint32_t length = uint32_t(file[at + 28]) | uint32_t(file[at + 29]) << 8 |
                                uint32_t(file[at + 30]) << 16 | uint32_t(file[at + 31]) << 24;
        if (at + 32 + length > file.size()) break;
        Record r;
        r.tag.assign(reinterpret_cast<const char*>(&file[at]), strnlen(reinterpret_cast<const char*>(&file[at]), 28));
        r.payload.assign(file.begin() + long(at + 32), file.begin() + long(at + 32 + length));
        out.push_back(r);
        at += 32 + length;
    }
    return out;
}

inline Bytes fileOf(const std::vector<Record>& records) {
    Bytes out;
    for (const Record& r : records) {
        char tag[28] = {};
        std::memcpy(tag, r.tag.data(), std::min<size_t>(28, r.tag.size()));
        out.insert(out.end(), tag, tag + 28);
        const uint32_t n = uint32_t(r.payload.size());
        for (int k = 0; k < 4; k++) out.push_back(uint8_t(n >> (8 * k)));
        out.insert(out.end(), r.payload.begin(), r.payload.end());
    }
    return out;
}

inline Record word(const std::string& tag, uint32_t value) {
    return {tag, {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)}};
}

// The index of the first record named tag at or after from; -1 when none.
inline int find(const std::vector<Record>& records, const std::string& tag, int from = 0) {
    for (int i = from; i < int(records.size()); i++)
        if (records[size_t(i)].tag == tag) return i;
    return -1;
}

// The tag of the first record whose bytes differ between two files.
inline std::string firstDifferentRecord(const Bytes& a, const Bytes& b) {
    const std::vector<Record> x = recordsOf(a), y = recordsOf(b);
    for (size_t i = 0; i < x.size() && i < y.size(); i++)
        if (x[i].tag != y[i].tag || x[i].payload != y[i].payload) return x[i].tag;
    return x.size() == y.size() ? "nothing" : "the record count";
}

}  // namespace staterecords
