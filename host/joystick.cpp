// The two PC joysticks through SDL2, polled by the emulation thread (every
// SDL joystick call happens there). Axes are offset to 0..65535, so a real
// position never reads as -1, the mark of an absent stick.
#include <SDL.h>

#include "shell/control_port.h"

namespace {

SDL_Joystick* sticks[2] = {};
bool started = false, failed = false;
int retryCountdown = 0;

void openSticks() {
    for (int i = 0; i < 2; i++) {
        if (sticks[i] && !SDL_JoystickGetAttached(sticks[i])) {
            SDL_JoystickClose(sticks[i]);
            sticks[i] = nullptr;
        }
        if (!sticks[i] && i < SDL_NumJoysticks())
            sticks[i] = SDL_JoystickOpen(i);
    }
}

int axis(SDL_Joystick* stick, int n) {
    return n < SDL_JoystickNumAxes(stick) ? int(SDL_JoystickGetAxis(stick, n)) + 32768 : 32768;
}

int button(SDL_Joystick* stick, int n) {
    return n < SDL_JoystickNumButtons(stick) && SDL_JoystickGetButton(stick, n) ? 1 : 0;
}

}  // namespace

PcJoystickState readHostJoystick(int index) {
    if (failed || index < 0 || index > 1)
        return kAbsentJoystick;
    if (!started) {
        started = true;
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
            failed = true;
            return kAbsentJoystick;
        }
        SDL_JoystickEventState(SDL_IGNORE);
        openSticks();
    }
    SDL_JoystickUpdate();
    // Sticks plugged in or out are noticed within a few seconds.
    if (--retryCountdown <= 0) {
        retryCountdown = 200;
        openSticks();
    }
    SDL_Joystick* stick = sticks[index];
    if (!stick || !SDL_JoystickGetAttached(stick))
        return kAbsentJoystick;
    // The second stick of a dual-stick pad on R and Z, as the adapter modes
    // expect.
    return {axis(stick, 0), axis(stick, 1), axis(stick, 2), axis(stick, 3),
            button(stick, 0), button(stick, 1), button(stick, 2), button(stick, 3)};
}
