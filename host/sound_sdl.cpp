// SDL2 audio for the sound devices. The ring device opens an SDL output with
// a callback that plays from the sound device's looping buffer (the
// callback's read position is the play position); the queue device opens the
// default output without a callback and queues blocks with SDL_QueueAudio.
// All calls but the callback run on the emulation thread.
#include <SDL.h>

#include "host/sound.h"
#include "shell/host_services.h"

namespace {

// About 25 ms per callback, a power of two: the play position moves in
// steps of about a frame, well inside the writer's 2 to 6 blocks.
Uint16 callbackSamples(int rate) {
    int samples = 64;
    while (samples < 8192 && samples * 2 * 40 <= rate * 3 / 2) samples *= 2;
    return Uint16(samples);
}

class SdlAudioHost : public AudioHost {
public:
    int deviceCount() override {
        if (!started()) return 1;
        const int n = SDL_GetNumAudioDevices(0);
        return 1 + (n > 0 ? n : 0);
    }
    String deviceName(int index) override {
        if (index <= 0 || !started()) return String("Default Audio Device");
        const char* name = SDL_GetAudioDeviceName(index - 1, 0);
        return String(name ? name : "Audio Device");
    }
    String queueDeviceName() override { return String("SDL Audio Queue"); }

    int openRing(int index, int rate, PlayRing* ring) override {
        close();
        if (!started()) return 0;
        SDL_AudioSpec want{};
        want.freq = rate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = callbackSamples(rate);
        want.callback = play;
        want.userdata = ring;
        const char* name = nullptr;
        if (index >= 1) name = SDL_GetAudioDeviceName(index - 1, 0);
        device = SDL_OpenAudioDevice(name, 0, &want, nullptr, 0);
        if (!device) return 0;
        SDL_PauseAudioDevice(device, 0);
        return 1;
    }
    int openQueue(int rate, int bits) override {
        close();
        if (!started()) return 0;
        SDL_AudioSpec want{};
        want.freq = rate;
        want.format = bits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
        want.channels = 1;
        want.samples = callbackSamples(rate);
        device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (!device) return 0;
        SDL_PauseAudioDevice(device, 0);
        return 1;
    }
    void queue(const void* bytes, int count) override {
        if (device) SDL_QueueAudio(device, bytes, Uint32(count));
    }
    int queuedBytes() override { return device ? int(SDL_GetQueuedAudioSize(device)) : 0; }
    void close() override {
        if (device) SDL_CloseAudioDevice(device);
        device = 0;
    }

private:
    // SDL's audio subsystem, started on first use; 0 when the host has none.
    int started() {
        if (state == 0) state = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 ? 1 : -1;
        return state == 1;
    }
    static void play(void* ring, Uint8* stream, int length) {
        static_cast<PlayRing*>(ring)->play(reinterpret_cast<int16_t*>(stream), length / 2);
    }
    int state = 0;
    SDL_AudioDeviceID device = 0;
};

}  // namespace

void startHostSound() {
    static SdlAudioHost host;
    hostServices.audio = &host;
    hostServices.loadCardLibrary = [] { return loadCardLibrary("libhardsid.so"); };
}
