// Outside input through the input step: random key codes from the host and
// random network-play records from peers must never crash or index out of
// bounds (run under the sanitizers).
#include <gtest/gtest.h>

#include <random>

#include "tests/shell/input/input_fakes.h"

namespace {
std::atomic<int>* gQuitWhenDry = nullptr;
PcKeyCode drySource() {
    PcKeyCode c = inputtest::scriptedSource();
    if (c == 0 && gQuitWhenDry)
        *gQuitWhenDry = 1;  // ends a picker waiting for a key
    return c;
}

std::mt19937 gRandom(1234);
int gCount = 0;
int randomPeers(const PlayValues& local, PlayValues* out, int max) {
    int n = int(gRandom() % (max + 1));
    for (int i = 0; i < n; i++) {
        int32_t* words = &out[i].keyEvent;
        for (int w = 0; w < 7; w++)
            words[w] = int32_t(gRandom());
    }
    if (n > 0) out[0] = local;
    gCount++;
    return n;
}
}  // namespace

TEST(InputFuzz, RandomKeyCodesAndPortSettings) {
    for (int round = 0; round < 200; round++) {
        Configuration config;
        KeyTranslator keys{drySource};
        inputtest::FakeLinks links;
        InputHandler handler{config, keys, links};
        gQuitWhenDry = &links.quit;
        inputtest::queuedCodes().clear();
        config.CONTROLPORT1 = int(gRandom() % 6) - 1;
        config.CONTROLPORT1MODE = int(gRandom() % 300) - 20;
        config.CONTROLPORT2 = int(gRandom() % 5);
        config.CONTROLPORT2MODE = int(gRandom() % 256);
        for (int i = 0; i < 60; i++) {
            PcKeyCode c = PcKeyCode(gRandom());
            if (gRandom() % 2) c &= 0xE0FF;
            if (gRandom() % 3 == 0) c = 0x38;  // plenty of Alt
            inputtest::queuedCodes().push_back(c);
        }
        for (int frame = 0; frame < 10; frame++) {
            handler.processFrameInput();
            links.eventTime += links.cyclesPerFrame();
        }
        handler.captureToPlayValues = 1;
        handler.multiPlayEnd = 0;
        links.quit = 0;
        for (int frame = 0; frame < 5; frame++)
            handler.processMultiPlayInput(randomPeers);
        for (int p = 0; p < 2; p++) {
            EXPECT_GE(links.paddleX[p], -1);
            EXPECT_LE(links.paddleX[p], 255);
        }
        for (int k : links.keys)
            EXPECT_TRUE(k >= 0 && k <= 0xFF) << k;
    }
    gQuitWhenDry = nullptr;
}
