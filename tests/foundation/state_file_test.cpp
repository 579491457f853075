#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "foundation/state_file.h"
#include "shell/startup_log.h"
#include "tests/support/temp_folder.h"

namespace {

// The record shapes the components keep (a change-log entry, a sprite item,
// a bus change or memory area).
struct Entry3 {
    uint32_t cycle, kind, value;
};
struct Item4 {
    uint32_t position, next, kind, value;
};
struct Area {
    int32_t kind, start, length;
};

using Bytes = std::vector<uint8_t>;

Bytes tagBytes(const std::string& tag) {
    Bytes b(28, 0);
    std::memcpy(b.data(), tag.data(), std::min<size_t>(tag.size(), 28));
    return b;
}
Bytes u32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes record(const std::string& tag, const Bytes& payload) {
    return cat({tagBytes(tag), u32(uint32_t(payload.size())), payload});
}

// What the log gained since the fixture started.
class StateFileTest : public ::testing::Test {
protected:
    std::string newLog() const { return std::string(startupLogText().c_str()).substr(logStart); }
    std::string path(const std::string& name = "snap.c64") const { return folder / name; }

    TempFolder folder;
    size_t logStart = size_t(startupLogText().length());
};

TEST_F(StateFileTest, RecordsHaveTheirByteLayout) {
    const std::string tag28(28, 'T'), tag30 = std::string(28, 'U') + "VW";
    const struct {
        const char* name;
        std::function<int(StateWriter&)> write;
        Bytes expected;
    } cases[] = {
        {"int", [](StateWriter& w) { return w.writeInt("X", 5); }, record("X", u32(5))},
        {"uint", [](StateWriter& w) { return w.writeUInt("X", 0xFFFFFFFBu); },
         record("X", u32(0xFFFFFFFB))},
        {"short", [](StateWriter& w) { return w.writeShort("s", int16_t(-2)); }, record("s", {0xFE, 0xFF})},
        {"uchar", [](StateWriter& w) { return w.writeUChar("c", uint8_t(0x81)); }, record("c", {0x81})},
        {"char", [](StateWriter& w) { return w.writeChar("c", int8_t(-1)); }, record("c", {0xFF})},
        {"int array", [](StateWriter& w) { const int32_t v[2] = {1, -1}; return w.writeIntArray("a", v, 2); },
         record("a", cat({u32(1), u32(0xFFFFFFFF)}))},
        {"bytes", [](StateWriter& w) { const uint8_t v[3] = {9, 8, 7}; return w.writeBytes("b", v, 3); },
         record("b", {9, 8, 7})},
        {"strings", [](StateWriter& w) { const String s[2] = {String("AB"), String("")}; return w.writeStringArray("n", s, 2); },
         record("n", {3, 0, 0, 0, 'A', 'B', 0, 1, 0, 0, 0, 0})},
        {"change log: cycle, value, kind",
         [](StateWriter& w) { const Entry3 e[1] = {{1, 2, 3}}; return w.writeGfxSaveData("g", e, 1); },
         record("g", cat({u32(1), u32(3), u32(2)}))},
        {"sprite items: value, next, position, kind",
         [](StateWriter& w) { const Item4 e[1] = {{1, 2, 3, 4}}; return w.writeSpriteSaveData("p", e, 1); },
         record("p", cat({u32(4), u32(2), u32(1), u32(3)}))},
        {"three members in order",
         [](StateWriter& w) { const Area a[1] = {{1, 0xC000, -1}}; return w.writeMemoryExpansion("m", a, 1); },
         record("m", cat({u32(1), u32(0xC000), u32(0xFFFFFFFF)}))},
        {"28-character tag has no zero",
         [&](StateWriter& w) { return w.writeInt(String(tag28.c_str()), 1); }, cat({Bytes(28, 'T'), u32(4), u32(1)})},
        {"30-character tag is cut",
         [&](StateWriter& w) { return w.writeInt(String(tag30.c_str()), 1); }, cat({Bytes(28, 'U'), u32(4), u32(1)})},
    };
    for (const auto& c : cases) {
        {
            StateWriter writer(String(path().c_str()));
            EXPECT_EQ(c.write(writer), 1) << c.name;
        }
        EXPECT_EQ(fileBytes(path()), c.expected) << c.name;
    }
}

// One file with every kind, read back in order: all found in place, nothing
// logged, and the file ends at the last record.
TEST_F(StateFileTest, EveryKindReadsBackInPlace) {
    const int32_t ints[3] = {-5, 0, 77};
    const Entry3 log[2] = {{10, 4, 0x60}, {0xFFFF, 0, 0}};
    const Item4 items[2] = {{0xFFFFFF, 0, 0, 0}, {24, 0, 21, 7}};
    const Area areas[1] = {{0, 0x8000, 0x2000}};
    const String names[3] = {String("disk.d64"), String(""), String("a b")};
    const std::string tag28(28, 'L');
    {
        StateWriter w(String(path().c_str()));
        w.writeInt("SECTION", 1);
        w.writeUShort("us", 0xBEEF);
        w.writeIntArray("ints", ints, 3);
        w.writeGfxSaveData("log", log, 2);
        w.writeSpriteSaveData("items", items, 2);
        w.writeChangeRecords("areas", areas, 1);
        w.writeStringArray("names", names, 3);
        w.writeInt(String(tag28.c_str()), 28);
        EXPECT_EQ(w.close(), 1);
    }
    StateReader r(String(path().c_str()));
    int32_t version = 0, got28 = 0, gotInts[3] = {};
    uint16_t us = 0;
    Entry3 gotLog[2] = {};
    Item4 gotItems[2] = {};
    Area gotAreas[1] = {};
    String gotNames[3];
    EXPECT_EQ(r.readInt("SECTION", &version, 1), 1);
    EXPECT_EQ(r.readUShort("us", &us), 1);
    EXPECT_EQ(r.readIntArray("ints", gotInts, 3), 1);
    EXPECT_EQ(r.readGfxSaveData("log", gotLog, 2), 1);
    EXPECT_EQ(r.readSpriteSaveData("items", gotItems, 2), 1);
    EXPECT_EQ(r.readChangeRecords("areas", gotAreas, 1), 1);
    EXPECT_EQ(r.readStringArray("names", gotNames, 3), 1);
    EXPECT_EQ(r.readInt(String(tag28.c_str()), &got28, 0), 1);
    EXPECT_EQ(version, 1);
    EXPECT_EQ(us, 0xBEEF);
    EXPECT_EQ(0, std::memcmp(gotInts, ints, sizeof ints));
    EXPECT_EQ(0, std::memcmp(gotLog, log, sizeof log));
    EXPECT_EQ(0, std::memcmp(gotItems, items, sizeof items));
    EXPECT_EQ(0, std::memcmp(gotAreas, areas, sizeof areas));
    for (int i = 0; i < 3; i++) EXPECT_TRUE(gotNames[i] == names[i]) << i;
    EXPECT_EQ(got28, 28);
    EXPECT_EQ(newLog(), "");
    // At the end of the file a missing tag is not even logged.
    int32_t untouched = 42;
    EXPECT_EQ(r.readInt("more", &untouched, 0), 0);
    EXPECT_EQ(untouched, 42);
    EXPECT_EQ(newLog(), "");
}

TEST_F(StateFileTest, SearchOrderAndLogLines) {
    writeFileBytes(path(), cat({record("A", u32(1)), record("B", u32(2)), record("SEC", u32(3)),
                                record("C", u32(4))}));
    StateReader r(String(path().c_str()), startupLogSink());
    int32_t v = -1;
    // B before A: found, logged, position stays before A.
    EXPECT_EQ(r.readInt("B", &v, 0), 1);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(newLog(), "Tag Out Of Bound:B\n");
    // A missing tag: 0, value kept, one line, position unchanged.
    v = -1;
    EXPECT_EQ(r.readInt("NONE", &v, 0), 0);
    EXPECT_EQ(v, -1);
    EXPECT_EQ(newLog(), "Tag Out Of Bound:B\nTag Out Of Bound:NONE\n");
    EXPECT_EQ(r.readInt("A", &v, 0), 1);
    EXPECT_EQ(v, 1);
    // A section record out of place with advance 0 keeps the position (the
    // same search again starts before B and logs again)...
    logStart = size_t(startupLogText().length());
    EXPECT_EQ(r.readInt("SEC", &v, 0), 1);
    EXPECT_EQ(r.readInt("SEC", &v, 1), 1);
    EXPECT_EQ(v, 3);
    // ...with advance 1 it moves past the found record: C is then in place.
    EXPECT_EQ(r.readInt("C", &v, 0), 1);
    EXPECT_EQ(v, 4);
    EXPECT_EQ(newLog(), "Tag Out Of Bound:SEC\nTag Out Of Bound:SEC\n");
    // Records before the position are not found again.
    EXPECT_EQ(r.readInt("A", &v, 0), 0);
}

// Asked for less than stored: read as far as asked and skipped to the end.
// Asked for more: 0, the destination unchanged, and nothing of the next record
// taken; the next field is still found in place.
TEST_F(StateFileTest, ArraysOfAnotherLengthThanAsked) {
    std::vector<int32_t> stored(84);
    for (int i = 0; i < 84; i++) stored[size_t(i)] = i * 3;
    {
        StateWriter w(String(path().c_str()));
        w.writeIntArray("regs", stored.data(), 84);
        w.writeInt("next", 99);
    }
    const struct {
        int asked;
        int result;
    } cases[] = {{84, 1}, {80, 1}, {0, 1}, {85, 0}, {90, 0}};
    for (const auto& c : cases) {
        StateReader r(String(path().c_str()));
        std::vector<int32_t> got(size_t(c.asked), -7);
        int32_t next = 0;
        EXPECT_EQ(r.readIntArray("regs", got.data(), c.asked), c.result) << c.asked;
        for (int i = 0; i < c.asked; i++)
            EXPECT_EQ(got[size_t(i)], c.result ? i * 3 : -7) << c.asked << " " << i;
        EXPECT_EQ(r.readInt("next", &next, 0), 1) << c.asked;
        EXPECT_EQ(next, 99);
    }
    EXPECT_EQ(newLog(), "");
}

// One part of several bounds its search: walking finds the part's records
// and its end, searches inside the bound do not see what follows (a record
// missing here is not taken from the next part), and lifting the bound
// continues reading at the next part, however much of this one was read.
TEST_F(StateFileTest, BoundedSearchStaysInsideItsPart) {
    writeFileBytes(path(), cat({record("PART", u32(1)), record("A", u32(10)), record("B", u32(11)),
                                record("PART", u32(2)), record("A", u32(20)), record("C", u32(22))}));
    StateReader r(String(path().c_str()));
    int32_t v = 0;
    ASSERT_EQ(r.readInt("PART", &v, 1), 1);
    uint64_t at = r.tell(), end = at;
    String tag;
    std::vector<std::string> walked;
    while (r.walkRecord(&at, &tag) && std::string(tag.c_str()) != "PART") {
        walked.push_back(tag.c_str());
        end = at;
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(r.tell(), uint64_t(32 + 4)) << "walking does not move the reading position";
    r.boundSearch(end);
    v = -1;
    EXPECT_EQ(r.readInt("C", &v, 0), 0);
    EXPECT_EQ(v, -1);
    EXPECT_EQ(r.readInt("B", &v, 0), 1) << "A skipped: B found out of place";
    EXPECT_EQ(v, 11);
    r.leaveBound();
    EXPECT_EQ(r.readInt("PART", &v, 1), 1);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(r.readInt("A", &v, 0), 1);
    EXPECT_EQ(v, 20);
    // A cut record ends the walk where it starts.
    writeFileBytes(path("cut.c64"), cat({record("A", u32(1)), tagBytes("B"), u32(100), u32(0)}));
    StateReader cut(String(path("cut.c64").c_str()));
    at = 0;
    EXPECT_EQ(cut.walkRecord(&at, &tag), 1);
    EXPECT_EQ(cut.walkRecord(&at, &tag), 0);
    EXPECT_EQ(at, uint64_t(36));
}

TEST_F(StateFileTest, UnopenedFilesDoNothing) {
    StateReader r(String((folder / "missing.c64").c_str()));
    int32_t v = 3;
    uint8_t bytes[2] = {1, 2};
    String s[1] = {String("keep")};
    uint64_t position = 0;
    EXPECT_EQ(r.isOpen(), 0);
    EXPECT_EQ(r.readInt("A", &v, 1), 0);
    EXPECT_EQ(r.readBytes("A", bytes, 2), 0);
    EXPECT_EQ(r.readStringArray("A", s, 1), 0);
    EXPECT_EQ(r.findTag("A", &position, 0), 0);
    EXPECT_EQ(v, 3);
    EXPECT_STREQ(s[0].c_str(), "keep");
    EXPECT_EQ(newLog(), "");

    StateWriter w(String((folder / "no/such/folder.c64").c_str()));
    EXPECT_EQ(w.writeInt("A", 1), 0);
    EXPECT_EQ(w.close(), 0);
    EXPECT_EQ(w.writeInt("A", 1), 0);
}

std::vector<std::string> folderNames(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename());
    return names;
}

// The target is replaced only by a complete save; until then, and after a
// failed save, the previous snapshot is there unchanged and no temporary file
// is left behind.
TEST_F(StateFileTest, SaveReplacesTheTargetOnlyWhenComplete) {
    const Bytes old = record("OLD", u32(1));
    writeFileBytes(path(), old);
    {
        StateWriter w(String(path().c_str()));
        EXPECT_EQ(w.writeInt("NEW", 2), 1);
        EXPECT_EQ(fileBytes(path()), old);
        EXPECT_EQ(w.close(), 1);
        EXPECT_EQ(w.close(), 1);
    }
    EXPECT_EQ(fileBytes(path()), record("NEW", u32(2)));

    // A record too long for its length field fails the save.
    {
        StateWriter w(String(path().c_str()));
        EXPECT_EQ(w.writeInt("PART", 3), 1);
        const int32_t one = 0;
        EXPECT_EQ(w.writeIntArray("huge", &one, 0x40000001), 0);
        EXPECT_EQ(w.writeInt("AFTER", 4), 0);
    }  // destructor: nothing renamed
    EXPECT_EQ(fileBytes(path()), record("NEW", u32(2)));
    EXPECT_EQ(folderNames(folder.path), std::vector<std::string>{"snap.c64"});
}

TEST_F(StateFileTest, WriteErrorOfTheFileSystemKeepsThePreviousSnapshot) {
    const Bytes old = record("OLD", u32(1));
    writeFileBytes(path(), old);
    // A file-size limit makes the host refuse the writes, as a full disk would.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int result;
    {
        StateWriter w(String(path().c_str()));
        std::vector<uint8_t> memory(70000, 0x55);
        w.writeBytes("ram", memory.data(), int(memory.size()));
        result = w.close();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fileBytes(path()), old);
    EXPECT_EQ(folderNames(folder.path), std::vector<std::string>{"snap.c64"});
}

// A fixed set of reads over a snapshot; each destination starts with a
// sentinel, so a failed read that touched it shows.
struct ReadPlan {
    int32_t version = -1, scalar = -1;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(40, 0xEE);
    std::vector<Entry3> log = std::vector<Entry3>(3, Entry3{7, 7, 7});
    std::vector<String> names = std::vector<String>(2, String("sentinel"));
    std::vector<int32_t> tail = std::vector<int32_t>(2, -1);

