// State snapshot container: a flat sequence of tagged records, written by
// StateWriter and read back by StateReader, each component writing its own
// section field by field.
//
// Record: 28-byte tag (the text, zero-filled; a tag of 28 or more characters is
// cut to 28 and has no zero), u32 payload length N, N payload bytes. All
// integers little-endian. No file header, no trailer.
//
// Readers find records by tag from the current position forward; a record
// found out of place costs a search and a "Tag Out Of Bound:" line in the
// reader's log (the shell passes the start-up log). A snapshot is outside input: every read of a missing, cut or
// inconsistent record returns 0 and leaves its destination unchanged.
// A save goes to a temporary file next to the target that replaces the target
// only when every write succeeded, so a failed save keeps the old snapshot.
#pragma once
#include <cstdint>
#include <cstdio>
#include <type_traits>
#include <vector>

#include "foundation/log_sink.h"
#include "foundation/string.h"

class StateFile {
public:
    StateFile(const StateFile&) = delete;
    StateFile& operator=(const StateFile&) = delete;

    // 1 when a file is open.
    int isOpen() const { return file != nullptr; }

protected:
    StateFile() = default;
    ~StateFile();               // closes the file when one is open

    FILE* file = nullptr;       // NULL when none
};

// How a record kind of 32-bit members is laid out in the file: the number of
// members and, for each stored word in file order, the member it comes from.
struct StateRecordLayout {
    int members;
    uint8_t fileOrder[4];
};
extern const StateRecordLayout stateGfxLayout;     // cycle, value, kind
extern const StateRecordLayout stateSpriteLayout;  // value, next, position, kind
extern const StateRecordLayout stateTripleLayout;  // member order

// A record the container may copy as Members 32-bit words.
template <class Record, int Members>
inline constexpr bool isStateWordRecord =
    std::is_trivially_copyable_v<Record> && sizeof(Record) == 4 * Members;

class StateWriter : public StateFile {
public:
    // state_writer.cpp
    // Opens a temporary file next to path; path itself is replaced at close.
    explicit StateWriter(const String& path);
    ~StateWriter();             // close()
    // Ends the save: when every write succeeded the temporary file replaces the
    // target (1), else it is removed and the target stays as it was (0). Later
    // writes return 0; a second close returns the first result.
    int close();

    int writeInt(const String& tag, const int32_t& value);
    int writeUInt(const String& tag, const uint32_t& value);
    int writeShort(const String& tag, const int16_t& value);
    int writeUShort(const String& tag, const uint16_t& value);
    int writeChar(const String& tag, const int8_t& value);
    int writeUChar(const String& tag, const uint8_t& value);
    int writeIntArray(const String& tag, const int32_t* values, int count);
    int writeUIntArray(const String& tag, const uint32_t* values, int count);
    int writeBytes(const String& tag, const uint8_t* bytes, int count);
    // Per string: u32 (length + 1), the text and its zero.
    int writeStringArray(const String& tag, const String* strings, int count);

    // Records of 32-bit members, each any trivially copyable struct whose
    // members are in the order the comment gives:
    // VicChangeLog entries {cycle, kind, value}, stored as cycle, value, kind.
    template <class Entry>
    int writeGfxSaveData(const String& tag, const Entry* entries, int count) {
        static_assert(isStateWordRecord<Entry, 3>, "three 32-bit members");
        return writeRecords(tag, entries, count, stateGfxLayout);
    }
    // SpriteChangeList items {position, next, kind, value}, stored as value,
    // next, position, kind.
    template <class Item>
    int writeSpriteSaveData(const String& tag, const Item* items, int count) {
        static_assert(isStateWordRecord<Item, 4>, "four 32-bit members");
        return writeRecords(tag, items, count, stateSpriteLayout);
    }
    // Three-member records (bus change records, memory expansion records),
    // stored in member order.
    template <class Record>
    int writeChangeRecords(const String& tag, const Record* records, int count) {
        static_assert(isStateWordRecord<Record, 3>, "three 32-bit members");
        return writeRecords(tag, records, count, stateTripleLayout);
    }
    template <class Record>
    int writeMemoryExpansion(const String& tag, const Record* records, int count) {
        static_assert(isStateWordRecord<Record, 3>, "three 32-bit members");
        return writeRecords(tag, records, count, stateTripleLayout);
    }

private:
    int writeRecords(const String& tag, const void* records, int count,
                     const StateRecordLayout& layout);
    int writeHeader(const String& tag, uint64_t payloadLength);
    int writeU32(uint32_t value);
    int writeU16(uint16_t value);
    int writeU8(uint8_t value);
    int writeRaw(const void* bytes, size_t count);

