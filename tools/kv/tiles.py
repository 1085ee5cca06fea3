"""Floor tiles (areadata) and the brick NEXT windows."""
import numpy as np
from PIL import Image, ImageDraw, ImageFont

from . import fonts

T = 32


def periodic_noise(rng, size, periods, weights):
    """Smooth value noise that wraps at `size`, summed over lattice periods."""
    out = np.zeros((size, size))
    yy, xx = np.mgrid[0:size, 0:size] + 0.5
    for per, wgt in zip(periods, weights):
        g = rng.random((per, per))
        fx, fy = xx * per / size, yy * per / size
        x0, y0 = np.floor(fx).astype(int), np.floor(fy).astype(int)
        tx, ty = fx - x0, fy - y0
        tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
        x0 %= per
        y0 %= per
        x1, y1 = (x0 + 1) % per, (y0 + 1) % per
        top = g[y0, x0] * (1 - tx) + g[y0, x1] * tx
        bot = g[y1, x0] * (1 - tx) + g[y1, x1] * tx
        out += wgt * (top * (1 - ty) + bot * ty)
    return out / sum(weights)


def periodic_voronoi(rng, size, n, min_gap):
    """Nearest and second-nearest site distances and nearest site index, with wrap-around."""
    pts = []
    while len(pts) < n:
        p = rng.random(2) * size
        ok = True
        for q in pts:
            d = np.abs(p - q)
            d = np.minimum(d, size - d)
            if np.hypot(*d) < min_gap:
                ok = False
        if ok:
            pts.append(p)
    pts = np.array(pts)
    yy, xx = np.mgrid[0:size, 0:size] + 0.5
    dists = []
    for px, py in pts:
        dx = np.abs(xx - px)
        dy = np.abs(yy - py)
        dx = np.minimum(dx, size - dx)
        dy = np.minimum(dy, size - dy)
        dists.append(np.hypot(dx, dy))
    d = np.stack(dists)
    order = np.argsort(d, axis=0)
    d1 = np.take_along_axis(d, order[:1], 0)[0]
    d2 = np.take_along_axis(d, order[1:2], 0)[0]
    # offset from the nearest site (for shading stones as if lit from the upper left)
    idx = order[0]
    sx = pts[idx, 0]
    sy = pts[idx, 1]
    ox = (xx - sx + size / 2) % size - size / 2
    oy = (yy - sy + size / 2) % size - size / 2
    return d1, d2, idx, ox, oy


def to_rgb(arr):
    return np.clip(np.round(arr), 0, 255).astype(np.uint8)


