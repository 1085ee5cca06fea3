"""The game's music: General MIDI disco arrangements built from chord charts.

Each tune is a chord chart plus an energy level; the arranger writes drums
(four on the floor, channel 10), octave bass, piano, strings, brass, guitar and
a melody made from the chart. Loops end exactly on a bar line with every note
released, so restarting from the top keeps the groove."""
import random

from .midi import BAR, TPQ, Track, smf

S16 = TPQ // 4  # a sixteenth note

NOTE = {'C': 0, 'C#': 1, 'Db': 1, 'D': 2, 'D#': 3, 'Eb': 3, 'E': 4, 'F': 5, 'F#': 6, 'Gb': 6,
        'G': 7, 'G#': 8, 'Ab': 8, 'A': 9, 'A#': 10, 'Bb': 10, 'B': 11}
QUALITY = {
    '': (0, 4, 7), 'm': (0, 3, 7), '7': (0, 4, 7, 10), 'm7': (0, 3, 7, 10), 'maj7': (0, 4, 7, 11),
    '9': (0, 4, 7, 10, 14), 'm9': (0, 3, 7, 10, 14), 'maj9': (0, 4, 7, 11, 14), '13': (0, 4, 10, 14, 21),
    'sus4': (0, 5, 7), '7sus4': (0, 5, 7, 10), 'm7b5': (0, 3, 6, 10), '6': (0, 4, 7, 9), 'm6': (0, 3, 7, 9),
    'add9': (0, 4, 7, 14),
}

# General MIDI programs (zero-based) and drum keys
SYNTH_BASS, FINGER_BASS, SLAP_BASS = 38, 33, 36
EPIANO, PIANO, VIBES, CLAV = 4, 0, 11, 7
STRINGS, SLOW_STRINGS, SYNTH_STRINGS = 48, 49, 50
BRASS, SYNTH_BRASS, TRUMPET = 61, 62, 56
MUTED_GTR, CLEAN_GTR = 28, 27
FLUTE, SAW_LEAD, SQUARE_LEAD, WARM_PAD = 73, 81, 80, 89
KICK, SNARE, CLAP, HAT, PEDAL_HAT, OPEN_HAT, CRASH, RIDE, TAMB, COWBELL = 36, 38, 39, 42, 44, 46, 49, 51, 54, 56
TOMS = (50, 48, 47, 45, 43)
DRUMS = 9


def chord(name):
    root = name[:2] if len(name) > 1 and name[1] in '#b' else name[:1]
    return NOTE[root], QUALITY[name[len(root):]]


def voicing(name, low=55, count=4):
    """Close voicing of the chord's first `count` tones at or above `low`."""
    root, q = chord(name)
    notes = []
    for iv in q[:count]:
        p = root + iv
        while p < low:
            p += 12
        while p >= low + 12 and iv < 12:
            p -= 12
        notes.append(p)
    return sorted(set(notes))


