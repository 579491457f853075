// A whole file's bytes, for tests that check what the program wrote.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace vrntest {

// Empty when the file cannot be opened.
inline std::vector<uint8_t> fileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
        std::fclose(f);
    }
    return bytes;
}

}  // namespace vrntest
