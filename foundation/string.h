// The program's own text value and its byte helpers.
//
// A default-constructed String points at one shared static empty buffer, so the
// many string members of large objects and arrays cost no allocation; every
// other way of making a string gives it a heap buffer of its own. Copies always
// copy the text: no two strings share a buffer except the static empty one,
// and that one is never written through (the writable accessors give the
// string a buffer of its own first).
#pragma once
#include <cstdint>

class String {
public:
    // string.cpp
    String();                       // empty, on the shared buffer
    String(const char* text);       // heap copy; NULL gives an empty heap string
    explicit String(int value);     // decimal text, as "%d"
    String(const String& other);
    ~String();
    String& operator=(const String& other);

    // Number of characters before the terminating zero.
    int length() const { return len; }
    // The text itself. The writable form may be written through by the caller,
    // who must keep the length valid (change characters, not the end).
    char* c_str();
    const char* c_str() const { return text; }
    // No bounds check: the caller keeps 0 <= index <= length().
    char& operator[](int index);
    const char& operator[](int index) const { return text[index]; }

private:
    void assignText(const char* source, int count);  // own buffer of count + 1 bytes
    void release();

    char* text;      // zero-terminated; heap or the shared empty buffer; NULL after destruction
    int32_t len;
};

// Free operations on String (string.cpp).
String operator+(const String& a, const String& b);
// 1 when both have text and the texts are equal byte for byte, else 0.
int operator==(const String& a, const String& b);
// 0 when both have text and the texts are equal byte for byte, else 1.
int operator!=(const String& a, const String& b);

// Writes value into four bytes, least significant first (patching the length
// fields of files already written).
inline void storeU32LE(uint8_t* destination, uint32_t value) {
    destination[0] = uint8_t(value);
    destination[1] = uint8_t(value >> 8);
    destination[2] = uint8_t(value >> 16);
    destination[3] = uint8_t(value >> 24);
}
