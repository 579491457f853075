#!/usr/bin/env python3
"""analyse_tone.py RAWFILE RATE FREQUENCY [BYTES]

Checks a recording of signed 16-bit mono samples played at RATE samples a
second: a tone of FREQUENCY Hz (measured by its zero crossings, within 1 %)
that lasts at least 10 s without a gap or a jump in its phase of more than
one frame (RATE / 50 samples), followed by silence. Only the first BYTES of
the file count when given: what the device plays after the program was told
to quit (a drained queue is padded with zeros, a step from the SID's level
at volume 0) is not the program's sound. Exit 0 when it holds."""
import struct
import sys


def main():
    path, rate, expected = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    data = open(path, "rb").read()
    if len(sys.argv) > 4:
        data = data[: int(sys.argv[4])]
    samples = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
    window = int(rate) // 100
    # Loudness per 10 ms: the spread of the samples in the window.
    spread = []
    for i in range(0, len(samples) - window, window):
        w = samples[i:i + window]
        spread.append(max(w) - min(w))
    if not spread:
        print("no sound recorded")
        return 1
    loud = [s > 8000 for s in spread]
    # The longest loud stretch is the tone.
    best, start, run_start = (0, 0), None, None
    for i, on in enumerate(loud + [False]):
        if on and run_start is None:
            run_start = i
        if not on and run_start is not None:
            if i - run_start > best[1] - best[0]:
                best = (run_start, i)
            run_start = None
    first, last = best[0] * window, best[1] * window
    seconds = (last - first) / rate
    print("tone: %.2f s from %.2f s" % (seconds, first / rate))
    if seconds < 10:
        print("FAIL: the tone lasts %.2f s, not 10" % seconds)
        return 1
    # Rising zero crossings inside the tone, the first and last 0.2 s left out.
    lo, hi = first + int(rate) // 5, last - int(rate) // 5
    centre = (max(samples[lo:hi]) + min(samples[lo:hi])) / 2
    rising = [i for i in range(lo + 1, hi) if samples[i - 1] < centre <= samples[i]]
    frequency = (len(rising) - 1) * rate / (rising[-1] - rising[0])
    print("frequency: %.2f Hz (expected %.2f)" % (frequency, expected))
    failed = 0
    if abs(frequency - expected) > expected / 100:
        print("FAIL: the frequency is off by more than 1 %")
        failed = 1
    # Gaps and jumps: every period between two rising crossings is the
    # tone's period; a gap or a repeated or skipped block shows as one that
    # is not. A gap longer than a frame is a fault. The device's own
    # single-block corrections (when its clock is further off than the rate
    # trimming follows, as the disk driver's sleeps can be) each jump the
    # phase once; more than one a second means the writer lost its place.
    period = rate / expected
    frame = rate / 50
    odd = [(rising[k], rising[k + 1] - rising[k]) for k in range(len(rising) - 1)
           if abs(rising[k + 1] - rising[k] - period) > 3]
    print("irregular periods: %d" % len(odd))
    for at, length in odd[:10]:
        print("  at %.3f s: %d samples" % (at / rate, length))
    if any(length > frame + period for _, length in odd):
        print("FAIL: a gap longer than one frame")
        failed = 1
    if len(odd) > seconds:
        print("FAIL: the tone's phase jumps %d times" % len(odd))
        failed = 1
    # After the tone: silence (the volume register at 0 gives a flat line).
    tail = spread[best[1] + 20:]
    if len(tail) < 50:
        print("FAIL: no silence recorded after the tone")
        failed = 1
    elif max(tail) > 600:
        print("FAIL: sound after the volume went to 0 (spread %d)" % max(tail))
        failed = 1
    else:
        print("silence after the tone: %.2f s" % (len(tail) / 100))
    return failed


if __name__ == "__main__":
    sys.exit(main())