    // Results of the reads in order.
    std::vector<int> run(StateReader& r) {
        return {r.readInt("C64", &version, 1),
                r.readInt("scalar", &scalar, 0),
                r.readBytes("bytes", bytes.data(), int(bytes.size())),
                r.readGfxSaveData("log", log.data(), int(log.size())),
                r.readStringArray("names", names.data(), int(names.size())),
                r.readIntArray("tail", tail.data(), int(tail.size()))};
    }
    bool untouched(int read) const {
        switch (read) {
            case 0: return version == -1;
            case 1: return scalar == -1;
            case 2: return bytes == std::vector<uint8_t>(40, 0xEE);
            case 3:
                for (const Entry3& e : log)
                    if (e.cycle != 7 || e.kind != 7 || e.value != 7) return false;
                return true;
            case 4: return names[0] == String("sentinel") && names[1] == String("sentinel");
            default: return tail[0] == -1 && tail[1] == -1;
        }
    }
};

void writePlanFile(const std::string& path, std::vector<size_t>& recordEnds) {
    std::vector<uint8_t> bytes(40);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = uint8_t(i);
    const Entry3 log[3] = {{1, 2, 3}, {4, 5, 6}, {0xFFFF, 0, 0}};
    const String names[2] = {String("one"), String("two")};
    const int32_t tail[2] = {5, 6};
    StateWriter w(String(path.c_str()));
    w.writeInt("C64", 1);
    w.writeInt("scalar", 12345);
    w.writeBytes("bytes", bytes.data(), 40);
    w.writeGfxSaveData("log", log, 3);
    w.writeStringArray("names", names, 2);
    w.writeIntArray("tail", tail, 2);
    w.close();
    recordEnds = {36, 72, 72 + 72, 144 + 68, 212 + 32 + 16, 260 + 40};
}

// Every cut of a valid snapshot: the records complete before the cut read,
// the others return 0 with their destinations untouched.
TEST_F(StateFileTest, TruncatedSnapshotsReadWhatIsComplete) {
    std::vector<size_t> ends;
    writePlanFile(path("full.c64"), ends);
    const Bytes full = fileBytes(path("full.c64"));
    ASSERT_EQ(full.size(), ends.back());
    for (size_t cut = 0; cut <= full.size(); cut++) {
        writeFileBytes(path(), Bytes(full.begin(), full.begin() + long(cut)));
        StateReader r(String(path().c_str()));
        ReadPlan plan;
        std::vector<int> results = plan.run(r);
        for (int i = 0; i < int(ends.size()); i++) {
            const int complete = ends[size_t(i)] <= cut;
            EXPECT_EQ(results[size_t(i)], complete) << "cut " << cut << " read " << i;
            if (!complete) {
                EXPECT_TRUE(plan.untouched(i)) << "cut " << cut << " read " << i;
            }
        }
        if (cut == full.size()) {
            EXPECT_EQ(plan.scalar, 12345);
            EXPECT_STREQ(plan.names[1].c_str(), "two");
            EXPECT_EQ(plan.log[1].value, 6u);
            EXPECT_EQ(plan.tail[1], 6);
        }
    }
}

// Random files, and valid snapshots with random bytes changed (tags, lengths,
// string lengths): no read goes out of bounds (the sanitizers watch), and a
// read that fails leaves its destination as it was.
TEST_F(StateFileTest, RandomAndDamagedFilesNeverReadOutOfBounds) {
    std::vector<size_t> ends;
    writePlanFile(path("full.c64"), ends);
    const Bytes full = fileBytes(path("full.c64"));
    std::mt19937 random(1541);
    for (int round = 0; round < 600; round++) {
        Bytes bytes;
        if (round % 3 == 0) {
            bytes.resize(random() % 400);
            for (uint8_t& b : bytes) b = uint8_t(random());
        } else {
            bytes = full;
            for (int flips = 1 + int(random() % 4); flips > 0; flips--) {
                size_t at = random() % bytes.size();
                // Lengths are where damage hurts most: often hit their top bytes.
                bytes[at] = (random() % 2) ? uint8_t(random()) : 0xFF;
            }
            if (round % 5 == 0) bytes.resize(random() % bytes.size());
        }
        writeFileBytes(path(), bytes);
        StateReader r(String(path().c_str()));
        ReadPlan plan;
        std::vector<int> results = plan.run(r);
        for (int i = 0; i < int(results.size()); i++) {
            ASSERT_TRUE(results[size_t(i)] == 0 || results[size_t(i)] == 1);
            if (round % 3 == 0) {
                EXPECT_EQ(results[size_t(i)], 0) << "random file, round " << round;
            }
            if (!results[size_t(i)]) {
                EXPECT_TRUE(plan.untouched(i)) << "round " << round << " read " << i;
            }
        }
    }
    // A string array whose stored lengths run past the record.
    writeFileBytes(path(), cat({record("names", cat({u32(2), {'a', 0}, u32(0xFFFFFFF0), {'b'}})),
                                record("after", u32(1))}));
    StateReader r(String(path().c_str()));
    String names[2] = {String("x"), String("y")};
    int32_t after = 0;
    EXPECT_EQ(r.readStringArray("names", names, 2), 0);
    EXPECT_STREQ(names[0].c_str(), "x");
    EXPECT_EQ(r.readInt("after", &after, 0), 1);
    EXPECT_EQ(after, 1);
}

// The log is the caller's: a reader given no sink reports nowhere, one given
// a sink of its own reports only there.
TEST_F(StateFileTest, LogLinesGoToTheReadersSink) {
    writeFileBytes(path(), cat({record("A", u32(1)), record("B", u32(2))}));
    int32_t v = 0;
    {
        StateReader r(String(path().c_str()));
        EXPECT_EQ(r.readInt("B", &v, 0), 1);
    }
    std::string own;
    LogSink sink;
    sink.context = &own;
    sink.write = [](void* context, const char* text) { *static_cast<std::string*>(context) += text; };
    StateReader r(String(path().c_str()), sink);
    EXPECT_EQ(r.readInt("B", &v, 0), 1);
    EXPECT_EQ(own, "Tag Out Of Bound:B\n");
    EXPECT_EQ(newLog(), "");
}

TEST(StartupLog, AppendsTextAndIgnoresNull) {
    const std::string before = startupLogText().c_str();
    appendStartupLog(nullptr);
    appendStartupLog("ab");
    appendStartupLog("c\n");
    EXPECT_EQ(std::string(startupLogText().c_str()), before + "abc\n");
}

}  // namespace
