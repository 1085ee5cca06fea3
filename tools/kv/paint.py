"""Painting helpers for the full-screen pictures: gradients, lights, disco balls,
sparkles and chrome lettering. Everything is drawn large and scaled down."""
import math

import numpy as np
from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

from . import fonts


def vgradient(w, h, stops):
    """stops: [(t, (r,g,b)), ...] with t from 0 (top) to 1 (bottom)."""
    t = np.linspace(0, 1, h)[:, None]
    out = np.zeros((h, w, 3))
    for c in range(3):
        out[:, :, c] = np.interp(t, [s[0] for s in stops], [s[1][c] for s in stops])
    return out


def radial(w, h, cx, cy, r, rgb, power=2.0, strength=1.0):
    yy, xx = np.mgrid[0:h, 0:w]
    d = np.hypot(xx - cx, yy - cy) / r
    f = np.clip(1 - d, 0, 1) ** power * strength
    return f[..., None] * np.array(rgb, float)[None, None, :]


def beam(w, h, apex, angle, spread, length, rgb, strength=0.5):
    """A soft cone of light from apex pointing at angle (radians, 0 = down)."""
    yy, xx = np.mgrid[0:h, 0:w]
    dx, dy = xx - apex[0], yy - apex[1]
    a = np.arctan2(dx, dy) - angle
    a = (a + np.pi) % (2 * np.pi) - np.pi
    dist = np.hypot(dx, dy)
    f = np.clip(1 - np.abs(a) / spread, 0, 1) ** 1.5 * np.clip(1 - dist / length, 0, 1)
    return f[..., None] * np.array(rgb, float) * strength


def to_img(arr):
    return Image.fromarray(np.clip(np.round(arr), 0, 255).astype(np.uint8), 'RGB')


def to_arr(img):
    return np.array(img.convert('RGB'), float)


def darken_rect(arr, x0, y0, x1, y1, amount, soft=12):
    """Pull a region towards black with feathered edges, where game text goes."""
    h, w = arr.shape[:2]
    yy, xx = np.mgrid[0:h, 0:w]
    fx = np.clip(np.minimum(xx - x0, x1 - xx) / soft + 0.5, 0, 1)
    fy = np.clip(np.minimum(yy - y0, y1 - yy) / soft + 0.5, 0, 1)
    f = (fx * fy * amount)[..., None]
    return arr * (1 - f)


def sparkle(draw, x, y, r, fill, thin=0.16):
    """Four-pointed glint."""
    k = r * thin
    draw.polygon([(x, y - r), (x + k, y - k), (x + r, y), (x + k, y + k),
                  (x, y + r), (x - k, y + k), (x - r, y), (x - k, y - k)], fill=fill)


def sparkles(img, rng, n, box, rmin, rmax, colours):
    d = ImageDraw.Draw(img)
    x0, y0, x1, y1 = box
    for _ in range(n):
        x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
        r = rng.uniform(rmin, rmax)
        sparkle(d, x, y, r, colours[int(rng.integers(len(colours)))])


def disco_ball(size, rng, tint=(255, 255, 255), rows=12):
    """RGBA disco ball of the given diameter with faceted mirrors and a hot spot."""
    S = size * 4
    img = Image.new('RGBA', (S, S), (0, 0, 0, 0))
    a = np.zeros((S, S, 4))
    yy, xx = np.mgrid[0:S, 0:S] + 0.5
    dx, dy = (xx - S / 2) / (S / 2), (yy - S / 2) / (S / 2)
    dd = dx * dx + dy * dy
    inside = dd <= 1
    dz = np.sqrt(np.clip(1 - dd, 0, 1))
    lat = np.arcsin(np.clip(dy, -1, 1))
    lon = np.arctan2(dx, dz)
    step = math.pi / rows
    fi = lat / step
    fj = lon / step * np.maximum(np.cos(lat), 0.2) * 1.0
    gi, gj = fi - np.floor(fi), fj - np.floor(fj)
    seam = (gi < 0.09) | (gj < 0.09)
    face_id = (np.floor(fi) * 31 + np.floor(fj) * 17).astype(int)
    table = rng.random(4096)
    jitter = table[face_id % 4096]
    light = np.clip(-0.5 * dx - 0.6 * dy + 0.62 * dz, 0, 1)
    val = 70 + 150 * light + 60 * (jitter - 0.5)
    hot = jitter > 0.93
    rgb = np.stack([val, val, val * 1.05 + 10], -1) * (np.array(tint) / 255.0)
    rgb[hot] = [255, 250, 235]
    coloured = (jitter > 0.86) & ~hot
    rgb[coloured] = np.stack([val[coloured] * 1.1 + 40, val[coloured] * 0.5, val[coloured] * 1.1 + 40], -1)
    rgb[seam] *= 0.35
    rgb = np.clip(rgb, 0, 255)
    a[..., :3] = rgb
    a[..., 3] = inside * 255
    img = Image.fromarray(a.astype(np.uint8), 'RGBA')
    return img.resize((size, size), Image.LANCZOS)


def paste_rgba(base, layer, pos):
    base = base.convert('RGB')
    base.paste(layer, pos, layer)
    return base


def add_light(base, layer_arr):
    return to_img(to_arr(base) + layer_arr)


