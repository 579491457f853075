// SID envelope generators: an 8-bit level timed by a 15-bit rate counter
// and, while falling, an exponential prescaler. Counted in exact cycles but
// evaluated lazily: each routine call advances by stepCycles at once.
#include "sound/sid/sid.h"

namespace {

// Advances the rate counter by stepCycles; returns the periods elapsed.
inline int countRate(SID& s, int v, int period) {
    int c = s.enveCounter[v];
    if (c < period) {
        c += s.stepCycles;
    } else {
        // The period was lowered below the counter: it runs on to the 15-bit
        // wrap first, and lands one past a plain modulo.
        c += s.stepCycles;
        if (c < 32768) {
            s.enveCounter[v] = c;
            return 0;
        }
        c -= 32767;
    }
    if (c >= period) {
        s.enveCounter[v] = c % period;
        return c / period;
    }
    s.enveCounter[v] = c;
    return 0;
}

// Exponential prescaler period that applies from a breakpoint level on.
inline int expLengthAt(int level) {
    return level > 93 ? 1 : level > 54 ? 2 : level > 26 ? 4 : level > 14 ? 8 : level > 6 ? 16
         : level > 0  ? 30 : 1;
}

inline void enterMode(SID& s, int v, int mode) {
    s.enveMode[v] = mode;
    s.enveRoutine[v] = SID::EnvelopeRoutineTable[mode];
}

// Runs the routine of the mode now in force over the cycles left beyond a
// check that was crossed inside the span.
inline void runRest(SID& s, int v, int rest) {
    int saved = s.stepCycles;
    s.stepCycles = rest;
    s.enveRoutine[v](s, v);
    s.stepCycles = saved;
}

int holdAttackWrapped(SID& s, int v) {
    countRate(s, v, s.enveAttack[v]);
    return 0;
}

int holdDecayEnded(SID& s, int v) {
    countRate(s, v, s.enveDecay[v]);
    return s.enveOut[v];
}

int holdSustain(SID& s, int v) {
    int k = countRate(s, v, s.enveDecay[v]);
    if (k) {
        s.enveExpCounter[v] += k;
        if (s.enveExpCounter[v] >= s.enveExpLength[v])
            s.enveExpCounter[v] %= s.enveExpLength[v];
    }
    return s.enveOut[v];
}

int holdReleaseEnded(SID& s, int v) {
    countRate(s, v, s.enveRelease[v]);
    return s.enveOut[v];
}

// The falling phases, decay and release, differ only in their period, in
// the sustain stop and in the release's wrap from 0 to 255.
template <bool IsRelease>
int fallStep(SID& s, int v) {
    int period = IsRelease ? s.enveRelease[v] : s.enveDecay[v];
    int k = countRate(s, v, period);
    if (!k)
        return s.enveOut[v];
    s.enveExpCounter[v] += k;
    if (s.enveExpCounter[v] < s.enveExpLength[v])
        return s.enveOut[v];
    int steps = s.enveExpCounter[v] / s.enveExpLength[v];
    int e = s.enveExpCounter[v] % s.enveExpLength[v];
    s.enveExpCounter[v] = e;
    int level = s.enveOut[v];
    if (IsRelease && level == 0)
        level = 256;
    int next = level - steps;
    int check = s.enveCheck[v];
    if (next > check) {
        s.enveOut[v] = next;
        return next;
    }
    int rest = 0;
    if (next < check) {
        rest = ((check - next) * s.enveExpLength[v] + e) * period + s.enveCounter[v];
        s.enveCounter[v] = 0;
        s.enveExpCounter[v] = 0;
    }
    s.enveOut[v] = check;
    switch (s.enveCheckType[v]) {
    case 0: enterMode(s, v, SID::Sustain); break;
    case 1:
        s.enveExpLength[v] = expLengthAt(check);
        s.nextFallingCheck(v);
        break;
    default:
        enterMode(s, v, IsRelease ? SID::ReleaseEnded : SID::DecayEnded);
        s.enveExpLength[v] = 1;
        break;
    }
    if (next < check)
        runRest(s, v, rest);
    return s.enveOut[v];
}

} // namespace

