#!/usr/bin/env python3
"""Writes the game's sound cues into assets/sounds/ as short mono 44.1 kHz 16-bit WAVs.

Every cue is additive synthesis: a few sine partials per note, each with its own exponential
decay, so the sounds are soft mallet and bell tones rather than buzzy beeps. Each cue is scaled
to its peak target and then, if needed, further down until its loudest 400 ms window (the
momentary loudness of ITU-R BS.1770, K-weighted) is at or below LOUDNESS_LIMIT.

Only the Python 3 standard library is used. Run from anywhere:
    python3 tools/gensounds.py            # writes assets/sounds/*.wav and prints a table
    python3 tools/gensounds.py --out DIR  # somewhere else
"""

import argparse
import math
import os
import struct
import wave

RATE = 44100
LOUDNESS_LIMIT = -16.0  # LUFS; the design asks for at most -14, this keeps a margin
EDGE_FADE = 0.006       # seconds of raised-cosine fade at both ends, so nothing clicks

C4, E4, G4 = 261.63, 329.63, 392.00
C5, D5, E5, G5, A5 = 523.25, 587.33, 659.25, 783.99, 880.00
C6, E6, G6 = 1046.50, 1318.51, 1567.98

# Partials as (ratio to the fundamental, amplitude, decay time constant as a share of the note's).
BELL = [(1.0, 1.0, 1.0), (2.0, 0.32, 0.55), (3.0, 0.14, 0.35), (4.16, 0.07, 0.2)]
MALLET = [(1.0, 1.0, 1.0), (3.93, 0.22, 0.25), (9.7, 0.04, 0.08)]
SOFT = [(1.0, 1.0, 1.0), (2.0, 0.12, 0.6)]