def marble(rng):
    n = periodic_noise(rng, T, [4, 8, 16], [4, 2, 1])
    yy, xx = np.mgrid[0:T, 0:T]
    light = ((xx // 16) + (yy // 16)) % 2 == 0
    veins = np.abs(np.sin((xx + yy) * np.pi / 16 * 1 + n * 9.0))
    vein = np.clip(1 - veins * 6, 0, 1)
    base = np.where(light, 198.0, 128.0)
    v = base + (n - 0.5) * 26 - vein * np.where(light, 46, 30)
    rgb = np.stack([v, v + 1, v + 6], -1)
    # grout between the squares
    edge = (xx % 16 == 0) | (yy % 16 == 0)
    rgb[edge] = rgb[edge] * 0.72
    return rgb


def crazy_paving(rng):
    d1, d2, idx, ox, oy = periodic_voronoi(rng, T, 9, 7.5)
    n = periodic_noise(rng, T, [8, 16], [1, 1])
    palette = np.array([[150, 150, 150], [150, 112, 80], [126, 128, 132], [170, 132, 96],
                        [138, 138, 140], [122, 92, 66], [160, 158, 152], [140, 104, 74], [118, 118, 124]], float)
    rgb = palette[idx % len(palette)] + ((n - 0.5) * 30)[..., None]
    rgb += (-(ox + oy) * 1.4)[..., None] * (d2 - d1 < 3)[..., None]
    mortar = (d2 - d1) < 1.3
    rgb[mortar] = [70, 62, 56]
    return rgb


def sandstone(rng):
    n = periodic_noise(rng, T, [4, 8, 32], [1, 2, 1])
    yy, xx = np.mgrid[0:T, 0:T]
    row = yy // 8
    shifted = (xx + (row % 2) * 8) % T
    block = row * 2 + shifted // 16
    tint = rng.random(8) * 22 - 11
    rgb = np.stack([226 + 0 * n, 204 + 0 * n, 156 + 0 * n], -1) + (tint[block] + (n - 0.5) * 30)[..., None]
    mortar = (yy % 8 == 7) | (shifted % 16 == 15)
    lit = (yy % 8 == 0) | (shifted % 16 == 0)
    rgb[lit] += 14
    rgb[mortar] = [168, 146, 106]
    return rgb


def rubble(rng):
    d1, d2, idx, ox, oy = periodic_voronoi(rng, T, 13, 6.0)
    n = periodic_noise(rng, T, [8, 16], [1, 1])
    tone = (rng.random(13) * 28 - 14)[idx]
    rgb = np.stack([84 + 0 * n, 94 + 0 * n, 116 + 0 * n], -1) + (tone + (n - 0.5) * 22)[..., None]
    rgb += (-(ox + oy) * 2.2)[..., None]
    mortar = (d2 - d1) < 1.2
    rgb[mortar] = [40, 44, 56]
    return rgb


def cobbles(rng):
    d1, d2, idx, ox, oy = periodic_voronoi(rng, T, 10, 7.5)
    n = periodic_noise(rng, T, [8, 16], [1, 1])
    edge = d2 - d1
    dome = np.clip(edge / 5.0, 0, 1) ** 0.5
    tone = (rng.random(10) * 20 - 10)[idx]
    base = 150 + 70 * dome + tone + (n - 0.5) * 14 - (ox + oy) * 1.2
    rgb = np.stack([base + 4, base, base - 10], -1)
    mortar = edge < 2.0
    rgb[mortar] = [118, 118, 118]
    return rgb


def green_stone(rng):
    n = periodic_noise(rng, T, [4, 8, 16], [1, 2, 2])
    m = periodic_noise(rng, T, [2, 4], [1, 1])
    yy, xx = np.mgrid[0:T, 0:T]
    base = 38 + (n - 0.5) * 24
    rgb = np.stack([base - 8, base + 14, base + 2], -1)
    # pale streaks: thin warped veins running diagonally across the slab
    wave = np.sin((xx + yy * 2) * 2 * np.pi / T + m * 5.0 + n * 2.0)
    streak = np.clip((wave - 0.9) * 9, 0, 1) * 0.75
    rgb = rgb * (1 - streak[..., None]) + np.array([160, 184, 160]) * streak[..., None]
    return rgb


def areadata():
    rng = np.random.default_rng(2024)
    makers = [marble, crazy_paving, sandstone, rubble, cobbles, green_stone]
    tiles = [to_rgb(m(rng)) for m in makers]
    return Image.fromarray(np.concatenate(tiles, axis=1), 'RGB')


# --- NEXT windows ---------------------------------------------------------------

def brick_wall(w, h):
    rng = np.random.default_rng(w * 1000 + h)
    yy, xx = np.mgrid[0:h, 0:w]
    row = yy // 8
    shifted = xx + (row % 2) * 8
    block = row * 64 + shifted // 16
    tint = rng.random(block.max() + 1) * 26 - 13
    n = rng.random((h, w)) * 12
    r = 168 + tint[block] + n
    g = 196 + tint[block] + n
    b = 64 + tint[block] * 0.5 + n * 0.5
    rgb = np.stack([r, g, b], -1)
    lit = (yy % 8 == 0) | (shifted % 16 == 0)
    dark = (yy % 8 == 6)
    rgb[lit] += 20
    rgb[dark] -= 22
    mortar = (yy % 8 == 7) | (shifted % 16 == 15)
    rgb[mortar] = [96, 110, 44]
    return rgb


def lettering(text_left, text_right):
    """96x40 ink mask: the two halves of NEXT at the two ends, middle left clear."""
    ink = np.zeros((40, 96), bool)
    font = ImageFont.truetype(fonts.HEROS_CN_BOLD, 120)
    for text, x0 in ((text_left, 0), (text_right, 64)):
        # Render large, crop to the ink and squeeze into the 32-pixel end.
        big = Image.new('L', (300, 200), 0)
        d = ImageDraw.Draw(big)
        d.text((10, 10), text, font=font, fill=255)
        glyphs = big.crop(big.getbbox()).resize((26, 27), Image.LANCZOS)
        m = Image.new('L', (32, 40), 0)
        m.paste(glyphs, (2, 5))
        ink[:, x0:x0 + 32] = np.array(m) > 110
    return ink


def shift(mask, dy, dx):
    out = np.zeros_like(mask)
    h, w = mask.shape
    out[max(dy, 0):h + min(dy, 0), max(dx, 0):w + min(dx, 0)] = \
        mask[max(-dy, 0):h + min(-dy, 0), max(-dx, 0):w + min(-dx, 0)]
    return out


def paint_letters(bg, ink):
    """Block letters: light grey face, bevelled lower-right edge, black outline and a
    grey shadow falling down-right whichever way the window is turned."""
    grow = ink.copy()
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            grow |= shift(ink, dy, dx)
    shadow = shift(grow, 2, 2) & ~grow
    bevel = ink & ~shift(ink, -1, -1)
    lit = ink & ~shift(ink, 1, 1)
    out = bg.copy()
    out[shadow] = [80, 84, 80]
    out[grow] = [16, 16, 16]
    out[ink] = [214, 216, 222]
    out[bevel] = [160, 162, 170]
    out[lit & ~bevel] = [246, 246, 250]
    return to_rgb(out)


def nextwins():
    ink = lettering("NE", "XT")
    horiz = paint_letters(brick_wall(96, 40), ink)
    # Turned a quarter: clockwise reads top to bottom (NE at the top),
    # anticlockwise reads bottom to top (NE at the bottom).
    right = paint_letters(brick_wall(40, 96), np.rot90(ink, k=-1))
    left = paint_letters(brick_wall(40, 96), np.rot90(ink, k=1))
    return (Image.fromarray(horiz, 'RGB'), Image.fromarray(right, 'RGB'), Image.fromarray(left, 'RGB'))
