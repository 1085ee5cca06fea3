"""Sound effects, synthesised: 44.1 kHz, 16-bit mono PCM WAV."""
import wave

import numpy as np

RATE = 44100


def t_axis(seconds):
    return np.arange(int(RATE * seconds)) / RATE


def env_adsr(n, a, d, s, r, sustain_level=0.7):
    """Attack/decay/sustain/release envelope in seconds over n samples."""
    t = np.arange(n) / RATE
    total = n / RATE
    e = np.ones(n) * sustain_level
    e[t < a] = t[t < a] / max(a, 1e-6)
    dm = (t >= a) & (t < a + d)
    e[dm] = 1 - (1 - sustain_level) * (t[dm] - a) / max(d, 1e-6)
    rm = t >= total - r
    e[rm] *= np.clip((total - t[rm]) / max(r, 1e-6), 0, 1)
    return e


def saw(freq, t, phase=0.0):
    ph = np.cumsum(np.broadcast_to(freq, t.shape) / RATE) + phase
    return 2 * (ph % 1.0) - 1


def square(freq, t, duty=0.5):
    ph = np.cumsum(np.broadcast_to(freq, t.shape) / RATE)
    return np.where((ph % 1.0) < duty, 1.0, -1.0)


def sine(freq, t):
    ph = np.cumsum(np.broadcast_to(freq, t.shape) / RATE)
    return np.sin(2 * np.pi * ph)


def onepole_lp(x, cutoff):
    """Simple low-pass; cutoff may vary per sample."""
    cutoff = np.broadcast_to(cutoff, x.shape)
    a = 1 - np.exp(-2 * np.pi * cutoff / RATE)
    y = np.zeros_like(x)
    acc = 0.0
    for i in range(len(x)):
        acc += a[i] * (x[i] - acc)
        y[i] = acc
    return y


def resonator(x, freq, bw):
    """Two-pole band-pass (formant) filter."""
    r = np.exp(-np.pi * bw / RATE)
    c = 2 * r * np.cos(2 * np.pi * freq / RATE)
    y = np.zeros_like(x)
    y1 = y2 = 0.0
    g = (1 - r)
    for i in range(len(x)):
        v = g * x[i] + c * y1 - r * r * y2
        y2, y1 = y1, v
        y[i] = v
    return y


def finish(x, peak=0.85, fade=0.012):
    """Normalise to a safe peak, with short fades so nothing clicks."""
    x = x - np.mean(x)
    n = len(x)
    f = int(RATE * fade)
    ramp = np.linspace(0, 1, f)
    x[:f] *= ramp[:n]
    x[-f:] *= ramp[::-1]
    # a brief fade in of 1 ms only, so attacks stay crisp
    g = int(RATE * 0.001)
    x[:g] *= np.linspace(0, 1, g)
    m = np.max(np.abs(x))
    return x * (peak / m) if m > 0 else x


def write_wav(path, x):
    data = np.clip(np.round(x * 32767), -32768, 32767).astype('<i2')
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data.tobytes())


def add_at(x, start, seg):
    s = int(RATE * start)
    m = min(len(x) - s, len(seg))
    x[s:s + m] += seg[:m]


def noise(n, seed):
    return np.random.default_rng(seed).uniform(-1, 1, n)


def step():
    """A heel landing on the dance floor: soft thump plus a little tap."""
    t = t_axis(0.25)
    pitch = 150 * np.exp(-t * 30) + 55
    body = sine(pitch, t) * np.exp(-t * 22)
    tap = onepole_lp(noise(len(t), 1), 5000) * np.exp(-t * 90) * 0.9
    click = noise(len(t), 2) * np.exp(-t * 400) * 0.4
    return finish(body + tap + click)


