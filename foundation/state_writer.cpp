// Writing a state snapshot: records appended one after the other into a
// temporary file beside the target, which replaces the target at close only
// when every write succeeded.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/state_file.h"

// An entry with members 100, 1, 7 is stored as 100, 7, 1. The fourth index is unused because
// members is 3.
const StateRecordLayout stateGfxLayout = {3, {0, 2, 1, 0}};
// An item with members 10, 20, 2, 5 is stored as 5, 20, 10, 2. The reader uses the same table, so
// changing it makes existing snapshots read back with members swapped.
const StateRecordLayout stateSpriteLayout = {4, {3, 1, 0, 2}};
const StateRecordLayout stateTripleLayout = {3, {0, 1, 2, 0}};

namespace {
const int tagSize = 28;

// Creates a file that did not exist before (so no link or other file is
// followed or overwritten), readable as a normally created file would be.
FILE* createTemporary(const String& target, String& tempPath) {
    for (int attempt = 0; attempt < 100; attempt++) {
        // The name extends the target's own path, giving for example game.sav.1234-0.tmp for
        // process 1234. Staying in the same directory lets the rename at close work within one
        // file system.
        String candidate = target + String(".") + String(int(getpid())) + String("-") +
                           String(attempt) + String(".tmp");
        int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            // Only a name already taken is worth another attempt; other errors, such as a missing
            // directory, would not go away with a new number.
            if (errno == EEXIST) continue;
            return nullptr;
        }
        FILE* file = fdopen(fd, "wb");
        // Until fdopen succeeds the descriptor is still ours, so it has to be closed here and the
        // new file removed.
        if (!file) {
            ::close(fd);
            unlink(candidate.c_str());
            return nullptr;
        }
        tempPath = candidate;
        return file;
    }
    return nullptr;
}
}  // namespace

StateFile::~StateFile() {
    // A writer has already closed its file and set it to null by the time this base destructor
    // runs, so the file is not closed twice.
    if (file) std::fclose(file);
    file = nullptr;
}

StateWriter::StateWriter(const String& path) : targetPath(path) {
    if (path.length() > 0) file = createTemporary(path, tempPath);
}

// Destroying a writer without calling close also ends the save: if no write failed, the target is
// replaced with whatever was written so far.
StateWriter::~StateWriter() { close(); }

int StateWriter::close() {
    if (closed) return closeResult;
    closed = 1;
    if (!file) return closeResult = 0;
    // Buffered data may fail to reach the file only now, so the flush result counts as a write
    // result.
    int ok = !failed && std::fflush(file) == 0;
    // fclose stands first so that it runs even after a failure, and its own result is known before
    // the rename is tried.
    ok = std::fclose(file) == 0 && ok;
    file = nullptr;
    if (ok) ok = std::rename(tempPath.c_str(), targetPath.c_str()) == 0;
    if (!ok) unlink(tempPath.c_str());
    return closeResult = ok;
}

int StateWriter::writeRaw(const void* bytes, size_t count) {
    if (!file || failed) return 0;
    if (count && std::fwrite(bytes, 1, count, file) != count) {
        // The failure is kept for the writer's lifetime: no bytes follow a cut record, and close
        // discards the temporary file.
        failed = 1;
        return 0;
    }
    return 1;
}

int StateWriter::writeU32(uint32_t value) {
    uint8_t bytes[4];
    storeU32LE(bytes, value);
    return writeRaw(bytes, 4);
}

int StateWriter::writeU16(uint16_t value) {
    // Low byte first whatever the machine's byte order: 0x1234 is written as 34 12.
    uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    return writeRaw(bytes, 2);
}

int StateWriter::writeU8(uint8_t value) { return writeRaw(&value, 1); }

// The tag zero-filled to 28 bytes (cut at 28), then the payload length. A
// payload that does not fit the 32-bit length field cannot be stored.
int StateWriter::writeHeader(const String& tag, uint64_t payloadLength) {
    if (!file || failed) return 0;
    // For 4-byte items, 1073741823 of them (4294967292 bytes) still fit, while one more gives
    // 4294967296 and fails the save.
    if (payloadLength > 0xFFFFFFFFu) {
        failed = 1;
        return 0;
    }
    char bytes[tagSize] = {};
    std::memcpy(bytes, tag.c_str(), size_t(std::min(tag.length(), tagSize)));
    return writeRaw(bytes, tagSize) && writeU32(uint32_t(payloadLength));
}

