"""Full screens (JPEG, beside the program) and the embedded logos and ending picture."""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from . import figures, fonts
from .paint import (add_light, beam, chrome_text, dance_floor, darken_rect, disco_ball, paste_rgba,
                    radial, sparkle, sparkles, to_arr, to_img, vgradient)

GOLD = [(0.0, (255, 252, 210)), (0.35, (255, 214, 80)), (0.52, (214, 120, 20)),
        (0.56, (120, 40, 90)), (0.75, (255, 90, 190)), (1.0, (255, 200, 250))]
SILVER = [(0.0, (255, 255, 255)), (0.45, (180, 200, 230)), (0.52, (60, 60, 110)),
          (0.6, (150, 210, 255)), (1.0, (255, 255, 255))]
PINKS = [(255, 60, 200), (180, 80, 255), (255, 210, 60), (90, 220, 255), (255, 255, 255)]


def club_backdrop(w, h, rng, top=(20, 6, 40), bottom=(6, 2, 14)):
    arr = vgradient(w, h, [(0, top), (1, bottom)])
    return arr


def title():
    rng = np.random.default_rng(11)
    w, h = 512, 416
    arr = vgradient(w, h, [(0, (40, 8, 70)), (0.45, (18, 4, 40)), (1, (6, 2, 14))])
    arr += beam(w, h, (40, -20), -0.55, 0.12, 520, (255, 60, 200), 0.35)
    arr += beam(w, h, (472, -20), 0.55, 0.12, 520, (80, 200, 255), 0.35)
    arr += beam(w, h, (256, -30), 0.0, 0.35, 300, (200, 120, 255), 0.18)
    arr += radial(w, h, 256, 40, 110, (255, 200, 255), 1.8, 0.35)
    floor, valid = dance_floor(w, h, 322, rng, cols=12, strength=0.85)
    arr[valid] = arr[valid] * 0.3 + floor[valid]
    arr = darken_rect(arr, 70, 236, 470, 326, 0.72, soft=22)
    img = to_img(arr)
    sparkles(img, rng, 40, (0, 0, w, 230), 1.5, 5, PINKS)
    ball = disco_ball(64, rng)
    d = ImageDraw.Draw(img)
    d.line([(256, 0), (256, 8)], fill=(180, 180, 200), width=2)
    img = paste_rgba(img, ball, (224, 6))
    l1 = chrome_text("KOSTRAVE", fonts.ADVENTOR_BOLD_ITALIC, 70, GOLD, outline=(70, 0, 90), outline_w=4,
                     glow=(255, 40, 200), glow_r=7, stripes=3, width=470)
    l2 = chrome_text("VEZAD", fonts.ADVENTOR_BOLD_ITALIC, 82, GOLD, outline=(70, 0, 90), outline_w=4,
                     glow=(120, 80, 255), glow_r=7, stripes=3, width=360)
    img = paste_rgba(img, l1, ((w - l1.width) // 2, 54))
    img = paste_rgba(img, l2, ((w - l2.width) // 2, 126))
    d = ImageDraw.Draw(img)
    for x, y, r in ((60, 92, 10), (455, 160, 12), (140, 210, 7), (390, 78, 6)):
        sparkle(d, x, y, r, (255, 255, 255))
        sparkle(d, x, y, r * 0.45, (255, 240, 140))
    return img


def ichatch():
    rng = np.random.default_rng(12)
    w, h = 512, 416
    arr = vgradient(w, h, [(0, (60, 6, 60)), (0.5, (26, 4, 40)), (1, (10, 2, 20))])
    # stage curtain folds
    xx = np.arange(w)
    folds = (np.sin(xx / 512 * 2 * np.pi * 14) * 0.5 + 0.5) ** 2
    arr *= (0.7 + 0.3 * folds)[None, :, None]
    arr += radial(w, h, 130, 330, 200, (255, 120, 220), 1.6, 0.55)
    arr += beam(w, h, (130, -40), 0.0, 0.22, 470, (255, 220, 255), 0.25)
    arr = darken_rect(arr, 36, 92, 464, 236, 0.8, soft=16)
    arr = darken_rect(arr, 190, 228, 410, 268, 0.5, soft=24)  # under the yellow prompt
    img = to_img(arr)
    sparkles(img, rng, 18, (260, 280, 512, 416), 1.5, 5, PINKS)
    sparkles(img, rng, 10, (0, 0, 512, 80), 1.5, 4, PINKS)
    big = Image.new('RGBA', (w * 4, h * 4), (0, 0, 0, 0))
    figures.queen(big, 4 * 118, 4 * 566, 4 * 2.9, pose='wave')
    img = paste_rgba(img, big.resize((w, h), Image.LANCZOS), (0, 0))
    ball = disco_ball(46, rng)
    img = paste_rgba(img, ball, (440, 14))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([40, 96, 460, 234], radius=10, outline=(200, 80, 220), width=2)
    return img


def clear():
    rng = np.random.default_rng(13)
    w, h = 512, 416
    arr = vgradient(w, h, [(0, (70, 10, 80)), (1, (20, 4, 40))])
    yy, xx = np.mgrid[0:h, 0:w]
    ang = np.arctan2(yy - 230, xx - 256)
    rays = (np.sin(ang * 12) > 0.3)
    arr += rays[..., None] * np.array([60, 20, 60])
    arr += radial(w, h, 256, 230, 300, (255, 180, 60), 1.5, 0.3)
    arr = darken_rect(arr, 28, 124, 444, 352, 0.78, soft=18)
    img = to_img(arr)
    d = ImageDraw.Draw(img)
    # confetti everywhere except the text panel
    for _ in range(260):
        x, y = rng.uniform(0, w), rng.uniform(0, h)
        if 30 < x < 442 and 124 < y < 352:
            continue
        c = PINKS[int(rng.integers(len(PINKS)))]
        a = rng.uniform(0, math.pi)
        L = rng.uniform(2, 5)
        d.line([(x, y), (x + L * math.cos(a), y + L * math.sin(a))], fill=c, width=2)
    for x in (64, 448):
        d.line([(x, 0), (x, 20)], fill=(200, 200, 220), width=2)
        img = paste_rgba(img, disco_ball(56, rng), (x - 28, 18))
        d = ImageDraw.Draw(img)
    banner = chrome_text("CLEAR!", fonts.ADVENTOR_BOLD_ITALIC, 44, GOLD, glow=(255, 60, 200), glow_r=6,
                         stripes=2, width=230)
    img = paste_rgba(img, banner, ((w - banner.width) // 2, 38))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([30, 126, 442, 350], radius=12, outline=(255, 200, 80), width=2)
    for x, y, r in ((120, 40, 8), (400, 100, 9), (470, 380, 10), (40, 380, 8)):
        sparkle(d, x, y, r, (255, 255, 230))
    return img


def ending():
    rng = np.random.default_rng(14)
    w, h = 512, 416
    arr = vgradient(w, h, [(0, (30, 20, 80)), (0.35, (110, 50, 130)), (0.62, (240, 120, 140)),
                           (0.74, (255, 190, 140)), (1, (60, 30, 70))])
    arr += radial(w, h, 300, 300, 170, (255, 220, 160), 1.6, 0.7)
    img = to_img(arr)
    d = ImageDraw.Draw(img)
    # rising sun behind the skyline
    d.ellipse([240, 250, 360, 370], fill=(255, 214, 150))
    # fading stars
    for _ in range(60):
        x, y = rng.uniform(0, w), rng.uniform(0, 150)
        v = int(rng.uniform(140, 255))
        d.point((x, y), fill=(v, v, 255))
    # skyline silhouette
    x = 0
    while x < w:
        bw = int(rng.integers(18, 46))
        bh = int(rng.integers(30, 120))
        d.rectangle([x, 320 - bh, x + bw, 416], fill=(40, 18, 56))
        for wy in range(320 - bh + 6, 316, 9):
            for wx in range(x + 4, x + bw - 4, 7):
                if rng.random() < 0.25:
                    d.rectangle([wx, wy, wx + 2, wy + 3], fill=(255, 200, 120))
        x += bw + int(rng.integers(0, 6))
    # rooftop dance floor in the foreground
    arr = to_arr(img)
    floor, valid = dance_floor(w, h, 340, rng, cols=10,
                               colours=[(255, 120, 180), (255, 200, 120), (200, 120, 255)], strength=0.7)
    arr[valid] = arr[valid] * 0.25 + floor[valid]
    img = to_img(arr)
    d = ImageDraw.Draw(img)
    d.line([(430, 0), (430, 40)], fill=(220, 190, 220), width=2)
    img = paste_rgba(img, disco_ball(60, rng, tint=(255, 220, 230)), (400, 40))
    return img.filter(ImageFilter.GaussianBlur(0.6))


def ranking():
    rng = np.random.default_rng(15)
    w, h = 512, 416
    arr = vgradient(w, h, [(0, (28, 8, 50)), (1, (8, 4, 22))])
    xx = np.arange(w)
    arr += (np.sin(xx / w * np.pi * 9) ** 8 * 10)[None, :, None] * np.array([1, 0.4, 1.2])
    floor, valid = dance_floor(w, h, 372, rng, cols=14, strength=0.5)
    arr[valid] = arr[valid] * 0.4 + floor[valid]
    arr = darken_rect(arr, 84, 54, 452, 380, 0.55, soft=20)
    img = to_img(arr)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([86, 56, 450, 378], radius=10, outline=(150, 70, 200), width=2)
    for x in (40, 472):
        d.line([(x, 0), (x, 14)], fill=(160, 160, 190), width=2)
        img = paste_rgba(img, disco_ball(40, rng), (x - 20, 14))
        d = ImageDraw.Draw(img)
    sparkles(img, rng, 12, (0, 60, 80, 370), 1.5, 4, PINKS)
    sparkles(img, rng, 12, (456, 60, 512, 370), 1.5, 4, PINKS)
    return img


def gameback():
    rng = np.random.default_rng(16)
    w, h = 513, 417
    arr = vgradient(w, h, [(0, (30, 10, 46)), (1, (14, 4, 26))])
    yy, xx = np.mgrid[0:h, 0:w]
    # padded club wall panels
    panel = ((xx % 32 == 0) | (yy % 32 == 0))
    arr[panel] *= 0.6
    stud = ((xx % 32 == 16) & (yy % 32 == 16))
    arr[stud] += 40
    # neon tubes down both sides, and a glow behind the floor
    for x, c in ((24, (255, 40, 200)), (30, (80, 200, 255)), (482, (80, 200, 255)), (488, (255, 40, 200))):
        g = np.exp(-((xx - x) ** 2) / 18.0) * ((yy > 60) & (yy < 356))
        arr += g[..., None] * np.array(c) * 0.9
    arr += radial(w, h, 256, 208, 260, (160, 60, 200), 1.4, 0.5)
    # spots thrown on the wall by a mirror ball somewhere above
    spots = np.zeros((h, w))
    tint = np.zeros((h, w, 3))
    for k in range(90):
        sx, sy = rng.uniform(0, w), rng.uniform(40, h - 40)
        r = rng.uniform(2.0, 4.5)
        c = np.array(PINKS[k % len(PINKS)], float)
        g = np.exp(-((xx - sx) ** 2 + (yy - sy) ** 2) / (2 * r * r))
        tint += g[..., None] * c
    arr += tint * 0.45
    for x0, y0, x1, y1 in ((4, 4, 204, 37), (324, 4, 501, 53), (12, 364, 197, 417), (356, 364, 513, 417)):
        arr = darken_rect(arr, x0, y0, x1, y1, 0.6, soft=8)
    img = to_img(arr)
    d = ImageDraw.Draw(img)
    # stage lights along the lower edge between the HUD boxes
    for x in range(205, 310, 12):
        pass
    for y in range(72, 352, 20):
        for x in (8, 500):
            c = PINKS[(y // 20) % len(PINKS)]
            d.ellipse([x - 3, y - 3, x + 3, y + 3], fill=c)
    sparkles(img, rng, 14, (40, 270, 100, 350), 1.5, 3.5, PINKS)
    sparkles(img, rng, 14, (412, 270, 470, 350), 1.5, 3.5, PINKS)
    sparkles(img, rng, 10, (40, 64, 100, 150), 1.5, 3.5, PINKS)
    sparkles(img, rng, 10, (412, 64, 470, 150), 1.5, 3.5, PINKS)
    return img


def dazuz_portrait():
    rng = np.random.default_rng(17)
    w, h = 180, 163
    arr = vgradient(w, h, [(0, (60, 10, 80)), (1, (16, 4, 30))])
    arr += radial(w, h, 90, 80, 110, (255, 120, 220), 1.5, 0.6)
    arr += beam(w, h, (90, -30), 0.0, 0.25, 220, (255, 230, 255), 0.35)
    floor, valid = dance_floor(w, h, 132, rng, cols=6, strength=0.8)
    arr[valid] = arr[valid] * 0.3 + floor[valid]
    img = to_img(arr)
    sparkles(img, rng, 14, (0, 0, w, 120), 1.2, 4, PINKS)
    big = Image.new('RGBA', (w * 4, h * 4), (0, 0, 0, 0))
    s = 4 * 1.28
    figures.hero(big, w * 2 - 4 * 4, 4 * 158, s, 'point')
    img = paste_rgba(img, big.resize((w, h), Image.LANCZOS), (0, 0))
    return img


def go_letter(ch, hue_stops):
    rng = np.random.default_rng(ord(ch))
    w = h = 80
    arr = vgradient(w, h, [(0, (40, 6, 60)), (1, (10, 2, 22))])
    arr += radial(w, h, 40, 40, 44, (255, 80, 220), 1.4, 0.6)
    img = to_img(arr)
    t = chrome_text(ch, fonts.HEROS_BOLD, 66, hue_stops, outline=(40, 0, 60), outline_w=4,
                    glow=(255, 240, 120), glow_r=4)
    scale = min(76 / t.width, 76 / t.height)
    t = t.resize((int(t.width * scale), int(t.height * scale)), Image.LANCZOS)
    img = paste_rgba(img, t, ((w - t.width) // 2, (h - t.height) // 2))
    d = ImageDraw.Draw(img)
    sparkle(d, 20, 18, 6, (255, 255, 255))
    sparkle(d, 62, 60, 4, (255, 255, 220))
    return img


def gameover():
    rng = np.random.default_rng(18)
    w, h = 256, 64
    arr = vgradient(w, h, [(0, (30, 0, 40)), (1, (8, 0, 16))])
    yy = np.mgrid[0:h, 0:w][0]
    arr[(yy % 6) < 1] *= 0.6
    img = to_img(arr)
    t = chrome_text("GAME OVER", fonts.ADVENTOR_BOLD_ITALIC, 40, SILVER, outline=(20, 0, 40), outline_w=3,
                    glow=(255, 40, 120), glow_r=5, width=246)
    if t.height > 62:
        t = t.resize((int(t.width * 62 / t.height), 62), Image.LANCZOS)
    img = paste_rgba(img, t, ((w - t.width) // 2, (h - t.height) // 2))
    return img


def bonuswin():
    rng = np.random.default_rng(19)
    w, h = 256, 128
    arr = vgradient(w, h, [(0, (120, 20, 120)), (1, (50, 6, 70))])
    # a soft dark pool where the bonus figure is written in yellow
    yy, xx = np.mgrid[0:h, 0:w]
    pool = np.clip(1.4 - ((xx - 152) / 118.0) ** 2 - ((yy - 98) / 40.0) ** 2, 0, 1) ** 0.6
    arr *= (1 - 0.92 * pool)[..., None]
    img = to_img(arr)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([2, 2, w - 3, h - 3], radius=10, outline=(255, 210, 60), width=3)
    # marquee bulbs round the edge
    # the number runs nearly to the bottom edge, so bulbs only along the top and sides
    for x in range(12, w - 8, 16):
        d.ellipse([x - 2, 5, x + 2, 9], fill=(255, 240, 160))
    for y in range(23, h - 40, 16):
        for x in (7, w - 8):
            d.ellipse([x - 2, y - 2, x + 2, y + 2], fill=(255, 240, 160))
    t = chrome_text("BONUS!", fonts.ADVENTOR_BOLD_ITALIC, 30, GOLD, outline=(60, 0, 70), outline_w=3,
                    glow=(255, 60, 200), glow_r=4, width=150)
    if t.height > 56:
        t = t.resize((int(t.width * 56 / t.height), 56), Image.LANCZOS)
    img = paste_rgba(img, t, ((w - t.width) // 2, 2))
    return img


def staff():
    rng = np.random.default_rng(20)
    w, h = 400, 150
    arr = vgradient(w, h, [(0, (26, 8, 44)), (1, (8, 2, 18))])
    xx = np.arange(w)
    arr += radial(w, h, 330, 20, 120, (120, 40, 160), 1.6, 0.4)
    img = to_img(arr)
    d = ImageDraw.Draw(img)
    d.line([(0, 62), (w, 62)], fill=(200, 60, 200), width=1)
    d.line([(0, 146), (w, 146)], fill=(80, 180, 230), width=1)
    sparkles(img, rng, 10, (250, 70, 400, 125), 1.2, 3, PINKS)
    return img


def manual():
    rng = np.random.default_rng(21)
    w, h = 449, 249
    arr = vgradient(w, h, [(0, (20, 8, 36)), (1, (10, 4, 24))])
    yy, xx = np.mgrid[0:h, 0:w]
    stripe = np.sin((xx + yy) / 9.0) > 0.6
    arr[stripe] += np.array([8, 3, 10])
    arr += radial(w, h, 380, 60, 140, (90, 40, 120), 1.5, 0.3)
    return to_img(arr)


def shipped():
    return {
        'title.jpg': title(), 'ichatch.jpg': ichatch(), 'clear.jpg': clear(), 'ending.jpg': ending(),
        'ranking.jpg': ranking(), 'gameback.jpg': gameback(), 'dazuz.jpg': dazuz_portrait(),
        'go_g.jpg': go_letter('G', [(0, (255, 255, 200)), (0.5, (255, 150, 40)), (0.55, (200, 30, 120)),
                                    (1, (255, 120, 220))]),
        'go_o.jpg': go_letter('O', [(0, (220, 255, 255)), (0.5, (60, 160, 255)), (0.55, (120, 30, 200)),
                                    (1, (230, 140, 255))]),
        'gameover.jpg': gameover(), 'bonuswin.jpg': bonuswin(), 'staff.jpg': staff(), 'manual.jpg': manual(),
    }


# --- embedded pictures ---------------------------------------------------------------

def qmlogo():
    w, h = 420, 69
    img = Image.new('RGB', (w, h), (255, 255, 255))
    word = chrome_text("QUILM", fonts.ADVENTOR_BOLD_ITALIC, 60,
                       [(0, (255, 80, 200)), (0.5, (170, 40, 220)), (1, (80, 20, 160))],
                       outline=(50, 0, 70), outline_w=1, glow=(255, 255, 255), glow_r=1)
    word = word.resize((int(word.width * 60 / word.height), 60), Image.LANCZOS)
    img.paste(word, (10, 4), word)
    d = ImageDraw.Draw(img)
    from PIL import ImageFont
    f = ImageFont.truetype(fonts.ADVENTOR_BOLD, 36)
    x = 20 + word.width
    d.text((x, 14), "WORKS", font=f, fill=(60, 40, 80))
    bx = d.textbbox((x, 14), "WORKS", font=f)
    d.line([(x, 58), (bx[2], 58)], fill=(240, 170, 30), width=3)
    sparkle(d, bx[2] + 14, 20, 11, (240, 170, 30))
    sparkle(d, bx[2] + 26, 42, 6, (230, 60, 190))
    return img


def quilm_small():
    w, h = 88, 33
    big = Image.new('RGB', (w * 4, h * 4), (0, 0, 0))
    d = ImageDraw.Draw(big)
    d.rounded_rectangle([0, 0, w * 4 - 1, h * 4 - 1], radius=20, fill=(40, 10, 60), outline=(240, 170, 30),
                        width=6)
    from PIL import ImageFont
    f = ImageFont.truetype(fonts.ADVENTOR_BOLD_ITALIC, 64)
    d.text((w * 2, 50), "QUILM", font=f, fill=(255, 210, 80), anchor='mm')
    f2 = ImageFont.truetype(fonts.ADVENTOR_BOLD, 30)
    d.text((w * 2, 104), "WORKS", font=f2, fill=(255, 130, 220), anchor='mm')
    return big.resize((w, h), Image.LANCZOS)


def endinglast():
    rng = np.random.default_rng(22)
    w, h = 200, 158
    arr = vgradient(w, h, [(0, (80, 30, 110)), (0.55, (240, 130, 150)), (0.72, (255, 200, 150)),
                           (1, (70, 30, 80))])
    arr += radial(w, h, 100, 90, 90, (255, 240, 220), 1.5, 0.5)
    floor, valid = dance_floor(w, h, 128, rng, cols=6,
                               colours=[(255, 120, 180), (255, 200, 120), (200, 120, 255)], strength=0.8)
    arr[valid] = arr[valid] * 0.3 + floor[valid]
    img = to_img(arr)
    sparkles(img, rng, 16, (0, 0, w, 100), 1.2, 3.5, [(255, 255, 255), (255, 230, 150)])
    big = Image.new('RGBA', (w * 4, h * 4), (0, 0, 0, 0))
    s = 4 * 1.18
    figures.queen(big, 4 * 132, 4 * 152, s, pose='reach', flip=False)
    figures.hero(big, 4 * 70, 4 * 152, s, 'hold')
    img = paste_rgba(img, big.resize((w, h), Image.LANCZOS), (0, 0))
    d = ImageDraw.Draw(img)
    d.line([(100, 0), (100, 10)], fill=(220, 200, 230), width=1)
    img = paste_rgba(img, disco_ball(22, rng), (89, 8))
    return img


def embedded():
    return {'qmlogo.png': qmlogo(), 'quilm_small.png': quilm_small(), 'endinglast.png': endinglast()}