def shout():
    """A "hey!": breathy onset, then a voiced vowel gliding up and falling away,
    doubled by a short brass stab."""
    t = t_axis(0.6)
    n = len(t)
    f0 = 210 + 70 * np.clip(t / 0.08, 0, 1) - 110 * np.clip((t - 0.15) / 0.45, 0, 1)
    glottal = saw(f0, t) + 0.3 * saw(f0 * 1.003, t)
    glottal = np.diff(glottal, prepend=0.0) * 0.5 + glottal * 0.5  # brighter source, like a throat
    def vowel(formants):
        out = np.zeros(n)
        for f, bw, g in formants:
            # level each resonance's peak, and lift the upper ones against the source's roll-off
            level = np.sin(2 * np.pi * f / RATE) / np.sin(2 * np.pi * 600 / RATE) * (f / 600) ** 0.6
            out += g * level * resonator(glottal, f, bw)
        return out / np.max(np.abs(out))
    eh = vowel(((600, 90, 1.0), (1850, 110, 1.0), (2550, 150, 0.7), (3500, 220, 0.35)))
    ee = vowel(((330, 70, 1.0), (2250, 120, 1.0), (2950, 160, 0.8), (3700, 220, 0.35)))
    glide = np.clip((t - 0.16) / 0.2, 0, 1)  # "eh" sliding into "ee": hey
    voiced = eh * (1 - glide) + ee * glide
    venv = np.clip((t - 0.04) / 0.03, 0, 1) * np.exp(-np.clip(t - 0.12, 0, None) * 5.5)
    breath = resonator(noise(n, 3), 1700, 900) * np.exp(-np.maximum(t - 0.02, 0) * 40) * (t < 0.1)
    brass = (saw(293.66, t) + saw(369.99, t) + saw(440.0, t)) / 3
    brass = onepole_lp(brass, 900 + 2500 * np.exp(-t * 8)) * env_adsr(n, 0.01, 0.15, 0.5, 0.25) * 0.22
    x = voiced * venv + breath * 0.5 + brass
    return finish(x)


def brass_note(freq, dur, total):
    t = t_axis(total)
    n = len(t)
    on = t < dur
    vib = 1 + 0.004 * np.sin(2 * np.pi * 5.5 * t) * np.clip((t - 0.1) * 5, 0, 1)
    x = saw(freq * vib, t) + 0.6 * saw(freq * 1.004 * vib, t)
    e = np.clip(t / 0.015, 0, 1) * np.where(on, 1.0, np.exp(-(t - dur) * 18))
    return onepole_lp(x, 700 + 3000 * np.clip(t / 0.05, 0, 1) * e) * e


def fanfare():
    """Start fanfare: rising C-E-G triplet to a held C major chord."""
    total = 1.0
    n = int(RATE * total)
    x = np.zeros(n)
    notes = [(0.0, 523.25, 0.09), (0.1, 659.25, 0.09), (0.2, 783.99, 0.09)]
    for start, f, d in notes:
        add_at(x, start, brass_note(f, d, total - start))
    for f in (523.25, 659.25, 783.99, 1046.5):
        add_at(x, 0.3, brass_note(f, 0.5, total - 0.3) * 0.7)
    t = t_axis(total)
    x *= np.where(t > 0.8, np.clip((1.0 - t) / 0.2, 0, 1), 1.0)
    # a crash of cymbal noise under the chord
    crash = onepole_lp(noise(n, 4), 9000) - onepole_lp(noise(n, 4), 3000)
    x += crash * np.exp(-np.maximum(t - 0.3, 0) * 5) * (t >= 0.3) * 0.5
    return finish(x)


def sparkle():
    """Dancers vanishing: a rising shower of bell-like glints."""
    total = 0.9
    t = t_axis(total)
    n = len(t)
    rng = np.random.default_rng(5)
    x = np.zeros(n)
    for k in range(16):
        start = k * 0.04 + rng.uniform(0, 0.015)
        f = 1400 * 2 ** (k / 10) * rng.uniform(0.98, 1.02)
        s = int(RATE * start)
        tt = t[:n - s]
        g = np.exp(-tt * 14) * (0.55 + 0.45 * (1 - k / 16))
        x[s:] += (np.sin(2 * np.pi * f * tt) + 0.3 * np.sin(2 * np.pi * f * 2.76 * tt)) * g
    x += sine(3000 + 2000 * t, t) * np.exp(-t * 4) * 0.15
    x *= np.clip((total - t) / 0.25, 0, 1)
    return finish(x, 0.8)


