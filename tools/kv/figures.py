"""Vector drawings of the hero and the disco queen for the larger pictures.

Figures are drawn in their own units (about 100 tall, feet at y=0, head up at
y=-100) onto a big RGBA canvas and scaled down by the caller. Each body part is
drawn twice: first grown by the outline width in a dark colour, then filled, so
the outline follows the silhouette of every part."""
import math
import random

from PIL import ImageDraw

INK = (28, 14, 36, 255)
SKIN = (255, 208, 170, 255)
SKIN_D = (222, 156, 120, 255)
QUEEN_SKIN = (196, 128, 88, 255)
QUEEN_SKIN_D = (158, 96, 64, 255)


class Pen:
    def __init__(self, img, ox, oy, s, flip=False):
        self.d = ImageDraw.Draw(img)
        self.ox, self.oy, self.s = ox, oy, s
        self.flip = flip

    def p(self, x, y):
        if self.flip:
            x = -x
        return (self.ox + x * self.s, self.oy + y * self.s)

    def poly(self, pts, fill, grow=0.0):
        if grow:
            # approximate growth: draw the polygon with a thick outline
            self.d.polygon([self.p(*q) for q in pts], fill=fill)
            self.d.line([self.p(*q) for q in pts + pts[:1]], fill=fill, width=max(1, int(grow * 2 * self.s)),
                        joint='curve')
            for q in pts:
                self.circle(q, grow, fill)
        else:
            self.d.polygon([self.p(*q) for q in pts], fill=fill)

    def circle(self, c, r, fill):
        x, y = self.p(*c)
        rr = r * self.s
        self.d.ellipse([x - rr, y - rr, x + rr, y + rr], fill=fill)

    def ellipse(self, c, rx, ry, fill, grow=0.0):
        x, y = self.p(*c)
        self.d.ellipse([x - (rx + grow) * self.s, y - (ry + grow) * self.s,
                        x + (rx + grow) * self.s, y + (ry + grow) * self.s], fill=fill)

    def capsule(self, a, b, ra, rb, fill, grow=0.0):
        ra, rb = ra + grow, rb + grow
        ax, ay = a
        bx, by = b
        ang = math.atan2(by - ay, bx - ax)
        nx, ny = -math.sin(ang), math.cos(ang)
        pts = [(ax + nx * ra, ay + ny * ra), (bx + nx * rb, by + ny * rb),
               (bx - nx * rb, by - ny * rb), (ax - nx * ra, ay - ny * ra)]
        self.d.polygon([self.p(*q) for q in pts], fill=fill)
        self.circle(a, ra, fill)
        self.circle(b, rb, fill)

    def chain(self, pts, radii, fill, grow=0.0):
        for i in range(len(pts) - 1):
            self.capsule(pts[i], pts[i + 1], radii[i], radii[i + 1], fill, grow)

    def line(self, pts, fill, w):
        self.d.line([self.p(*q) for q in pts], fill=fill, width=max(1, int(w * self.s)), joint='curve')

    def arc_smile(self, c, rx, ry, fill, w, start=20, end=160):
        x, y = self.p(*c)
        self.d.arc([x - rx * self.s, y - ry * self.s, x + rx * self.s, y + ry * self.s], start, end,
                   fill=fill, width=max(1, int(w * self.s)))


OUT = 1.1  # outline width in figure units

HERO_POSES = {
    # (arm A: shoulder, elbow, hand), (arm B), (leg A: hip, knee, foot), (leg B)
    'point': dict(arms=[[(-10, -74), (-18, -62), (-10, -52)], [(10, -74), (17, -90), (25, -106)]],
                  legs=[[(-5, -46), (-8, -24), (-11, -3)], [(5, -46), (14, -27), (13, -3)]],
                  finger=(28, -112)),
    'hold': dict(arms=[[(-10, -74), (-20, -86), (-26, -102)], [(10, -74), (20, -70), (29, -77)]],
                 legs=[[(-5, -46), (-9, -24), (-12, -3)], [(5, -46), (9, -24), (11, -3)]],
                 finger=(-29, -108)),
}


