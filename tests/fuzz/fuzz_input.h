// What the fuzz targets share: the input as a file in a folder of this
// process's own (the parsers read files, as the program does), and the
// input cut into parts for targets that read several files at once.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fuzz {

// A folder under the system's temporary folder, one per process, so the
// parallel jobs of tools/fuzz.sh never share files.
inline const std::string& workFolder() {
    // Never destroyed: the removal at exit still needs the name.
    static const std::string& folder = *new std::string([] {
        const char* tmp = std::getenv("TMPDIR");
        std::string f = std::string(tmp && *tmp ? tmp : "/tmp") + "/vrn-fuzz-" + std::to_string(getpid());
        mkdir(f.c_str(), 0700);
        // Gone with the process, as the fuzzer ends a run with exit().
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(workFolder(), error);
        });
        return f + "/";
    }());
    return folder;
}

// Writes the bytes to name in the work folder; the whole path.
inline std::string writeFile(const char* name, const uint8_t* data, size_t size) {
    std::string path = workFolder() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path;
}

inline void removeFile(const char* name) { std::remove((workFolder() + name).c_str()); }

// The input cut at every "\n==\n": part k is the k-th file of a target that
// reads several. Missing parts are empty.
inline std::vector<std::string> splitParts(const uint8_t* data, size_t size, size_t count) {
    static const char marker[] = "\n==\n";
    std::vector<std::string> parts(count);
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    for (size_t k = 0; k < count; k++) {
        size_t next = k + 1 < count ? all.find(marker, at) : std::string::npos;
        if (next == std::string::npos) {
            parts[k] = all.substr(at);
            break;
        }
        parts[k] = all.substr(at, next - at);
        at = next + 4;
    }
    return parts;
}

inline bool containsText(const uint8_t* data, size_t size, const char* text) {
    size_t n = std::strlen(text);
    if (n == 0 || size < n) return n == 0;
    for (size_t i = 0; i + n <= size; i++)
        if (std::memcmp(data + i, text, n) == 0) return true;
    return false;
}

// One machine for every input: building one (the SID's tables above all)
// costs far more than a run. Memory, ROM and registers are cleared and the
// machine hard-reset, so no input sees what the one before it left.
template <class Machine>
Machine& clearedMachine() {
    static Machine* const machine = new Machine;
    static const std::vector<uint8_t> zeros(0x10000, 0);
    machine->loadRom(0, 0x10000, zeros.data());
    machine->writeRam(0, 0x10000, zeros.data());
    machine->hardReset();
    return *machine;
}

}  // namespace fuzz
