"""Minimal Standard MIDI File writer (format 1, ticks per quarter division)."""
import struct

TPQ = 480
BAR = TPQ * 4


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


class Track:
    def __init__(self, name=None):
        self.events = []  # (tick, order, bytes)
        self._seq = 0
        if name:
            self.meta(0, 0x03, name.encode('ascii'))

    def _add(self, tick, order, data):
        self.events.append((int(tick), order, self._seq, bytes(data)))
        self._seq += 1

    def meta(self, tick, kind, payload):
        self._add(tick, 0, bytes([0xFF, kind]) + vlq(len(payload)) + payload)

    def tempo(self, tick, bpm):
        us = int(round(60_000_000 / bpm))
        self.meta(tick, 0x51, us.to_bytes(3, 'big'))

    def time_signature(self, tick, num=4, den_pow=2):
        self.meta(tick, 0x58, bytes([num, den_pow, 24, 8]))

    def program(self, tick, ch, prog):
        self._add(tick, 1, [0xC0 | ch, prog])

    def control(self, tick, ch, cc, val):
        self._add(tick, 1, [0xB0 | ch, cc, val])

    def note(self, tick, dur, ch, pitch, vel):
        if dur <= 0:
            return
        pitch = max(0, min(127, int(pitch)))
        vel = max(1, min(127, int(vel)))
        # note-offs sort before note-ons at the same tick so repeated notes retrigger
        self._add(tick, 3, [0x90 | ch, pitch, vel])
        self._add(tick + dur, 2, [0x80 | ch, pitch, 0])

    def encode(self, end_tick):
        evs = sorted(self.events, key=lambda e: (e[0], e[1], e[2]))
        if evs and evs[-1][0] > end_tick:
            raise ValueError("event after the end of the piece")
        out = bytearray()
        now = 0
        for tick, _, _, data in evs:
            out += vlq(tick - now) + data
            now = tick
        # End of Track exactly on the closing bar line
        out += vlq(end_tick - now) + b'\xff\x2f\x00'
        return b'MTrk' + struct.pack('>I', len(out)) + bytes(out)


def smf(tracks, end_tick):
    head = b'MThd' + struct.pack('>IHHH', 6, 1, len(tracks), TPQ)
    return head + b''.join(t.encode(end_tick) for t in tracks)