class Arranger:
    def __init__(self, name, bpm, chart, energy, seed, bars_per_chord=1, lead=SAW_LEAD,
                 bass=SYNTH_BASS, calm=False):
        self.name, self.bpm, self.energy, self.calm = name, bpm, energy, calm
        self.rng = random.Random(seed)
        self.chart = []  # one chord name per bar
        for c in chart:
            self.chart += [c] * bars_per_chord
        self.bars = len(self.chart)
        self.end = self.bars * BAR
        self.lead_prog, self.bass_prog = lead, bass
        self.conductor = Track(name)
        self.conductor.time_signature(0)
        self.conductor.tempo(0, bpm)
        self.tracks = {}

    def track(self, key, ch, prog, vol, pan=64, reverb=40, chorus=0):
        if key not in self.tracks:
            t = Track(key)
            if ch != DRUMS:
                t.program(0, ch, prog)
            t.control(0, ch, 7, vol)
            t.control(0, ch, 10, pan)
            t.control(0, ch, 91, reverb)
            t.control(0, ch, 93, chorus)
            self.tracks[key] = (t, ch)
        return self.tracks[key]

    def note(self, key, tick, dur, pitch, vel):
        t, ch = self.tracks[key]
        dur = min(dur, self.end - tick)  # nothing may ring past the loop point
        t.note(tick, dur, ch, pitch, vel + self.rng.randint(-4, 4))

    # -- parts ------------------------------------------------------------------

    def drums(self):
        self.track('drums', DRUMS, 0, 110 if not self.calm else 84, reverb=30)
        e = self.energy
        for b in range(self.bars):
            t0 = b * BAR
            last = b == self.bars - 1
            for beat in range(4):
                tb = t0 + beat * TPQ
                self.note('drums', tb, S16, KICK, 112 if not self.calm else 80)
                if beat in (1, 3) and not (last and beat == 3 and e >= 1):
                    self.note('drums', tb, S16, SNARE, 96 if not self.calm else 60)
                    if e >= 1:
                        self.note('drums', tb, S16, CLAP, 90)
                if self.calm:
                    self.note('drums', tb + 2 * S16, S16, PEDAL_HAT, 52)
                    self.note('drums', tb, S16, RIDE, 58)
                    continue
                # hats: closed on the beat, open on the "and" that makes disco lift
                self.note('drums', tb, S16, HAT, 70)
                self.note('drums', tb + 2 * S16, S16 * 2, OPEN_HAT if e >= 1 else HAT, 84)
                if e >= 2:
                    self.note('drums', tb + S16, S16, HAT, 46)
                    self.note('drums', tb + 3 * S16, S16, HAT, 52)
                if e >= 3:
                    for k in range(4):
                        self.note('drums', tb + k * S16, S16, TAMB, 60 if k % 2 else 74)
            if b % 8 == 0 and not self.calm:
                self.note('drums', t0, TPQ * 2, CRASH, 96 if b else 80)
            if last and not self.calm:
                # tom fill leading back to the top of the loop
                count = 4 if e < 2 else 8
                start = t0 + BAR - count * S16
                for k in range(count):
                    tom = TOMS[min(len(TOMS) - 1, k * len(TOMS) // count)]
                    self.note('drums', start + k * S16, S16, tom, 90 + k * 3)
                if e >= 1:
                    self.note('drums', t0 + 3 * TPQ - S16, S16, SNARE, 80)
            elif last and self.calm:
                self.note('drums', t0 + 3 * TPQ + 2 * S16, S16, SNARE, 50)
                self.note('drums', t0 + 3 * TPQ + 3 * S16, S16, SNARE, 58)

    def bass(self):
        self.track('bass', 0, self.bass_prog, 104, pan=64, reverb=10)
        for b, name in enumerate(self.chart):
            root, q = chord(name)
            low = 28 + (root - 4) % 12  # E1..D#2 region
            t0 = b * BAR
            last = b == self.bars - 1
            nxt = chord(self.chart[(b + 1) % self.bars])[0]
            if self.calm:
                pattern = [(0, 6, 0), (6, 2, 7), (8, 6, 12), (14, 2, 7)]
            elif self.energy >= 3:
                pattern = [(k * 2, 2, 12 if k % 2 else 0) for k in range(8)]
                pattern[3] = (6, 1, 12)
                pattern.insert(4, (7, 1, 12))
            else:
                pattern = [(k * 2, 2, 12 if k % 2 else 0) for k in range(8)]
            for pos, dur, iv in pattern:
                if last and pos >= 12:
                    break
                self.note('bass', t0 + pos * S16, dur * S16 - S16 // 4, low + iv, 100 if iv == 0 else 90)
            if last:
                # walk up to the first chord again
                target = 28 + (nxt - 4) % 12
                steps = [target - 5, target - 4, target - 2, target - 1]
                for k, p in enumerate(steps):
                    self.note('bass', t0 + (12 + k) * S16, S16 - 10, p + 12, 96)

    def piano(self, prog=EPIANO):
        self.track('piano', 1, prog, 82, pan=44, reverb=50, chorus=30)
        for b, name in enumerate(self.chart):
            t0 = b * BAR
            v = voicing(name, 60, 4)
            if self.calm:
                hits = [(0, 7), (10, 6)]
            else:
                hits = [(2, 2), (6, 2), (10, 2), (14, 2)] if self.energy < 2 else \
                       [(2, 1), (3, 2), (6, 2), (10, 1), (11, 2), (14, 2)]
            for pos, dur in hits:
                for p in v:
                    self.note('piano', t0 + pos * S16, dur * S16 - 12, p, 72 if not self.calm else 58)

    def strings(self, runs=False):
        self.track('strings', 2, SLOW_STRINGS if self.calm else STRINGS, 84, pan=84, reverb=70)
        for b, name in enumerate(self.chart):
            t0 = b * BAR
            v = voicing(name, 67, 3)
            for p in v:
                self.note('strings', t0, BAR - S16, p, 62 if self.calm else 70)
            if runs and b % 4 == 3:
                root, q = chord(self.chart[(b + 1) % self.bars])
                top = 79 + (root - 7) % 12
                scale = [0, 2, 4, 5, 7, 9, 11, 12] if 4 in q else [0, 2, 3, 5, 7, 8, 10, 12]
                for k in range(8):
                    self.note('strings', t0 + 3 * TPQ + k * S16 // 2, S16 // 2, top - 12 + scale[k], 78)

    def brass(self):
        self.track('brass', 3, BRASS, 92, pan=50, reverb=45)
        for b, name in enumerate(self.chart):
            if b % 2 == 0 and self.energy < 2:
                continue
            t0 = b * BAR
            v = voicing(name, 62, 3)
            for pos, dur in ((0, 2), (7, 1), (14, 2)) if self.energy >= 2 else ((14, 2),):
                for p in v:
                    self.note('brass', t0 + pos * S16, dur * S16, p + 12, 92)

    def guitar(self):
        self.track('guitar', 4, MUTED_GTR, 70, pan=96, reverb=20)
        accents = [1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1]
        for b, name in enumerate(self.chart):
            t0 = b * BAR
            v = voicing(name, 64, 3)
            for k, a in enumerate(accents):
                if a:
                    for p in v[-2:]:
                        self.note('guitar', t0 + k * S16, S16 - 20, p, 76 if k % 4 == 2 else 58)

    def melody(self, prog, rhythm_a, rhythm_b, low=67, high=86, vel=96, start_bar=0, channel=5,
               double=None):
        self.track('lead', channel, prog, 96, pan=64, reverb=60, chorus=20)
        if double is not None:
            self.track('double', 6, double, 70, pan=70, reverb=60)
        prev = (low + high) // 2
        for phrase in range(start_bar, self.bars, 2):
            section = (phrase // 8) % 2
            rhythm = rhythm_a if section == 0 else rhythm_b
            final = phrase + 2 >= self.bars
            for k, (pos, dur) in enumerate(rhythm):
                bar = phrase + pos // 16
                if bar >= self.bars:
                    break
                if final and pos >= 24:
                    break  # leave the fill bar to the drums
                name = self.chart[bar]
                root, q = chord(name)
                tones = sorted({(root + iv) % 12 for iv in q})
                major = 4 in q
                scale = [(root + s) % 12 for s in ((0, 2, 4, 5, 7, 9, 11) if major else (0, 2, 3, 5, 7, 9, 10))]
                strong = pos % 4 == 0
                pool = tones if strong or k == len(rhythm) - 1 else scale
                step = self.rng.choice((-4, -3, -2, 2, 3, 4, 5)) if strong else self.rng.choice((-2, -1, 1, 2))
                want = prev + step
                cands = [p for p in range(low, high + 1) if p % 12 in pool]
                pitch = min(cands, key=lambda p: (abs(p - want), p))
                prev = pitch
                tick = phrase * BAR + pos * S16
                self.note('lead', tick, dur * S16 - 20, pitch, vel if strong else vel - 12)
                if double is not None:
                    self.note('double', tick, dur * S16 - 20, pitch - 12, vel - 20)

    def render(self):
        tracks = [self.conductor] + [t for t, _ in self.tracks.values()]
        return smf(tracks, self.end)


# Two-bar melody rhythms: (start, length) in sixteenths.
RHYTHMS = {
    'hook': [(0, 3), (3, 3), (6, 2), (8, 4), (12, 2), (14, 2), (16, 6), (22, 2), (24, 4), (28, 4)],
    'skip': [(0, 2), (2, 2), (4, 4), (10, 2), (12, 4), (16, 2), (18, 2), (20, 2), (22, 6), (28, 2), (30, 2)],
    'late': [(2, 2), (4, 2), (6, 4), (12, 4), (18, 2), (20, 2), (22, 4), (26, 6)],
    'long': [(0, 6), (6, 2), (8, 8), (16, 4), (20, 4), (24, 8)],
    'drive': [(0, 2), (2, 1), (3, 3), (6, 2), (8, 2), (10, 2), (12, 4), (16, 2), (18, 1), (19, 3),
              (22, 2), (24, 2), (26, 2), (28, 2), (30, 2)],
    'sigh': [(0, 8), (8, 4), (12, 4), (16, 12), (28, 4)],
}


def stage_1():
    a = Arranger('Stage One', 112, ['Am7', 'D9', 'Am7', 'D9', 'Fmaj7', 'Em7', 'Dm7', 'E7'] * 2, 0, 101,
                 lead=FLUTE, bass=FINGER_BASS)
    a.drums(); a.bass(); a.piano(); a.strings()
    a.melody(FLUTE, RHYTHMS['hook'], RHYTHMS['late'], low=69, high=86)
    return a.render()


def stage_2():
    a = Arranger('Stage Two', 116, ['Fmaj7', 'Em7', 'Dm7', 'Cmaj7'] * 5, 1, 202, bass=SLAP_BASS)
    a.drums(); a.bass(); a.piano(); a.strings(); a.brass(); a.guitar()
    a.melody(TRUMPET, RHYTHMS['skip'], RHYTHMS['hook'], low=67, high=84)
    return a.render()


def stage_3():
    a = Arranger('Stage Three', 120, ['Em9', 'A13', 'Em9', 'A13', 'Cmaj7', 'Bm7', 'Am7', 'B7'] * 3, 2, 303)
    a.drums(); a.bass(); a.piano(CLAV); a.strings(runs=True); a.brass(); a.guitar()
    a.melody(SAW_LEAD, RHYTHMS['drive'], RHYTHMS['skip'], low=71, high=88, vel=92)
    return a.render()


def stage_4():
    a = Arranger('Stage Four', 126, ['Gm7', 'C9', 'Fmaj7', 'Bbmaj7', 'Ebmaj7', 'Am7b5', 'D7sus4', 'D7'] * 3
                 + ['Gm7', 'C9', 'Ebmaj7', 'D7'], 3, 404)
    a.drums(); a.bass(); a.piano(); a.strings(runs=True); a.brass(); a.guitar()
    a.melody(SAW_LEAD, RHYTHMS['drive'], RHYTHMS['hook'], low=70, high=89, vel=96, double=SYNTH_STRINGS)
    return a.render()


def ending():
    chart = ['Cmaj9', 'Am9', 'Dm9', 'G13', 'Em7', 'A7', 'Dm9', 'G7sus4'] * 3
    a = Arranger('Dawn', 96, chart, 0, 909, lead=FLUTE, bass=FINGER_BASS, calm=True)
    a.drums(); a.bass(); a.piano(EPIANO); a.strings()
    a.melody(FLUTE, RHYTHMS['long'], RHYTHMS['sigh'], low=67, high=84, vel=84)
    return a.render()


def ranking():
    a = Arranger('Ranking', 104, ['Dm7', 'G9', 'Cmaj7', 'A7'] * 3, 1, 505, bass=FINGER_BASS)
    a.drums(); a.bass(); a.piano(); a.strings(); a.guitar()
    a.melody(VIBES, RHYTHMS['late'], RHYTHMS['hook'], low=67, high=84, vel=90)
    return a.render()


def title():
    a = Arranger('Title', 120, ['C', 'Am7', 'Fmaj7', 'G7sus4', 'C', 'Am7', 'Dm7', 'G7'] * 2, 2, 606)
    a.drums(); a.bass(); a.piano(); a.strings(runs=True); a.brass(); a.guitar()
    a.melody(SYNTH_BRASS, RHYTHMS['hook'], RHYTHMS['drive'], low=67, high=86, vel=96)
    return a.render()


def jingle(name, bpm_map, hits, final_chord, drums_fill=True, prog=BRASS, bass_notes=()):
    """A one-shot jingle two bars long: brass hits, then a chord held to the bar line."""
    end = 2 * BAR
    cond = Track(name)
    cond.time_signature(0)
    for tick, bpm in bpm_map:
        cond.tempo(tick, bpm)
    br = Track('brass')
    br.program(0, 3, prog)
    br.control(0, 3, 7, 100)
    br.control(0, 3, 91, 60)
    st = Track('strings')
    st.program(0, 2, STRINGS)
    st.control(0, 2, 7, 90)
    st.control(0, 2, 91, 70)
    bs = Track('bass')
    bs.program(0, 0, FINGER_BASS)
    bs.control(0, 0, 7, 100)
    dr = Track('drums')
    dr.control(0, DRUMS, 7, 110)
    for tick, dur, notes, vel in hits:
        for p in notes:
            br.note(tick, dur, 3, p, vel)
    chord_at = BAR
    for p in final_chord:
        br.note(chord_at, end - chord_at, 3, p, 100)
        st.note(chord_at, end - chord_at, 2, p - 12, 80)
    for tick, dur, p in bass_notes:
        bs.note(tick, dur, 0, p, 104)
    if drums_fill:
        for k in range(4):
            dr.note(k * TPQ, S16, DRUMS, KICK, 110)
        for k in range(8):
            dr.note(2 * TPQ + k * S16, S16, DRUMS, TOMS[k // 2], 90 + k * 3)
    dr.note(BAR, TPQ * 4, DRUMS, CRASH, 110)
    dr.note(BAR, S16, DRUMS, KICK, 120)
    return smf([cond, br, st, bs, dr], end)


def clear_jingle():
    # Bright and quick: a rising brass riff, landing on C major with a ninth.
    hits = [(0, S16 * 2, (72, 76), 100), (S16 * 2, S16 * 2, (74, 77), 96), (S16 * 4, S16 * 2, (76, 79), 100),
            (S16 * 6, S16 * 2, (77, 81), 100), (S16 * 8, S16 * 3, (79, 84), 108), (S16 * 12, S16 * 2, (81, 84), 104),
            (S16 * 14, S16 * 2, (83, 86), 110)]
    bass = [(0, TPQ, 36), (TPQ, TPQ, 48), (2 * TPQ, TPQ, 43), (3 * TPQ, TPQ, 47), (BAR, BAR, 36)]
    return jingle('Stage Clear', [(0, 132)], hits, (72, 76, 79, 84, 86), bass_notes=bass)


def over_jingle():
    # Falling chromatic brass, slowing down onto a minor chord.
    hits = [(0, TPQ - 20, (79, 74), 100), (TPQ, TPQ - 20, (78, 73), 96), (2 * TPQ, TPQ - 20, (77, 72), 92),
            (3 * TPQ, TPQ - 20, (76, 71), 90)]
    bass = [(0, TPQ, 43), (TPQ, TPQ, 42), (2 * TPQ, TPQ, 41), (3 * TPQ, TPQ, 40), (BAR, BAR, 33)]
    tempo = [(0, 120), (BAR, 100), (BAR + 2 * TPQ, 80)]
    return jingle('Game Over', tempo, hits, (69, 72, 76, 81), drums_fill=False, bass_notes=bass)


def all_tunes():
    return {'bgm_0.mid': stage_1(), 'bgm_1.mid': stage_2(), 'bgm_2.mid': stage_3(), 'bgm_3.mid': stage_4(),
            'bgm_9.mid': ending(), 'bgm_A.mid': ranking(), 'bgm_B.mid': title(),
            'bgm_D.mid': clear_jingle(), 'bgm_E.mid': over_jingle()}