def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def note(freq, seconds, decay, partials=BELL, attack=0.004, glide_from=None, glide_time=0.0,
         vibrato=0.0, release=0.03):
    """One struck note: attack ramp, then each partial decays exponentially (decay in seconds).
    The last `release` seconds fade to zero so a note cut short never ends mid-wave."""
    n = int(round(seconds * RATE))
    out = [0.0] * n
    for ratio, amp, share in partials:
        tau = max(decay * share, 0.004)
        phase = 0.0
        for i in range(n):
            t = i / RATE
            f = freq
            if glide_from is not None and t < glide_time:
                # ease from glide_from to freq; the phase integrates, so the glide is smooth
                k = t / glide_time
                f = glide_from + (freq - glide_from) * (1 - (1 - k) ** 2)
            if vibrato:
                f *= 1 + vibrato * math.sin(2 * math.pi * 5.5 * t) * min(1.0, t / 0.25)
            phase += 2 * math.pi * f * ratio / RATE
            env = math.exp(-t / tau) * (min(1.0, t / attack) if attack > 0 else 1.0)
            out[i] += amp * env * math.sin(phase)
    m = min(int(release * RATE), n // 2)
    for i in range(m):
        out[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / m)
    return out


def mix(length_seconds, *events):
    """events: (start seconds, samples, gain)"""
    out = silence(length_seconds)
    for start, samples, gain in events:
        s = int(round(start * RATE))
        for i, v in enumerate(samples):
            if s + i < len(out):
                out[s + i] += v * gain
    return out


def noise_burst(seconds, tau, seed=12345):
    """A tiny deterministic noise click, low-passed, for the tick's wooden attack."""
    n = int(round(seconds * RATE))
    state, prev, out = seed, 0.0, []
    for i in range(n):
        state = (1103515245 * state + 12345) & 0x7FFFFFFF
        white = state / 0x3FFFFFFF - 1.0
        prev += 0.35 * (white - prev)
        out.append(prev * math.exp(-(i / RATE) / tau))
    return out


def fade_edges(samples):
    n = len(samples)
    m = min(int(EDGE_FADE * RATE), n // 2)
    for i in range(m):
        w = 0.5 - 0.5 * math.cos(math.pi * i / m)
        samples[i] *= w
        samples[n - 1 - i] *= w
    samples[0] = samples[-1] = 0.0
    return samples


# --- Loudness (ITU-R BS.1770 K-weighting, momentary 400 ms windows) ---

def _biquad(samples, b, a):
    b0, b1, b2 = (x / a[0] for x in b)
    a1, a2 = a[1] / a[0], a[2] / a[0]
    x1 = x2 = y1 = y2 = 0.0
    out = []
    for x in samples:
        y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


def k_weight_coefficients(rate):
    """The two K-weighting biquads for any sample rate (at 48 kHz they are the published ones)."""
    # Stage 1: the head's high shelf (+4 dB above ~1.7 kHz).
    f0, g, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = math.tan(math.pi * f0 / rate)
    vh = 10 ** (g / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    shelf = ((vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0), \
            (1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)
    # Stage 2: the RLB high pass at ~38 Hz.
    f0, q = 38.13547087602444, 0.5003270373238773
    k = math.tan(math.pi * f0 / rate)
    a0 = 1 + k / q + k * k
    highpass = (1.0, -2.0, 1.0), (1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)
    return shelf, highpass


def k_weight(samples):
    shelf, highpass = k_weight_coefficients(RATE)
    return _biquad(_biquad(samples, *shelf), *highpass)


def max_momentary_lufs(samples):
    """Loudest 400 ms window; a clip shorter than that is measured with silence around it."""
    window = int(0.4 * RATE)
    weighted = k_weight(list(samples) + [0.0] * window)
    squares = [v * v for v in weighted]
    best = sum(squares[:window])
    step = int(0.01 * RATE)
    for start in range(step, len(squares) - window + 1, step):
        best = max(best, sum(squares[start:start + window]))
    mean = best / window
    return -0.691 + 10 * math.log10(mean) if mean > 0 else float("-inf")


# --- The cues ---

def cue_tap():
    # A small round "bloop": a soft high note that drops a touch in pitch.
    return note(E6, 0.07, 0.018, SOFT, attack=0.002, glide_from=E6 * 1.12, glide_time=0.02)


def cue_tick():
    # Timer tick: a short woodblock knock.
    knock = note(1760.0, 0.045, 0.009, MALLET, attack=0.001)
    return mix(0.05, (0, knock, 1.0), (0, noise_burst(0.02, 0.002), 0.25))


def cue_vote():
    # A warm marimba pluck with a quick upward lift: "your vote is in".
    return mix(0.26, (0, note(E5, 0.26, 0.11, MALLET, glide_from=D5, glide_time=0.03), 1.0),
               (0.0, note(E6, 0.12, 0.03, SOFT), 0.18))


def cue_join():
    # Someone arrived: two bright chime notes rising a fourth.
    return mix(0.62, (0.0, note(E5, 0.62, 0.16, BELL, release=0.12), 0.8),
               (0.09, note(A5, 0.53, 0.22, BELL, release=0.12), 1.0))


def cue_reveal():
    # Results appear: a sparkling rising arpeggio that rings out.
    arp = [(0.00, C5), (0.07, E5), (0.14, G5), (0.21, C6), (0.28, E6)]
    events = [(t, note(f, 0.9 - t, 0.28, BELL, release=0.15), 0.75 - 0.06 * i)
              for i, (t, f) in enumerate(arp)]
    return mix(0.9, *events)


def cue_win():
    # Podium fanfare: an arpeggio up to a sustained, gently wobbling major chord.
    events = [(0.00, note(G4, 0.45, 0.12, BELL, release=0.1), 0.7),
              (0.11, note(C5, 0.45, 0.12, BELL, release=0.1), 0.75),
              (0.22, note(E5, 0.45, 0.12, BELL, release=0.1), 0.8)]
    chord_start, chord_len = 0.34, 1.26
    for f, g in ((C5, 0.55), (E5, 0.45), (G5, 0.45), (C6, 0.35)):
        tone = note(f, chord_len, 0.5, SOFT, attack=0.01, vibrato=0.004, release=0.45)
        events.append((chord_start, tone, g))
    events.append((chord_start, note(G6, 0.6, 0.2, BELL, release=0.2), 0.2))
    return mix(chord_start + chord_len, *events)


def cue_wrong():
    # Wrong PIN: a soft low "bom-bom" falling a minor third, round rather than harsh.
    return mix(0.42, (0.0, note(E4, 0.22, 0.09, SOFT, release=0.06), 1.0),
               (0.14, note(C4 * 1.06, 0.28, 0.12, SOFT, release=0.08), 1.0))


# name -> (builder, peak target in dBFS); frequent cues are quieter
CUES = {
    "tap": (cue_tap, -14.0),
    "tick": (cue_tick, -15.0),
    "vote": (cue_vote, -11.0),
    "join": (cue_join, -11.0),
    "reveal": (cue_reveal, -11.0),
    "win": (cue_win, -10.0),
    "wrong": (cue_wrong, -11.0),
}


def render(builder, peak_db):
    samples = fade_edges(builder())
    peak = max(abs(v) for v in samples)
    gain = 10 ** (peak_db / 20) / peak
    samples = [v * gain for v in samples]
    loud = max_momentary_lufs(samples)
    if loud > LOUDNESS_LIMIT:
        g = 10 ** ((LOUDNESS_LIMIT - loud) / 20)
        samples = [v * g for v in samples]
        loud = max_momentary_lufs(samples)
    return samples, loud


def write_wav(path, samples):
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767))))) for v in samples)
    tmp = path + ".tmp"
    with wave.open(tmp, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    os.replace(tmp, path)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(root, "assets", "sounds"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    print("%-8s %8s %10s %14s" % ("cue", "seconds", "peak dBFS", "max LUFS (M)"))
    for name, (builder, peak_db) in CUES.items():
        samples, loud = render(builder, peak_db)
        write_wav(os.path.join(args.out, name + ".wav"), samples)
        peak = 20 * math.log10(max(abs(v) for v in samples))
        print("%-8s %8.3f %10.1f %14.1f" % (name, len(samples) / RATE, peak, loud))


if __name__ == "__main__":
    main()
