// Reading a state snapshot: records found by tag from the current position
// forward. The file is outside input: stored lengths are checked against the
// file and the record before anything is read, and a read either fills its
// whole destination or leaves it unchanged.
#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/state_file.h"

static_assert(sizeof(off_t) == 8, "snapshot offsets are 64-bit");

namespace {
// A record header is the 28-byte tag and the 4-byte payload length, so the payload starts 32 bytes
// after the start of its record.
const int tagSize = 28;
const uint64_t headerSize = 32;

uint32_t loadU32LE(const uint8_t* bytes) {
    // The bytes are widened before the shifts because a uint8_t would promote to signed int, which
    // a top byte of 0x80 or more shifted by 24 does not fit. Bytes 78 56 34 12 give 0x12345678.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}
}  // namespace

StateReader::StateReader(const String& path, LogSink logSink) : log(logSink) {
    file = std::fopen(path.c_str(), "rb");
    if (!file) return;
    off_t size = -1;
    if (fseeko(file, 0, SEEK_END) == 0) size = ftello(file);
    // A file whose size cannot be measured is closed again, so isOpen gives 0 and findTag, which
    // the reads go through, finds nothing.
    if (size < 0 || fseeko(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        file = nullptr;
        return;
    }
    fileSize = uint64_t(size);
}

int StateReader::seekTo(uint64_t position) {
    // The end of the file itself is a valid position, the one reached after the last record. The
    // check is needed because fseeko accepts offsets beyond the end. Only the file size limits
    // this, not the search bound.
    if (position > fileSize) return 0;
    return fseeko(file, off_t(position), SEEK_SET) == 0;
}

int StateReader::findTag(const String& tag, uint64_t* position, int advance,
                         uint32_t* payloadLength) {
    if (!file) return 0;
    off_t here = ftello(file);
    if (here < 0) return 0;
    const uint64_t start = uint64_t(here);

    // Brings the tag into its stored form, cut or zero-filled to 28 bytes, so two tags that differ
    // only after their 28th character match the same record.
    char wanted[tagSize] = {};
    std::memcpy(wanted, tag.c_str(), size_t(std::min(tag.length(), tagSize)));

    bool inPlace = true;
    // Hops from header to header using the stored lengths. Each hop moves at least 32 bytes
    // forward, so the loop ends even when every payload is empty.
    for (uint64_t recordStart = start;;) {
        uint8_t header[headerSize];
        if (recordStart + headerSize > searchEnd() || !seekTo(recordStart) ||
            std::fread(header, 1, headerSize, file) != headerSize)
            break;
        const uint32_t length = loadU32LE(header + tagSize);
        const uint64_t recordEnd = recordStart + headerSize + length;
        // strncmp stops at the first zero or after 28 bytes, so a full-length tag without a zero
        // is compared without reading into the length field.
        const bool match = std::strncmp(reinterpret_cast<const char*>(header), wanted, tagSize) == 0;
        // Clearing inPlace limits the log to one line per search, however many records are passed
        // over.
        if (!match && inPlace) {
            log((String("Tag Out Of Bound:") + tag + String("\n")).c_str());
            inPlace = false;
        }
        if (recordEnd > searchEnd()) break;  // the record is cut: the chain ends here
        // With a record at 0 ending at 36 and the wanted one at 36 ending at 70, a search from 0
        // sets position to 70 with advance 1, but to 0 with advance 0, so the skipped record can
        // still be read next.
        if (match) {
            *position = (inPlace || advance) ? recordEnd : start;
            if (payloadLength) *payloadLength = length;
            return 1;  // the file is at the payload
        }
        recordStart = recordEnd;
    }
    seekTo(start);
    return 0;
}

uint64_t StateReader::tell() {
    if (!file) return 0;
    off_t here = ftello(file);
    return here < 0 ? 0 : uint64_t(here);
}

int StateReader::walkRecord(uint64_t* at, String* tag) {
    if (!file) return 0;
    const uint64_t here = tell();
    uint8_t header[headerSize];
    // The tag and position of the caller are written only once the whole record is known to fit,
    // so a failed walk leaves both unchanged.
    int ok = *at + headerSize <= searchEnd() && seekTo(*at) &&
             std::fread(header, 1, headerSize, file) == headerSize;
    if (ok) {
        const uint64_t end = *at + headerSize + loadU32LE(header + tagSize);
        ok = end <= searchEnd();
        if (ok) {
            // The extra byte supplies the terminating zero that a 28-character tag lacks in the
            // file.
            char text[tagSize + 1] = {};
            std::memcpy(text, header, tagSize);
            *tag = String(text);
            *at = end;
        }
    }
    seekTo(here);
    return ok;
}

void StateReader::boundSearch(uint64_t end) { searchBound = end; }

void StateReader::leaveBound() {
    // The end must be taken before the bound is lifted, since searchEnd would otherwise give the
    // file size. Without a bound set, this call therefore moves to the end of the file.
    const uint64_t end = searchEnd();
    searchBound = ~uint64_t(0);
    if (file && tell() < end) seekTo(end);
}

int StateReader::readPayload(const String& tag, int advance, uint64_t wanted,
                             std::vector<uint8_t>& bytes) {
    uint64_t position = 0;
    uint32_t length = 0;
    if (!findTag(tag, &position, advance, &length)) return 0;
    const uint64_t count = wanted == wholePayload ? length : wanted;
    // Checked before the buffer is sized, so the allocation never exceeds a length that findTag
    // has already fitted into the file.
    int ok = count <= length;
    if (ok) {
        bytes.resize(size_t(count));
        ok = count == 0 || std::fread(bytes.data(), 1, size_t(count), file) == count;
    }
    // The seek comes first in the condition so that it also runs after a short or failed read; a
    // record that is too short is still left behind when it was found in place.
    return seekTo(position) && ok;
}

int StateReader::readWords(const String& tag, int advance, int wordSize, void* values, int count) {
    if (count < 0) return 0;
    std::vector<uint8_t> bytes;
    // The whole payload is in the local buffer before the first value is stored, which keeps the
    // destination unchanged on failure. A count of 0 still needs the record to exist.
    if (!readPayload(tag, advance, uint64_t(count) * uint64_t(wordSize), bytes)) return 0;
    uint8_t* out = static_cast<uint8_t*>(values);
    for (int i = 0; i < count; i++) {
        const uint8_t* in = bytes.data() + size_t(i) * size_t(wordSize);
        if (wordSize == 4) {
            uint32_t v = loadU32LE(in);
            std::memcpy(out + size_t(i) * 4, &v, 4);
        } else if (wordSize == 2) {
            uint16_t v = uint16_t(in[0] | in[1] << 8);
            std::memcpy(out + size_t(i) * 2, &v, 2);
        } else {
            out[i] = in[0];
        }
    }
    return 1;
}

int StateReader::readInt(const String& tag, int32_t* value, int advance) {
    return readWords(tag, advance, 4, value, 1);
}
int StateReader::readUInt(const String& tag, uint32_t* value) { return readWords(tag, 0, 4, value, 1); }
int StateReader::readLong(const String& tag, int32_t* value) { return readWords(tag, 0, 4, value, 1); }
int StateReader::readULong(const String& tag, uint32_t* value) { return readWords(tag, 0, 4, value, 1); }
int StateReader::readShort(const String& tag, int16_t* value) { return readWords(tag, 0, 2, value, 1); }
int StateReader::readUShort(const String& tag, uint16_t* value) { return readWords(tag, 0, 2, value, 1); }
int StateReader::readChar(const String& tag, int8_t* value) { return readWords(tag, 0, 1, value, 1); }
int StateReader::readUChar(const String& tag, uint8_t* value) { return readWords(tag, 0, 1, value, 1); }

int StateReader::readIntArray(const String& tag, int32_t* values, int count) {
    return readWords(tag, 0, 4, values, count);
}
int StateReader::readUIntArray(const String& tag, uint32_t* values, int count) {
    return readWords(tag, 0, 4, values, count);
}
int StateReader::readBytes(const String& tag, uint8_t* bytes, int count) {
    return readWords(tag, 0, 1, bytes, count);
}

int StateReader::readRecords(const String& tag, void* records, int count,
                             const StateRecordLayout& layout) {
    if (count < 0) return 0;
    const size_t recordSize = size_t(layout.members) * 4;
    std::vector<uint8_t> bytes;
    if (!readPayload(tag, 0, uint64_t(count) * recordSize, bytes)) return 0;
    uint8_t* out = static_cast<uint8_t*>(records);
    for (int i = 0; i < count; i++) {
        uint32_t members[4] = {};
        // The table is applied in reverse of the writer: for sprite records the first stored word
        // goes to member 3, the second to member 1, then members 0 and 2.
        for (int w = 0; w < layout.members; w++)
            members[layout.fileOrder[w]] = loadU32LE(bytes.data() + size_t(i) * recordSize + size_t(w) * 4);
        std::memcpy(out + size_t(i) * recordSize, members, recordSize);
    }
    return 1;
}

int StateReader::readStringArray(const String& tag, String* strings, int count) {
    if (count < 0) return 0;
    std::vector<uint8_t> bytes;
    if (!readPayload(tag, 0, wholePayload, bytes)) return 0;
    // Texts are gathered here first because a bad length in a later entry must not leave the
    // earlier destination strings changed.
    std::vector<std::string> texts;
    size_t offset = 0;
    for (int i = 0; i < count; i++) {
        if (bytes.size() - offset < 4) return 0;
        const uint32_t n = loadU32LE(bytes.data() + offset);
        offset += 4;
        // Compared with the bytes left rather than by adding n to offset. As offset never passes
        // the buffer's size, the subtractions cannot wrap.
        if (n > bytes.size() - offset) return 0;
        const char* text = reinterpret_cast<const char*>(bytes.data() + offset);
        texts.emplace_back(text, strnlen(text, n));
        offset += n;
    }
    for (int i = 0; i < count; i++) strings[i] = String(texts[size_t(i)].c_str());
    return 1;
}