def text_mask(text, font_path, size, stroke=0, scale=4):
    font = ImageFont.truetype(font_path, size * scale)
    d = ImageDraw.Draw(Image.new('L', (1, 1)))
    box = d.textbbox((0, 0), text, font=font, stroke_width=stroke * scale)
    w, h = box[2] - box[0] + 8 * scale, box[3] - box[1] + 8 * scale
    m = Image.new('L', (w, h), 0)
    ImageDraw.Draw(m).text((4 * scale - box[0], 4 * scale - box[1]), text, font=font, fill=255,
                           stroke_width=stroke * scale, stroke_fill=255)
    return m


def chrome_text(text, font_path, size, fill_stops, outline=(60, 0, 80), outline_w=3,
                glow=(255, 60, 200), glow_r=8, shear=0.0, width=None, stripes=0):
    """Lettering in a vertical metallic gradient with a dark outline and a coloured glow.
    Returns an RGBA image sized to the text plus its glow."""
    scale = 4
    inner = text_mask(text, font_path, size, 0, scale)
    outer = text_mask(text, font_path, size, outline_w, scale)
    # centre the inner mask in the outer canvas
    W, H = outer.size
    im = Image.new('L', (W, H), 0)
    im.paste(inner, ((W - inner.width) // 2, (H - inner.height) // 2))
    inner = im
    if shear:
        inner = inner.transform((W, H), Image.AFFINE, (1, shear, -shear * H / 2, 0, 1, 0), Image.BICUBIC)
        outer = outer.transform((W, H), Image.AFFINE, (1, shear, -shear * H / 2, 0, 1, 0), Image.BICUBIC)
    # crop to ink
    box = outer.getbbox()
    inner, outer = inner.crop(box), outer.crop(box)
    W, H = outer.size
    grad = vgradient(W, H, fill_stops)
    ia = np.array(inner, float) / 255
    if stripes:
        yy = np.mgrid[0:H, 0:W][0]
        band = ((yy / H * stripes * 2).astype(int) % 2 == 1) & (yy > H * 0.55)
        grad[band] *= 0.78
    oa = np.array(outer, float) / 255
    rgb = grad * ia[..., None] + np.array(outline, float) * (1 - ia[..., None])
    pad = glow_r * 3 * scale
    full = np.zeros((H + 2 * pad, W + 2 * pad, 4))
    full[pad:pad + H, pad:pad + W, :3] = rgb
    full[pad:pad + H, pad:pad + W, 3] = oa * 255
    gl = Image.new('L', (W + 2 * pad, H + 2 * pad), 0)
    gl.paste(outer, (pad, pad))
    gl = gl.filter(ImageFilter.GaussianBlur(glow_r * scale))
    ga = np.array(gl, float) / 255 * 1.6
    ga = np.clip(ga, 0, 1)
    # glow under the letters
    alpha = full[..., 3] / 255
    col = full[..., :3] * alpha[..., None] + np.array(glow, float) * (1 - alpha[..., None])
    a_out = np.maximum(alpha, ga * 0.9)
    out = np.dstack([col, a_out * 255])
    img = Image.fromarray(np.clip(out, 0, 255).astype(np.uint8), 'RGBA')
    w2 = (W + 2 * pad) // scale
    h2 = (H + 2 * pad) // scale
    if width:
        h2 = int(h2 * width / w2)
        w2 = width
    return img.resize((w2, h2), Image.LANCZOS)


def plain_text(img, xy, text, font_path, size, fill, anchor='la', stroke=0, stroke_fill=None):
    d = ImageDraw.Draw(img)
    d.text(xy, text, font=ImageFont.truetype(font_path, size), fill=fill, anchor=anchor,
           stroke_width=stroke, stroke_fill=stroke_fill)


def supersample(w, h, scale=4):
    return Image.new('RGBA', (w * scale, h * scale), (0, 0, 0, 0)), scale


def downsample(img, w, h):
    return img.resize((w, h), Image.LANCZOS)


def dance_floor(w, h, top, rng, cols=10, colours=None, strength=1.0):
    """Lit dance floor in perspective from y=top to the bottom edge."""
    colours = colours or [(255, 40, 160), (60, 200, 255), (255, 210, 40), (150, 60, 255), (40, 255, 160)]
    out = np.zeros((h, w, 3))
    yy, xx = np.mgrid[0:h, 0:w].astype(float)
    depth = (yy - top + 1) / (h - top)
    valid = yy >= top
    z = 1.0 / np.maximum(depth, 1e-3)
    u = (xx - w / 2) / (w / 2) * z * cols / 2
    v = z * 3
    iu, iv = np.floor(u).astype(int), np.floor(v).astype(int)
    fu, fv = u - iu, v - iv
    pick = (iu * 7 + iv * 13) % len(colours)
    lit = ((iu * 3 + iv * 5) % 4 == 0)
    col = np.array(colours, float)[pick]
    bright = np.where(lit, 0.9, 0.22)[..., None]
    edge = ((fu < 0.06) | (fu > 0.94) | (fv < 0.06 * z) | (fv > 1 - 0.06 * z))
    tile = col * bright
    tile[edge] = [20, 10, 30]
    fade = np.clip(depth * 1.4, 0, 1)[..., None] * strength
    out[valid] = (tile * fade)[valid]
    return out, valid
