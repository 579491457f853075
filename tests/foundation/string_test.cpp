/*
 * Checks the text, number and pointer-list helpers by calling them and comparing their results,
 * return codes and buffer addresses. The String tests lean on one fact: a default string that is
 * only read shares a single empty buffer, so its address shows whether a string has storage of its
 * own. The list tests start from a plain list of borrowed pointers and go on to lists that own
 * their items, where copies must be deep and removal frees. Each test builds its own objects, so
 * their order does not matter.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/ptr_list.h"
#include "foundation/string.h"

namespace {

// The string must stay const: the const c_str() gives the shared buffer's address, while the
// writable one hands out a private buffer. Being static, it keeps the returned pointer valid after
// the call.
const char* sharedEmptyText() {
    static const String empty;
    return empty.c_str();
}

// Copies the characters out, so that lists compare by text and order and not by item address.
std::vector<std::string> texts(const StringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); i++) out.push_back(list.at(i)->c_str());
    return out;
}

TEST(String, EmptyFormsGiveEmptyTextOfLengthZero) {
    const String fromDefault, fromEmpty(""), fromNull(static_cast<const char*>(nullptr));
    for (const String* s : {&fromDefault, &fromEmpty, &fromNull}) {
        EXPECT_STREQ(s->c_str(), "");
        EXPECT_EQ(s->length(), 0);
    }
    // Only the default string sits on the shared buffer.
    EXPECT_EQ(fromDefault.c_str(), sharedEmptyText());
    EXPECT_NE(fromEmpty.c_str(), sharedEmptyText());
    EXPECT_NE(fromNull.c_str(), sharedEmptyText());
}

TEST(String, WritableAccessNeverReachesTheSharedEmptyBuffer) {
    String viaCStr, viaIndex;
    char* p = viaCStr.c_str();
    EXPECT_NE(p, sharedEmptyText());
    // This overwrites the terminating zero, so the buffer is not a valid C string until the zero
    // is put back at the end of the test.
    p[0] = 'Z';
    viaIndex[0] = 'Y';
    EXPECT_STREQ(sharedEmptyText(), "");
    EXPECT_STREQ(String().c_str(), "");
    p[0] = 0;
    viaIndex[0] = 0;
}

TEST(String, CopiesAndAssignmentsOwnTheirText) {
    String original("abc");
    String copied(original);
    String assigned;
    assigned = original;
    copied[0] = 'X';
    assigned.c_str()[1] = 'Y';
    EXPECT_STREQ(original.c_str(), "abc");
    EXPECT_STREQ(copied.c_str(), "Xbc");
    EXPECT_STREQ(assigned.c_str(), "aYc");
    EXPECT_EQ(assigned.length(), 3);
    assigned = String();
    EXPECT_STREQ(assigned.c_str(), "");
    EXPECT_EQ(assigned.length(), 0);
}

TEST(String, SelfAssignmentKeepsTextAndLength) {
    for (const char* text : {"", "abc", "a longer text of some length"}) {
        String s(text);
        String& alias = s;
        s = alias;
        EXPECT_STREQ(s.c_str(), text);
        EXPECT_EQ(s.length(), int(std::strlen(text)));
    }
    // The default string needs its own case: it starts on the shared buffer, whereas the "" in the
    // loop above has a buffer of its own.
    String shared;
    String& alias = shared;
    shared = alias;
    EXPECT_STREQ(shared.c_str(), "");
}

TEST(String, IntegerTextIsDecimal) {
    // INT_MIN is the edge case: its magnitude, 2147483648, does not fit an int, so a conversion
    // that simply negates the value would overflow.
    const struct {
        int value;
        const char* text;
    } cases[] = {{0, "0"}, {-1, "-1"}, {123456, "123456"}, {INT_MIN, "-2147483648"}, {INT_MAX, "2147483647"}};
    for (const auto& c : cases) {
        String s(c.value);
        EXPECT_STREQ(s.c_str(), c.text);
        EXPECT_EQ(s.length(), int(std::strlen(c.text)));
    }
}

TEST(String, ComparisonIsExactAndCaseSensitive) {
    const struct {
        String a, b;
        int equal;
    } cases[] = {
        {String("abc"), String("abc"), 1}, {String("ABC"), String("abc"), 0},
        {String("ab"), String("abc"), 0},  {String(""), String(""), 1},
        {String(), String(""), 1},         {String(), String(), 1},
        {String("a"), String(""), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.c_str() << " / " << c.b.c_str();
        EXPECT_EQ(c.b == c.a, c.equal);
        // The operators are held to exactly 1 or 0, so the expected inequality is 1 - equal.
        EXPECT_EQ(c.a != c.b, 1 - c.equal);
    }
    EXPECT_EQ(String("abc") == "abc", 1);
    EXPECT_EQ("abc" != String("abc"), 0);
}

TEST(String, JoinConcatenatesTexts) {
    const struct {
        String a, b;
        const char* joined;
    } cases[] = {{String(""), String(""), ""},
                 {String(), String(), ""},
                 {String("/home/c64/"), String("game.d64"), "/home/c64/game.d64"},
                 {String(), String("x"), "x"}};
    for (const auto& c : cases) {
        String s = c.a + c.b;
        EXPECT_STREQ(s.c_str(), c.joined);
        EXPECT_EQ(s.length(), int(std::strlen(c.joined)));
    }
}

TEST(ByteStore, WritesLeastSignificantFirst) {
    // The 0xEE bytes at both ends are guards: a store that touched more than its four bytes would
    // change one of them.
    uint8_t bytes[6] = {0xEE, 0, 0, 0, 0, 0xEE};
    storeU32LE(bytes + 1, 0x12345678);
    const uint8_t expected[6] = {0xEE, 0x78, 0x56, 0x34, 0x12, 0xEE};
    EXPECT_EQ(0, std::memcmp(bytes, expected, 6));
}

TEST(PtrList, IndexesCountInInsertionOrder) {
    static_assert(!std::is_copy_constructible_v<PtrList> && !std::is_copy_assignable_v<PtrList>,
                  "a plain list does not own its items and must not be copied");
    // Only the addresses of these serve as items; their values are never set or read.
    char a, b, c, x, y, z;
    PtrList list;
    EXPECT_EQ(list.add(&a), 1);
    list.add(&b);
    list.add(&c);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.at(0), &a);
    EXPECT_EQ(list.at(2), &c);

    EXPECT_EQ(list.insertAt(&x, 1), 1);  // A X B C
    EXPECT_EQ(list.insertAt(&y, 9), 1);  // appended: A X B C Y
    EXPECT_EQ(list.insertAt(&z, 0), 1);  // Z A X B C Y
    const void* expected[] = {&z, &a, &x, &b, &c, &y};
    // An assertion, not an expectation, so a wrong count ends the test before the loop indexes
    // past the list.
    ASSERT_EQ(list.count(), 6);
    for (int i = 0; i < 6; i++) EXPECT_EQ(list.at(i), expected[i]) << i;

    EXPECT_EQ(list.remove(&b), 1);
    // The item is already gone, so the second removal reports 0 and leaves the other five in
    // place.
    EXPECT_EQ(list.remove(&b), 0);
    const void* afterRemove[] = {&z, &a, &x, &c, &y};
    ASSERT_EQ(list.count(), 5);
    for (int i = 0; i < 5; i++) EXPECT_EQ(list.at(i), afterRemove[i]) << i;
    list.clear();
    EXPECT_EQ(list.count(), 0);
}

TEST(StringList, AssignmentCopiesDeeplyInOrder) {
    StringList three, empty;
    three.add(new String("one"));
    three.add(new String("two"));
    three.add(new String("three"));

    StringList copy;
    copy = three;
    EXPECT_EQ(texts(copy), (std::vector<std::string>{"one", "two", "three"}));
    for (int i = 0; i < 3; i++) EXPECT_NE(copy.at(i), three.at(i));
    (*three.at(0))[0] = 'O';
    // The source's first text is now "One"; the copy still reads "one" because it holds separate
    // strings.
    EXPECT_STREQ(copy.at(0)->c_str(), "one");

    StringList constructed(three);
    EXPECT_EQ(texts(constructed), (std::vector<std::string>{"One", "two", "three"}));

    StringList& alias = copy;
    copy = alias;  // self-assignment keeps the items
    EXPECT_EQ(texts(copy), (std::vector<std::string>{"one", "two", "three"}));

    copy = empty;  // frees the three strings (the leak checker would see them)
    EXPECT_EQ(copy.count(), 0);
    EXPECT_EQ(copy.remove(nullptr), 0);
}

// An item that owns memory of its own, as the breakpoint records do.
struct OwnedBuffer {
    // The values encode the size: n = 9 gives 900 to 908, so a mixed-up or partly copied buffer
    // shows.
    explicit OwnedBuffer(int n) : size(n), bytes(new int[n]) {
        for (int i = 0; i < n; i++) bytes[i] = n * 100 + i;
    }
    // Needs its own allocation: two items sharing one pointer would both delete it.
    OwnedBuffer(const OwnedBuffer& other) : size(other.size), bytes(new int[other.size]) {
        std::memcpy(bytes, other.bytes, sizeof(int) * size_t(size));
    }
    OwnedBuffer& operator=(const OwnedBuffer&) = delete;
    ~OwnedBuffer() { delete[] bytes; }
    int size;
    int* bytes;
};

TEST(OwningPtrList, CopiesItemsWithTheirOwnMemoryAndDeletesOnRemove) {
    OwningPtrList<OwnedBuffer> list;
    for (int n = 1; n <= 4; n++) list.add(new OwnedBuffer(n));
    // Lands between sizes 2 and 3, giving the order 1, 2, 9, 3, 4.
    list.insertAt(new OwnedBuffer(9), 2);

    OwningPtrList<OwnedBuffer> copy(list);
    ASSERT_EQ(copy.count(), 5);
    const int sizes[] = {1, 2, 9, 3, 4};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(copy.at(i)->size, sizes[i]);
        EXPECT_NE(copy.at(i)->bytes, list.at(i)->bytes);
        // The last element is n * 100 + n - 1, which is n * 101 - 1: for size 9 that is 908.
        EXPECT_EQ(copy.at(i)->bytes[sizes[i] - 1], sizes[i] * 101 - 1);
    }
    EXPECT_EQ(list.remove(list.at(2)), 1);  // deleted with its buffer
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(copy.count(), 5);
    // Assigns over a list that still holds four items; the result has five, with size 9 back at
    // index 2.
    list = copy;
    EXPECT_EQ(list.count(), 5);
    EXPECT_EQ(list.at(2)->size, 9);
}

}  // namespace