const SID::EnvelopeRoutine SID::EnvelopeRoutineTable[7] = {
    SID::attackStep, holdAttackWrapped, SID::decayStep,       holdDecayEnded,
    holdSustain,     SID::releaseStep,  holdReleaseEnded};

int SID::attackStep(SID& s, int v) {
    int k = countRate(s, v, s.enveAttack[v]);
    if (!k)
        return s.enveOut[v];
    s.enveExpCounter[v] = 0;
    int next = s.enveOut[v] + k;
    int check = s.enveCheck[v];
    if (next < check) {
        s.enveOut[v] = next;
        return next;
    }
    int rest = (next - check) * s.enveAttack[v] + s.enveCounter[v];
    s.enveCounter[v] = 0;
    s.enveOut[v] = check;
    switch (s.enveCheckType[v]) {
    case 0:
        enterMode(s, v, s.enveSustain[v] == 255 ? Sustain : Decay);
        s.enveExpLength[v] = 1;
        s.nextFallingCheck(v);
        break;
    case 1:
        s.enveExpLength[v] = expLengthAt(check);
        s.nextRisingCheck(v);
        break;
    default:
        // The attack started at 255: the 8-bit counter overflows to 0 and
        // the envelope stays there until the gate is cleared.
        s.enveOut[v] = 0;
        enterMode(s, v, AttackWrapped);
        s.enveExpLength[v] = 1;
        break;
    }
    runRest(s, v, rest);
    return s.enveOut[v];
}

int SID::decayStep(SID& s, int v) { return fallStep<false>(s, v); }
int SID::releaseStep(SID& s, int v) { return fallStep<true>(s, v); }

void SID::nextRisingCheck(int v) {
    int b = enveOut[v];
    static const int breakpoints[5] = {6, 14, 26, 54, 93};
    for (int x : breakpoints) {
        if (b < x) {
            enveCheck[v] = x;
            enveCheckType[v] = 1;
            return;
        }
    }
    if (b == 255) {
        enveCheck[v] = 256;
        enveCheckType[v] = 2;
    } else {
        enveCheck[v] = 255;
        enveCheckType[v] = 0;
    }
}

void SID::nextFallingCheck(int v) {
    int b = enveOut[v] == 0 ? 256 : enveOut[v];
    int candidate = 0, type = 2;
    if (enveMode[v] == Decay && enveSustain[v] > 0 && enveSustain[v] < b) {
        candidate = enveSustain[v];
        type = 0;
    }
    static const int breakpoints[5] = {6, 14, 26, 54, 93};
    for (int x : breakpoints) {
        if (candidate < x && x < b) {
            candidate = x;
            type = 1;
        }
    }
    enveCheck[v] = candidate;
    enveCheckType[v] = type;
}

void SID::setGate(int v, int control) {
    int mode = enveMode[v];
    if (control & 1) {
        if (mode == Release || mode == ReleaseEnded) {
            enterMode(*this, v, Attack);
            nextRisingCheck(v);
        }
    } else {
        if (mode == AttackWrapped || mode == DecayEnded) {
            enterMode(*this, v, ReleaseEnded);
        } else if (mode == Attack || mode == Decay || mode == Sustain) {
            enterMode(*this, v, Release);
            nextFallingCheck(v);
        }
    }
}

void SID::updateSustain(int v) {
    if (enveMode[v] == Decay && enveSustain[v] == enveOut[v]) {
        enterMode(*this, v, Sustain);
    } else if (enveMode[v] == Sustain && enveSustain[v] != enveOut[v]) {
        enterMode(*this, v, Decay);
        nextFallingCheck(v);
    }
}
