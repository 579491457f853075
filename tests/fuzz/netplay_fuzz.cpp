// What another machine sends in a network game comes from anywhere. The
// input goes into a connection's reader in pieces of the sizes its first
// bytes choose, and every whole message is taken apart by every decoder;
// the texts are also compared as settings lists.
#include <cstdint>
#include <cstring>
#include <string>

#include "host/netplay/lockstep_message.h"

using namespace lockstep;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MessageReader reader;
    std::string lastText;
    size_t at = 0;
    while (at < size) {
        const size_t piece = std::min<size_t>(size - at, size_t(data[at] % 64) + 1);
        const size_t n = std::min(piece, reader.spaceLeft());
        if (!n) break;
        std::memcpy(reader.space(), data + at, n);
        reader.added(n);
        at += n;
        Message m;
        const char* problem = "";
        Parse parse;
        while ((parse = reader.next(m, problem)) == Parse::Complete) {
            int player = 0, count = 0;
            uint32_t frame = 0;
            uint8_t record[kRecordSize];
            uint8_t records[kMaxPlayers * kRecordSize];
            std::string text;
            decodeStart(m, player, count);
            decodeFrame(m, frame, record);
            if (decodeFrames(m, frame, count, records) && (count < 1 || count > kMaxPlayers)) __builtin_trap();
            decodeLeft(m, player);
            if (decodeText(m, text)) {
                firstDifferentSetting(lastText, text);
                lastText = text;
            }
        }
        if (parse == Parse::Bad) break;  // the connection would be closed here
    }
    return 0;
}
