/*
 * Keeps text either in a heap buffer of len + 1 bytes owned by one String or in a single static
 * empty text shared by default-constructed ones. assignText makes the owned buffers but does not
 * free the previous one, so assignment calls release first. Writable access first swaps the shared
 * text for a private buffer. Shortening the text in place does not change len.
 */
#include "foundation/string.h"

#include <cstdio>
#include <cstring>

namespace {
// The one shared empty text of default-constructed strings; never freed and
// never written through.
char sharedEmpty[1] = {0};
}  // namespace

String::String() : text(sharedEmpty), len(0) {}

String::String(const char* source) : text(nullptr), len(0) {
    assignText(source ? source : "", source ? int(std::strlen(source)) : 0);
}

String::String(int value) : text(nullptr), len(0) {
    // The longest value, -2147483648, needs 11 characters and a zero.
    char digits[16];
    int count = std::snprintf(digits, sizeof digits, "%d", value);
    assignText(digits, count);
}

String::String(const String& other) : text(nullptr), len(0) {
    if (other.text)
        assignText(other.text, other.len);
    else
        assignText("", 0);
}

String::~String() {
    release();
    text = nullptr;
}

String& String::operator=(const String& other) {
    if (this == &other) return *this;
    release();
    if (other.text)
        assignText(other.text, other.len);
    else
        assignText("", 0);
    return *this;
}

char* String::c_str() {
    // The caller may write through the result, and a write into sharedEmpty would show up in every
    // other String using it.
    if (text == sharedEmpty) assignText("", 0);
    return text;
}

char& String::operator[](int index) {
    if (text == sharedEmpty) assignText("", 0);
    return text[index];
}

// Takes the source text up to its zero, but never more than count bytes, into
// a buffer of count + 1 bytes of its own (zero-filled past the text).
void String::assignText(const char* source, int count) {
    if (count < 0) count = 0;
    char* buffer = new char[size_t(count) + 1];
    size_t copied = strnlen(source, size_t(count));
    std::memcpy(buffer, source, copied);
    std::memset(buffer + copied, 0, size_t(count) + 1 - copied);
    text = buffer;
    len = count;
}

void String::release() {
    if (text && text != sharedEmpty) delete[] text;
    text = sharedEmpty;
}

String operator+(const String& a, const String& b) {
    const char* left = a.c_str() ? a.c_str() : "";
    const char* right = b.c_str() ? b.c_str() : "";
    size_t leftCount = strnlen(left, size_t(a.length()));
    size_t rightCount = strnlen(right, size_t(b.length()));
    char* buffer = new char[leftCount + rightCount + 1];
    std::memcpy(buffer, left, leftCount);
    std::memcpy(buffer + leftCount, right, rightCount);
    buffer[leftCount + rightCount] = 0;
    // The joined length is counted anew from the text, so it can be smaller than the sum of both
    // len fields.
    String joined(buffer);
    delete[] buffer;
    return joined;
}

int operator==(const String& a, const String& b) {
    if (!a.c_str() || !b.c_str()) return 0;
    // Compares len bytes, including zeros after a shortened text, so equal visible text with
    // different len is unequal.
    return a.length() == b.length() && std::memcmp(a.c_str(), b.c_str(), size_t(a.length())) == 0;
}

int operator!=(const String& a, const String& b) { return !(a == b); }
