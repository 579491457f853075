// Text helpers the monitor's files share: a screen row read back as text,
// and the byte-to-glyph rule of the memory and character listings.
#pragma once
#include <cstdint>

#include "video/text_screen.h"

// Screen code of a cell as the character the command reader sees.
inline char screenCodeCharacter(int code) {
    if (code == 0) return '@';
    if (code >= 1 && code <= 31) return char(code + 64);
    if (code >= 256 && code <= 287) return char(code - 160);
    return char(code & 0xFF);
}

// The 40 cells of a row as text, NUL-terminated.
inline void screenRowText(const TextScreen& s, int row, char out[41]) {
    for (int c = 0; c < 40; c++) out[c] = screenCodeCharacter(s.code[row * 40 + c]);
    out[40] = 0;
}

// Memory bytes as glyphs: control codes reversed, the PETSCII letters on
// their screen codes.
inline int byteGlyph(uint8_t b) {
    if (b < 0x20) return b + 0x80;
    if ((b >= 0x40 && b <= 0x5F) || (b >= 0x80 && b <= 0x9F)) return b - 0x40;
    return b;
}