def clink():
    """Two cocktail glasses touching: bright inharmonic partials ringing out."""
    total = 0.8
    t = t_axis(total)
    x = np.zeros(len(t))
    for f, d, g in ((2093, 6.0, 1.0), (3302, 8.0, 0.7), (5120, 11.0, 0.45), (7040, 16.0, 0.3),
                    (2107, 6.5, 0.6)):
        x += g * np.sin(2 * np.pi * f * t) * np.exp(-t * d)
    x += noise(len(t), 6) * np.exp(-t * 300) * 0.6
    # a second lighter touch right after the first
    s = int(RATE * 0.09)
    x[s:] += 0.45 * x[:len(t) - s]
    x *= np.clip((total - t) / 0.2, 0, 1)
    return finish(x, 0.8)


def blip():
    """Menu blip: two quick square-wave notes, a fifth apart."""
    t = t_axis(0.3)
    f = np.where(t < 0.07, 880.0, 1318.5)
    x = square(f, t, 0.25) * 0.6 + sine(f * 2, t) * 0.2
    e = np.where(t < 0.07, 1.0, np.exp(-(t - 0.07) * 14))
    x = onepole_lp(x * e, 6000)
    return finish(x, 0.7)


def jingle():
    """QUILM WORKS credit: a bass swoop, then a sparkling major-seventh arpeggio
    resolving on a warm chord."""
    total = 2.6
    t = t_axis(total)
    n = len(t)
    x = np.zeros(n)
    # swoop
    sw = saw(80 + 140 * np.clip(t / 0.35, 0, 1), t)
    x += onepole_lp(sw, 400 + 2600 * np.clip(t / 0.35, 0, 1)) * np.exp(-t * 3) * (t < 0.6) * 0.5
    # arpeggio on electric-piano-like tones
    arp = [(0.30, 523.25), (0.42, 659.25), (0.54, 783.99), (0.66, 987.77), (0.78, 1046.5), (0.90, 1318.5)]
    for start, f in arp:
        s = int(RATE * start)
        tt = t[:n - s]
        tone = np.sin(2 * np.pi * f * tt + 1.2 * np.sin(2 * np.pi * f * 2 * tt) * np.exp(-tt * 8))
        x[s:] += tone * np.exp(-tt * 3.5) * 0.5
    # final chord, C major seven with the bass C
    s = int(RATE * 1.05)
    tt = t[:n - s]
    chord_env = np.clip(tt / 0.02, 0, 1) * np.exp(-tt * 1.6)
    for f, g in ((130.81, 0.6), (261.63, 0.5), (329.63, 0.4), (392.0, 0.4), (493.88, 0.35)):
        x[s:] += g * (np.sin(2 * np.pi * f * tt) + 0.4 * np.sin(2 * np.pi * 2 * f * tt)) * chord_env
    for k in range(10):
        s2 = int(RATE * (1.1 + k * 0.07))
        tt = t[:n - s2]
        f = 2093 * 2 ** ((k % 5) / 5)
        x[s2:] += 0.12 * np.sin(2 * np.pi * f * tt) * np.exp(-tt * 10)
    x *= np.clip((total - t) / 0.5, 0, 1)
    return finish(x, 0.85)


def all_sounds():
    return {'se_0.wav': step(), 'se_1.wav': shout(), 'se_2.wav': fanfare(), 'se_3.wav': sparkle(),
            'se_4.wav': clink(), 'se_5.wav': blip(), 'quilm.wav': jingle()}
