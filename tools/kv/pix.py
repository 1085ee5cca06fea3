"""Small pixel-art canvas: ASCII parts, thick limbs, ellipses and an outline pass.

Sprites are drawn at 1:1 on an RGBA canvas with hard (0 or 255) alpha, so the
colour strip and its mask can both be derived from the same drawing.
"""
import math

import numpy as np

OUTLINE = (16, 16, 16)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.a = np.zeros((h, w, 4), np.uint8)

    def put(self, x, y, rgb):
        x, y = int(x), int(y)
        if 0 <= x < self.w and 0 <= y < self.h:
            self.a[y, x, :3] = rgb
            self.a[y, x, 3] = 255

    def opaque(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h and self.a[y, x, 3] > 0

    def part(self, rows, x0, y0, pal, flip=False):
        """Stamp an ASCII part; '.' is transparent, every other letter is a palette key."""
        width = len(rows[0])
        for r in rows:
            if len(r) != width:
                raise ValueError("ragged part row %r" % r)
        for j, row in enumerate(rows):
            if flip:
                row = row[::-1]
            for i, ch in enumerate(row):
                if ch != '.':
                    self.put(x0 + i, y0 + j, pal[ch])

    def limb(self, pts, r, rgb, shade=None):
        """Thick polyline through pts (pixel-centre coordinates). Pixels on the
        right-hand side of each segment get the shade colour, for a bit of form."""
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            minx, maxx = int(min(x0, x1) - r - 1), int(max(x0, x1) + r + 1)
            miny, maxy = int(min(y0, y1) - r - 1), int(max(y0, y1) + r + 1)
            dx, dy = x1 - x0, y1 - y0
            ll = dx * dx + dy * dy
            for y in range(miny, maxy + 1):
                for x in range(minx, maxx + 1):
                    px, py = x, y
                    t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / ll))
                    cx, cy = x0 + t * dx, y0 + t * dy
                    d = math.hypot(px - cx, py - cy)
                    if d <= r:
                        side = (dx * (py - y0) - dy * (px - x0))
                        use = shade if (shade is not None and side < 0 and d > r * 0.45) else rgb
                        self.put(x, y, use)

    def ellipse(self, cx, cy, rx, ry, rgb, shade=None, light=None):
        for y in range(int(cy - ry - 1), int(cy + ry + 2)):
            for x in range(int(cx - rx - 1), int(cx + rx + 2)):
                u, v = (x - cx) / rx, (y - cy) / ry
                d = u * u + v * v
                if d <= 1.0:
                    c = rgb
                    if shade is not None and (u * 0.6 + v * 0.8) > 0.45 and d > 0.35:
                        c = shade
                    elif light is not None and (u * 0.6 + v * 0.8) < -0.55 and d > 0.25:
                        c = light
                    self.put(x, y, c)

    def poly(self, pts, rgb):
        """Fill a polygon by testing pixel centres."""
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        for y in range(int(min(ys)) - 1, int(max(ys)) + 2):
            for x in range(int(min(xs)) - 1, int(max(xs)) + 2):
                px, py = x + 0.5, y + 0.5
                inside = False
                for (ax, ay), (bx, by) in zip(pts, pts[1:] + pts[:1]):
                    if (ay > py) != (by > py):
                        if px < ax + (py - ay) * (bx - ax) / (by - ay):
                            inside = not inside
                if inside:
                    self.put(x, y, rgb)

    def outline(self, rgb=OUTLINE, diagonal=False):
        """Ring the silhouette with a one-pixel dark line so sprites read on any floor."""
        alpha = self.a[:, :, 3] > 0
        grow = np.zeros_like(alpha)
        shifts = [(0, 1), (0, -1), (1, 0), (-1, 0)]
        if diagonal:
            shifts += [(1, 1), (1, -1), (-1, 1), (-1, -1)]
        for dy, dx in shifts:
            s = np.zeros_like(alpha)
            ys = slice(max(dy, 0), self.h + min(dy, 0))
            yd = slice(max(-dy, 0), self.h + min(-dy, 0))
            xs = slice(max(dx, 0), self.w + min(dx, 0))
            xd = slice(max(-dx, 0), self.w + min(-dx, 0))
            s[ys, xs] = alpha[yd, xd]
            grow |= s
        ring = grow & ~alpha
        self.a[ring, :3] = rgb
        self.a[ring, 3] = 255

    def blit(self, other, x0, y0):
        for y in range(other.h):
            for x in range(other.w):
                if other.a[y, x, 3]:
                    self.put(x0 + x, y0 + y, tuple(int(v) for v in other.a[y, x, :3]))

    def flipped(self):
        c = Canvas(self.w, self.h)
        c.a = self.a[:, ::-1].copy()
        return c


def strip_pair(cells, cell_w, cell_h):
    """Colour strip (black where transparent, never pure black where opaque) and
    its mask (white where transparent, black where opaque), from RGBA cells."""
    n = len(cells)
    colour = np.zeros((cell_h, cell_w * n, 3), np.uint8)
    mask = np.full((cell_h, cell_w * n, 3), 255, np.uint8)
    for k, c in enumerate(cells):
        a = c.a
        op = a[:, :, 3] > 0
        rgb = a[:, :, :3].copy()
        black = op & (rgb.sum(axis=2) == 0)
        rgb[black] = OUTLINE
        rgb[~op] = 0
        colour[:, k * cell_w:(k + 1) * cell_w] = rgb
        m = np.full((cell_h, cell_w, 3), 255, np.uint8)
        m[op] = 0
        mask[:, k * cell_w:(k + 1) * cell_w] = m
    return colour, mask