int StateWriter::writeInt(const String& tag, const int32_t& value) {
    // The value is written only after its header succeeded. The cast keeps the bit pattern, so -1
    // is stored as FF FF FF FF.
    return writeHeader(tag, 4) && writeU32(uint32_t(value));
}

int StateWriter::writeUInt(const String& tag, const uint32_t& value) {
    return writeHeader(tag, 4) && writeU32(value);
}

int StateWriter::writeShort(const String& tag, const int16_t& value) {
    return writeHeader(tag, 2) && writeU16(uint16_t(value));
}

int StateWriter::writeUShort(const String& tag, const uint16_t& value) {
    return writeHeader(tag, 2) && writeU16(value);
}

int StateWriter::writeChar(const String& tag, const int8_t& value) {
    return writeHeader(tag, 1) && writeU8(uint8_t(value));
}

int StateWriter::writeUChar(const String& tag, const uint8_t& value) {
    return writeHeader(tag, 1) && writeU8(value);
}

int StateWriter::writeIntArray(const String& tag, const int32_t* values, int count) {
    if (count < 0) return 0;
    if (!writeHeader(tag, uint64_t(count) * 4)) return 0;
    for (int i = 0; i < count; i++)
        if (!writeU32(uint32_t(values[i]))) return 0;
    return 1;
}

int StateWriter::writeUIntArray(const String& tag, const uint32_t* values, int count) {
    if (count < 0) return 0;
    if (!writeHeader(tag, uint64_t(count) * 4)) return 0;
    for (int i = 0; i < count; i++)
        if (!writeU32(values[i])) return 0;
    return 1;
}

int StateWriter::writeBytes(const String& tag, const uint8_t* bytes, int count) {
    if (count < 0) return 0;
    return writeHeader(tag, uint64_t(count)) && writeRaw(bytes, size_t(count));
}

int StateWriter::writeRecords(const String& tag, const void* records, int count,
                              const StateRecordLayout& layout) {
    if (count < 0) return 0;
    const size_t recordSize = size_t(layout.members) * 4;
    if (!writeHeader(tag, uint64_t(count) * recordSize)) return 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(records);
    for (int i = 0; i < count; i++) {
        uint32_t members[4];
        // Copying into words avoids relying on the type or alignment of the caller's records; four
        // words hold the largest layout.
        std::memcpy(members, bytes + size_t(i) * recordSize, recordSize);
        for (int w = 0; w < layout.members; w++)
            if (!writeU32(members[layout.fileOrder[w]])) return 0;
    }
    return 1;
}

int StateWriter::writeStringArray(const String& tag, const String* strings, int count) {
    if (count < 0) return 0;
    uint64_t payload = 0;
    // The header precedes the payload, so the total is needed first and must equal what the loop
    // below writes. The strings AB and an empty one take 7 + 5 = 12 bytes.
    for (int i = 0; i < count; i++) payload += 4 + uint64_t(strings[i].length()) + 1;
    if (!writeHeader(tag, payload)) return 0;
    for (int i = 0; i < count; i++) {
        const String& s = strings[i];
        // The stored length comes from the length field; the bytes written
        // match it even if the text was cut short through c_str.
        size_t n = size_t(s.length());
        size_t textBytes = strnlen(s.c_str(), n);
        static const char zeros[64] = {};
        if (!writeU32(uint32_t(n + 1)) || !writeRaw(s.c_str(), textBytes)) return 0;
        // At least one zero is written, the terminator. With a length of 10 and text cut to 3
        // characters, 8 zeros follow, matching the stored length of 11.
        for (size_t pad = n + 1 - textBytes; pad > 0;) {
            size_t chunk = pad < sizeof zeros ? pad : sizeof zeros;
            if (!writeRaw(zeros, chunk)) return 0;
            pad -= chunk;
        }
    }
    return 1;
}