    String targetPath;
    String tempPath;
    int failed = 0;             // some write came up short
    int closed = 0;
    int closeResult = 0;
};

class StateReader : public StateFile {
public:
    // state_reader.cpp
    // log: where the "Tag Out Of Bound:" lines go (none by default).
    explicit StateReader(const String& path, LogSink log = {});

    // Section records are read with advance 1 (the position moves past the
    // record wherever it was found), fields with advance 0 (a record found out
    // of place is read without moving the position).
    int readInt(const String& tag, int32_t* value, int advance);
    int readUInt(const String& tag, uint32_t* value);
    int readLong(const String& tag, int32_t* value);
    int readULong(const String& tag, uint32_t* value);
    int readShort(const String& tag, int16_t* value);
    int readUShort(const String& tag, uint16_t* value);
    int readChar(const String& tag, int8_t* value);
    int readUChar(const String& tag, uint8_t* value);
    // Arrays read exactly count items. A stored record shorter than asked gives
    // 0 and leaves the destination unchanged; a longer one is read as far as
    // asked and skipped to its end.
    int readIntArray(const String& tag, int32_t* values, int count);
    int readUIntArray(const String& tag, uint32_t* values, int count);
    int readBytes(const String& tag, uint8_t* bytes, int count);
    // Each String takes its stored text up to the first zero byte; every
    // stored length is bounded by the record.
    int readStringArray(const String& tag, String* strings, int count);

    template <class Entry>
    int readGfxSaveData(const String& tag, Entry* entries, int count) {
        static_assert(isStateWordRecord<Entry, 3>, "three 32-bit members");
        return readRecords(tag, entries, count, stateGfxLayout);
    }
    template <class Item>
    int readSpriteSaveData(const String& tag, Item* items, int count) {
        static_assert(isStateWordRecord<Item, 4>, "four 32-bit members");
        return readRecords(tag, items, count, stateSpriteLayout);
    }
    template <class Record>
    int readChangeRecords(const String& tag, Record* records, int count) {
        static_assert(isStateWordRecord<Record, 3>, "three 32-bit members");
        return readRecords(tag, records, count, stateTripleLayout);
    }
    template <class Record>
    int readMemoryExpansion(const String& tag, Record* records, int count) {
        static_assert(isStateWordRecord<Record, 3>, "three 32-bit members");
        return readRecords(tag, records, count, stateTripleLayout);
    }

    // Finds the record of tag from the current position forward. Found: 1, the
    // file at the record's payload, *payloadLength its stored length and
    // *position where reading continues afterwards (past the record, or the
    // search's start for a field found out of place with advance 0). Not found
    // (or the chain of records ends inside the file): 0, the position
    // restored. Each search that does not find its record in place logs
    // "Tag Out Of Bound:" and the tag, unless the file was already at its end.
    int findTag(const String& tag, uint64_t* position, int advance, uint32_t* payloadLength = nullptr);

    // A part of a section that must not take a missing record from what
    // follows it (one drive of several) bounds the search: the caller walks
    // the records from the current position to find where its part ends, then
    // searches stop there until the bound is lifted.
    uint64_t tell();
    // Reading continues at position (one tell gave); a search bound stays.
    void seek(uint64_t position) { seekTo(position); }
    // The file's size in bytes (0 when none is open).
    uint64_t size() const { return fileSize; }
    // The record at *at: its tag (up to 28 characters) and *at moved past
    // it; 0 when no whole record starts there before the bound. The reading
    // position does not move.
    int walkRecord(uint64_t* at, String* tag);
    // Searches see the records before end only.
    void boundSearch(uint64_t end);
    // Lifts the bound; reading continues at it (past the bounded part,
    // whatever of it was read).
    void leaveBound();

private:
    // Finds tag and reads the first `wanted` payload bytes (the whole payload
    // when wanted is wholePayload) into bytes, then seeks to where reading
    // continues. 0 when not found, shorter than wanted or cut.
    static constexpr uint64_t wholePayload = ~uint64_t(0);
    int readPayload(const String& tag, int advance, uint64_t wanted, std::vector<uint8_t>& bytes);
    int readWords(const String& tag, int advance, int wordSize, void* values, int count);
    int readRecords(const String& tag, void* records, int count, const StateRecordLayout& layout);
    int seekTo(uint64_t position);

    // Where searches end: the file's size, or a bound before it.
    uint64_t searchEnd() const { return searchBound < fileSize ? searchBound : fileSize; }

    uint64_t fileSize = 0;
    uint64_t searchBound = ~uint64_t(0);
    LogSink log;
};