def hero(img, ox, oy, s, pose='point', flip=False):
    pen = Pen(img, ox, oy, s, flip)
    P = HERO_POSES[pose]
    red, red_d = (224, 30, 44, 255), (150, 14, 36, 255)
    white, white_d = (250, 250, 255, 255), (196, 196, 226, 255)
    hair, hair_d, hair_l = (122, 66, 34, 255), (80, 42, 22, 255), (176, 108, 60, 255)
    shoe = (110, 60, 30, 255)
    torso = [(-11, -76), (11, -76), (8, -48), (-8, -48)]
    hips = [(-8.5, -50), (8.5, -50), (9.5, -40), (-9.5, -40)]

    def legs(fill, grow, shade=False):
        for leg in P['legs']:
            hip, knee, foot = leg
            pen.chain([hip, knee], [5.2, 4.6], fill, grow)
            # bell-bottoms flare out from the knee
            kx, ky = knee
            fx, fy = foot
            pen.poly([(kx - 4.6, ky), (kx + 4.6, ky), (fx + 7, fy - 1), (fx - 7, fy - 1)], fill, grow)

    def shoes(fill, grow):
        for leg in P['legs']:
            fx, fy = leg[2]
            pen.ellipse((fx + 1, fy), 6.5, 2.6, fill, grow)

    def arms(fill, grow, hand=None):
        for arm in P['arms']:
            pen.chain(arm, [4.2, 3.8, 3.4], fill, grow)

    def hands(fill, grow):
        for arm in P['arms']:
            pen.circle(arm[-1], 3.3 + grow, fill)
        hx, hy = P['arms'][1][-1] if pose == 'point' else P['arms'][0][-1]
        fx, fy = P['finger']
        pen.capsule((hx, hy), (fx, fy), 1.2 + grow, 1.0 + grow, fill)

    # outline pass
    for f in (legs, shoes, arms, hands):
        f(INK, OUT)
    pen.poly(torso, INK, OUT)
    pen.poly(hips, INK, OUT)
    pen.ellipse((0, -89), 9.5, 9.0, INK, OUT)
    # fills
    legs(red, 0)
    for leg in P['legs']:
        kx, ky = leg[1]
        fx, fy = leg[2]
        pen.poly([(kx + 1.5, ky), (kx + 4.4, ky), (fx + 6.8, fy - 1.2), (fx + 2.5, fy - 1.2)], red_d)
    shoes(shoe, 0)
    pen.poly(hips, red)
    pen.poly(torso, white)
    pen.poly([(0, -76), (-4.5, -76), (-1, -52), (1, -52), (4.5, -76)], SKIN)  # open front, bare chest
    pen.line([(-2.2, -66), (-0.6, -64.5)], SKIN_D, 0.6)
    pen.line([(2.2, -66), (0.6, -64.5)], SKIN_D, 0.6)
    pen.poly([(-4.5, -76), (-8.5, -75), (-3, -60), (-1, -52)], white_d)  # lapels
    pen.poly([(4.5, -76), (8.5, -75), (3, -60), (1, -52)], white_d)
    pen.poly([(-8.5, -51), (8.5, -51), (8.7, -47.5), (-8.7, -47.5)], (70, 40, 30, 255))  # belt
    pen.poly([(-2, -51), (2, -51), (2, -47.5), (-2, -47.5)], (255, 210, 60, 255))
    arms(white, 0)
    for arm in P['arms']:
        pen.chain(arm, [1.6, 1.4, 1.2], white_d)
    hands(SKIN, 0)
    pen.capsule((0, -80), (0, -77), 2.8, 3.0, SKIN)
    # head: curly hair mass, face, curls on top
    for k in range(13):
        a = math.pi * (0.85 + 1.3 * k / 12)
        pen.circle((9.2 * math.cos(a), -91 + 8.6 * math.sin(a)), 3.6 + OUT, INK)
    pen.ellipse((0, -92), 9.5, 8.0, hair)
    for k in range(13):
        a = math.pi * (0.85 + 1.3 * k / 12)
        c = (9.2 * math.cos(a), -91 + 8.6 * math.sin(a))
        pen.circle(c, 3.6, hair_d)
        pen.circle((c[0] - 0.6, c[1] - 0.6), 2.8, hair)
        pen.circle((c[0] - 1.2, c[1] - 1.2), 1.1, hair_l)
    pen.ellipse((0, -86.5), 6.6, 7.6, SKIN)
    pen.ellipse((0, -84), 6.0, 4.5, SKIN)
    # fringe of curls over the forehead
    for k, x in enumerate((-5.5, -2, 1.5, 5)):
        pen.circle((x, -92.5 + (k % 2) * 0.8), 2.6, hair)
        pen.circle((x - 0.8, -93.3 + (k % 2) * 0.8), 0.9, hair_l)
    pen.line([(-4.6, -88.4), (-1.8, -88.9)], INK, 0.9)  # brows
    pen.line([(1.8, -88.9), (4.6, -88.4)], INK, 0.9)
    pen.ellipse((-3.0, -85.8), 0.9, 1.3, INK)
    pen.ellipse((3.0, -85.8), 0.9, 1.3, INK)
    pen.arc_smile((0, -82.3), 3.2, 2.0, (150, 30, 50, 255), 0.8, 15, 165)
    pen.ellipse((-5.2, -82.8), 1.2, 0.7, (255, 150, 150, 255))
    pen.ellipse((5.2, -82.8), 1.2, 0.7, (255, 150, 150, 255))


