"""Window icon: a disco ball in the classic sixteen-colour palette."""
import math

import numpy as np
from PIL import Image

VGA16 = [(0, 0, 0), (0, 0, 128), (0, 128, 0), (0, 128, 128), (128, 0, 0), (128, 0, 128),
         (128, 128, 0), (192, 192, 192), (128, 128, 128), (0, 0, 255), (0, 255, 0),
         (0, 255, 255), (255, 0, 0), (255, 0, 255), (255, 255, 0), (255, 255, 255)]
BLACK, NAVY, PURPLE, SILVER, GREY, AQUA, FUCHSIA, YELLOW, WHITE = (
    VGA16[0], VGA16[1], VGA16[5], VGA16[7], VGA16[8], VGA16[11], VGA16[13], VGA16[14], VGA16[15])


def icon():
    img = np.zeros((32, 32, 3), np.uint8)
    img[:, :] = NAVY
    # purple glow behind the ball, dithered so it stays within the palette
    for y in range(32):
        for x in range(32):
            d = math.hypot(x - 15.5, y - 17.5)
            if d < 15.5 and (d < 13.5 or (x + y) % 2 == 0):
                img[y, x] = PURPLE
    cx, cy, r = 15.5, 17.5, 11.5
    for y in range(32):
        for x in range(32):
            dx, dy = (x + 0.5 - cx) / r, (y + 0.5 - cy) / r
            dd = dx * dx + dy * dy
            if dd > 1:
                continue
            dz = math.sqrt(1 - dd)
            lat = math.asin(dy)
            lon = math.atan2(dx, dz)
            fi, fj = lat / (math.pi / 9), lon / (math.pi / 9)
            gi, gj = fi - math.floor(fi), fj - math.floor(fj)
            seam = gi < 0.16 or gj < 0.16 * (1 / max(0.35, math.cos(lat)))
            light = -0.55 * dx - 0.6 * dy + 0.58 * dz
            facet = (int(math.floor(fi)) * 7 + int(math.floor(fj)) * 3) % 11
            if seam:
                c = GREY if light > 0.1 else NAVY
            elif facet == 0:
                c = FUCHSIA
            elif facet == 5:
                c = AQUA
            elif light > 0.75:
                c = WHITE
            elif light > 0.3:
                c = SILVER
            elif light > -0.1:
                c = GREY
            else:
                c = NAVY
            img[y, x] = c
    # the string it hangs from
    for y in range(0, 6):
        img[y, 15] = SILVER
    img[5, 14:17] = GREY
    # sparkles
    for sx, sy, arm in ((8, 10, 2), (24, 25, 2), (26, 8, 1)):
        img[sy, sx] = WHITE
        for k in range(1, arm + 1):
            for (ddx, ddy) in ((k, 0), (-k, 0), (0, k), (0, -k)):
                img[sy + ddy, sx + ddx] = YELLOW if k == arm else WHITE
    return Image.fromarray(img, 'RGB')