def queen(img, ox, oy, s, pose='wave', flip=False, portrait=False):
    """The disco queen: huge hair with a tiara, gold sequin gown, hoop earrings.
    portrait=True draws head and shoulders only, larger (the caller sets s)."""
    pen = Pen(img, ox, oy, s, flip)
    hair, hair_l = (42, 20, 50, 255), (120, 60, 150, 255)
    gold, gold_d, gold_l = (236, 178, 40, 255), (180, 110, 20, 255), (255, 236, 140, 255)
    gown_pts = [(-9, -74), (9, -74), (7, -50), (9, -30), (16, 0), (-16, 0), (-9, -30), (-7, -50)]
    if pose == 'wave':
        arms = [[(-9, -72), (-17, -60), (-12, -50)], [(9, -72), (17, -86), (21, -102)]]
    else:  # reach: one hand held out to a partner, the other raised
        arms = [[(-9, -72), (-16, -75), (-24, -78)], [(9, -72), (17, -86), (21, -102)]]

    # hair mass behind everything
    def hair_mass(fill, grow):
        pen.ellipse((0, -92), 16, 14, fill, grow)
        for k in range(16):
            a = 2 * math.pi * k / 16
            pen.circle((15 * math.cos(a), -92 + 13 * math.sin(a)), 4.2 + grow, fill)

    hair_mass(INK, OUT)
    if not portrait:
        pen.poly(gown_pts, INK, OUT)
        for arm in arms:
            pen.chain(arm, [3.2, 2.8, 2.5], INK, OUT)
    else:
        pen.poly([(-26, -58), (26, -58), (32, -30), (-32, -30)], INK, OUT)
    hair_mass(hair, 0)
    for k in range(16):
        a = 2 * math.pi * k / 16
        pen.circle((15 * math.cos(a) - 1, -92 + 13 * math.sin(a) - 1), 2.2, hair_l)
    if portrait:
        # shoulders and sequin bodice
        pen.poly([(-26, -58), (26, -58), (32, -30), (-32, -30)], QUEEN_SKIN)
        pen.poly([(-20, -50), (20, -50), (26, -30), (-26, -30)], gold)
        pen.poly([(-20, -50), (-8, -50), (-16, -30), (-26, -30)], gold_d)
    else:
        pen.poly(gown_pts, gold)
        pen.poly([(-9, -74), (-4, -74), (-6, -30), (-16, 0), (-10, 0), (-9, -30)], gold_d)
        pen.poly([(4, -72), (7, -72), (6, -50), (9, -30), (13, 0), (9, 0), (6, -30)], gold_l)
        # sequins catching the light, scattered over the gown
        rng = random.Random(7)
        for k in range(70):
            y = rng.uniform(-72, -2)
            half = (9 - (y + 74) / 12) if y < -50 else (7 + (y + 50) / 10) if y < -30 else 9 + (y + 30) * 7 / 30
            x = rng.uniform(-half + 1.2, half - 1.2)
            pen.circle((x, y), 0.5, (255, 250, 220, 255) if k % 3 else (255, 140, 220, 255))
        pen.capsule((0, -80), (0, -75), 2.4, 2.6, QUEEN_SKIN)
        pen.poly([(-9, -76), (9, -76), (4, -70), (-4, -70)], QUEEN_SKIN)  # bare shoulders
        for arm in arms:
            pen.chain(arm, [3.0, 2.6, 2.3], QUEEN_SKIN)
            pen.circle(arm[-1], 2.9, QUEEN_SKIN)
    # face
    fy = -87
    pen.ellipse((0, fy), 7.0, 8.6, INK, OUT * 0.7)
    pen.ellipse((0, fy), 7.0, 8.6, QUEEN_SKIN)
    pen.ellipse((3.0, fy + 3), 3.0, 4.0, QUEEN_SKIN_D)
    pen.ellipse((2.0, fy + 2), 3.8, 4.6, QUEEN_SKIN)
    # eyeshadow, lashes, eyes
    for side in (-1, 1):
        pen.ellipse((side * 3.1, fy - 1.3), 2.3, 1.3, (200, 60, 220, 255))
        pen.ellipse((side * 3.1, fy - 0.6), 1.5, 1.0, (255, 255, 255, 255))
        pen.ellipse((side * 3.0, fy - 0.5), 0.8, 0.9, INK)
        pen.line([(side * 1.2, fy - 1.8), (side * 3.2, fy - 2.4), (side * 5.2, fy - 1.8)], INK, 0.6)
    pen.ellipse((0, fy + 4.6), 2.4, 1.1, (220, 20, 80, 255))
    pen.line([(-2.0, fy + 4.6), (2.0, fy + 4.6)], (140, 10, 50, 255), 0.4)
    # hoop earrings
    for side in (-1, 1):
        x, y = pen.p(side * 7.2, fy + 4.5)
        r = 2.2 * s
        pen.d.ellipse([x - r, y - r, x + r, y + r], outline=gold, width=max(1, int(0.7 * s)))
    # tiara
    pen.poly([(-7, fy - 8), (-4, fy - 13), (-2, fy - 9.5), (0, fy - 15), (2, fy - 9.5), (4, fy - 13),
              (7, fy - 8)], gold_l)
    pen.circle((0, fy - 11.5), 1.0, (255, 60, 160, 255))
