"""The dancers and props of the floor: charadata, dazuz and flash strips."""
import math

from .pix import Canvas, OUTLINE

SKIN = {'S': (255, 214, 178), 's': (226, 160, 128), 'P': (255, 150, 160)}
FACE = {'E': (40, 24, 56), 'w': (255, 255, 255), 'M': (200, 48, 72), 'K': OUTLINE,
        'k': (70, 40, 30), 'm': (120, 20, 40), 'T': (255, 120, 140)}


def pal(*dicts):
    out = {}
    for d in dicts:
        out.update(d)
    return out


# --- girls -----------------------------------------------------------------

GIRL_HEAD = [
    "....HHHHHH....",
    "..HHHHHHHHHH..",
    ".HHjjjHHHHHHH.",
    "HHjjHHHHHHHHHH",
    "HHHHHhHHhHHHHH",
    "HHHhSShHhSShHH",
    "HhSwESSSSwEShH",
    "HhSEESSSSEEShH",
    "HhSEESSSSEEShH",
    "HhPSSSSSSSSPhH",
    "HhSSSSMMSSSShH",
    ".hsSSSSSSSSsh.",
    "...ssSSSSss...",
]

GIRL_DRESS = [
    "....DssD....",
    "..DDDDDDDD..",
    "..DLDDDDDd..",
    "...LDDDDd...",
    "...LDDDDd...",
    "...RRRRRR...",
    "..DLDDDDDd..",
    "..LDDDDDDd..",
    ".DLDDDDDDDd.",
    ".LDDDDDDDDd.",
    "DLDDDDDDDDDd",
    "dddddddddddd",
]

# Back-layer hair pieces, drawn before the head; front pieces after it.
LOW_TAIL = [  # hangs from the side of the head, tied with a ribbon
    "..RR",
    ".RRh",
    ".HHh",
    "HHHh",
    "HHh.",
    "HHh.",
    "HHh.",
    ".HHh",
    ".HHh",
    "..Hh",
    "..Hh",
    ".Hh.",
]
HIGH_TAIL = [  # springs up from the top of the head and curls down
    "..HHH..",
    ".HHHHRR",
    "HHHh.RR",
    "HHh....",
    "HHh....",
    ".HHh...",
    ".HHh...",
    "..Hh...",
    "..Hh...",
    "...h...",
]
SIDE_TAIL = [
    "....HH..",
    "..HHHH..",
    ".HHHHh..",
    "HHHHh...",
    "HHHh....",
    "HHHh....",
    ".HHh....",
    ".HHh....",
    "..HHh...",
    "..HHh...",
    "...Hh...",
    "...Hh...",
    "....h...",
]
SCRUNCHIE = [
    "RR",
    "RR",
]
BOW_TOP = [
    "..GGG....GGG..",
    ".GgGGGkkGGGgG.",
    ".GggGGkkGGggG.",
    "..GGG.kk.GGG..",
]
BOW_SIDE = [
    "RR...RR",
    "RRRrRRR",
    "RRRrRRR",
    "RR...RR",
]
CAP = [
    "....CCCCCC....",
    "..CCCCCCCCCC..",
    ".CCcCCCCCCCCC.",
    ".CCCCCRRCCCCC.",
    "CCCCCRRRRCCCCC",
]
CAP_BRIM = [
    "cccccccccccccccc",
]


def girl_body(cv, p, frame):
    """Dress, arms and legs. Frame 0 points up with the right arm and kicks the
    right leg out; frame 1 is the mirror pose, so the pair reads as a dance step."""
    cv.part(GIRL_DRESS, 10, 14, p)
    m = (lambda x: x) if frame == 0 else (lambda x: 31 - x)
    skin, shade = SKIN['S'], SKIN['s']
    # Standing leg and shoe.
    cv.limb([(m(14), 26), (m(14), 29)], 1.0, skin, shade)
    for x in (12, 13, 14, 15):
        cv.put(m(x), 30, p['B'])
    cv.put(m(13), 29, p['B'])
    # Kicked leg.
    cv.limb([(m(17), 26), (m(19), 28)], 1.0, skin, shade)
    for x, y in ((19, 29), (20, 29), (21, 29), (20, 28), (21, 28)):
        cv.put(m(x), y, p['B'])
    # Raised arm, finger to the ceiling.
    cv.limb([(m(20), 15), (m(23), 11), (m(25), 6)], 0.9, skin, shade)
    cv.limb([(m(25), 6), (m(25), 3)], 0.6, skin)
    # Hand on hip.
    cv.limb([(m(11), 15), (m(8), 18), (m(10), 20)], 0.9, skin, shade)
    cv.put(m(10), 20, skin)
    cv.put(m(11), 20, shade)


def girl(hair, dress, accent, style, frame):
    p = pal(SKIN, FACE, {'H': hair[0], 'h': hair[1], 'j': hair[2],
                         'D': dress[0], 'd': dress[1], 'L': dress[2],
                         'R': accent[0], 'r': accent[1], 'B': (60, 36, 40),
                         'G': accent[0], 'g': accent[1], 'C': (250, 250, 250), 'c': (200, 200, 220)})
    cv = Canvas(32, 32)
    sway = 0 if frame == 0 else 1  # tails swing a pixel with the step
    if style == 'low':
        cv.part(LOW_TAIL, 5 - sway, 9, p)
        cv.part(LOW_TAIL, 23 + (1 - sway) - 1, 9, p, flip=True)
    elif style == 'high':
        cv.part(HIGH_TAIL, 3 - sway, 1, p)
        cv.part(HIGH_TAIL, 22 + sway, 1, p, flip=True)
    elif style == 'side_left':
        cv.part(SIDE_TAIL, 2 - sway, 2, p)
    elif style == 'side_right':
        cv.part(SIDE_TAIL, 22 + sway, 2, p, flip=True)
    girl_body(cv, p, frame)
    cv.part(GIRL_HEAD, 9, 1, p)
    if style == 'bow':
        cv.part(BOW_TOP, 9, 0, p)
    elif style == 'cap':
        cv.part(CAP, 9, 0, p)
        cv.part(CAP_BRIM, 8, 5, p)
    elif style == 'side_left':
        cv.part(SCRUNCHIE, 8, 2, p)
    elif style == 'side_right':
        cv.part(BOW_SIDE, 19, 0, p)
    cv.outline()
    return cv


GIRLS = [
    # hair (main, shade, light), dress (main, shade, light), accent, hair style
    dict(hair=((150, 72, 40), (100, 44, 28), (200, 110, 70)),
         dress=((228, 32, 48), (150, 16, 36), (255, 110, 110)),
         accent=((255, 60, 90), (180, 20, 50)), style='low'),
    dict(hair=((255, 214, 90), (200, 150, 40), (255, 245, 180)),
         dress=((40, 190, 70), (20, 120, 50), (140, 240, 140)),
         accent=((30, 210, 90), (10, 120, 50)), style='bow'),
    dict(hair=((40, 50, 110), (24, 28, 70), (90, 110, 190)),
         dress=((40, 100, 240), (24, 56, 160), (120, 170, 255)),
         accent=((120, 200, 255), (60, 120, 220)), style='high'),
    dict(hair=((40, 36, 40), (24, 22, 26), (100, 96, 110)),
         dress=((246, 246, 250), (184, 188, 214), (255, 255, 255)),
         accent=((255, 90, 170), (200, 40, 120)), style='cap'),
    dict(hair=((226, 118, 44), (168, 76, 30), (255, 178, 110)),
         dress=((255, 220, 40), (210, 150, 20), (255, 250, 160)),
         accent=((60, 200, 240), (30, 130, 200)), style='side_left'),
    dict(hair=((120, 60, 170), (80, 36, 120), (180, 120, 230)),
         dress=((230, 40, 200), (150, 20, 130), (255, 130, 240)),
         accent=((255, 150, 200), (230, 90, 160)), style='side_right'),
]


# --- the hero --------------------------------------------------------------

HERO_FACE = [
    "SSSSSSSSSSSS",
    "SKKSSSSSSKKS",
    "SSESSSSSSESS",
    "SSESSSSSSESS",
    "SSSSSssSSSSS",
    "sSSmwwwwmSSs",
    ".sSSmmmmSSs.",
    "..ssSSSSss..",
]
HERO_EYES_SHUT = [  # same face, eyes squeezed: only pixels inside the face change
    "SKSSSSSSSSKS",
    "SSKKSSSSKKSS",
    "SSSSSSSSSSSS",
]


def curly_hair(cv, cx, top, p):
    """A mop of brown curls: a round mass with bumpy edge and curl highlights."""
    H, h, j = p['H'], p['h'], p['j']
    cy = top + 5.5
    cv.ellipse(cx, cy, 7.4, 5.2, H)
    # bumpy rim of curls, each lit from the upper left
    bumps = [(math.pi * (0.92 + 1.16 * k / 12), 2.3) for k in range(13)]
    for a, r in bumps:
        bx, by = cx + 7.9 * math.cos(a), cy + 5.9 * math.sin(a)
        cv.ellipse(bx, by, r, r, H, h, j)
    for side in (-1, 1):  # curls tumbling over the ears
        cv.ellipse(cx + side * 7.6, cy + 3.6, 2.0, 2.2, H, h, j)
    # inner curls: small lit arcs over dark gaps
    for (dx, dy) in ((-4, -3), (0, -4), (4, -3), (-6, 0), (-2, -1), (2, -1), (6, 0)):
        x, y = int(cx + dx), int(cy + dy)
        cv.put(x, y, j)
        cv.put(x + 1, y, j)
        cv.put(x - 1, y + 1, h)
        cv.put(x + 2, y + 1, h)


HERO_TORSO = [
    "...WwSSSSwW...",
    ".WWWWwSSwWWWW.",
    ".WWWWwSSwWWWg.",
    "..WWWwSSwWWg..",
    "..WWWwsSwWWg..",
    "..WWWWwwWWWg..",
    "..kkkkYYkkkk..",
    "..RRRRRRRRRr..",
]

HERO_PAL = pal(SKIN, FACE, {
    'H': (120, 66, 34), 'h': (82, 44, 26), 'j': (176, 108, 60),
    'W': (252, 252, 255), 'w': (200, 200, 226), 'g': (210, 210, 232),
    'R': (222, 30, 40), 'r': (150, 16, 30), 'Y': (255, 210, 60), 'k': (70, 40, 30),
    'm': (150, 40, 50),
    'B': (110, 60, 30), 'b': (70, 36, 20)})


def hero(pose, eyes_shut=False):
    """pose: 'lean' (idle), 'raise' (both arms high) or 'crouch' (arms out)."""
    p = HERO_PAL
    cv = Canvas(32, 32)
    W, w, R, r = p['W'], p['w'], p['R'], p['r']
    S, s = SKIN['S'], SKIN['s']
    if pose == 'lean':
        hx, hy, tx, ty = 7, 1, 9, 14
        legs = [[(12, 22), (11, 26), (10, 29)], [(18, 22), (20, 26), (21, 29)]]
        arms = [([(10, 15), (7, 18), (9, 21)], (10, 21)),      # hand on hip
                ([(21, 15), (25, 16), (24, 11)], (24, 10))]    # snapping fingers by the shoulder
    elif pose == 'raise':
        hx, hy, tx, ty = 8, 3, 9, 16
        legs = [[(12, 24), (9, 27), (7, 29)], [(19, 24), (22, 27), (24, 29)]]
        arms = [([(10, 17), (6, 10), (4, 4)], (4, 2)),
                ([(21, 17), (25, 10), (27, 4)], (27, 2))]
    else:  # crouch
        hx, hy, tx, ty = 8, 6, 9, 19
        legs = [[(12, 26), (7, 25), (6, 29)], [(19, 26), (24, 25), (25, 29)]]
        arms = [([(10, 20), (5, 19), (2, 17)], (1, 16)),
                ([(21, 20), (26, 19), (29, 17)], (30, 16))]
    for leg in legs:
        cv.limb(leg, 1.5, R, r)
        fx, fy = leg[-1]
        # bell-bottom flare and a shoe
        for dx in (-2, -1, 0, 1, 2):
            cv.put(fx + dx, fy, R if dx < 2 else r)
        for dx in (-2, -1, 0, 1, 2):
            cv.put(fx + dx, fy + 1, p['B'] if dx < 1 else p['b'])
    cv.part(HERO_TORSO, tx, ty, p)
    for pts, hand in arms:
        cv.limb(pts, 1.3, W, w)
        cv.ellipse(hand[0], hand[1], 1.3, 1.3, S, s)
    lean = -1 if pose == 'lean' else 0  # idle: head tipped over the hand on the hip
    curly_hair(cv, 15.5 + lean, hy, p)
    cv.part(HERO_FACE, 10 + lean, hy + 5, p)
    if eyes_shut:
        cv.part(HERO_EYES_SHUT, 10 + lean, hy + 6, p)
    cv.outline()
    return cv


# --- dancing flower ---------------------------------------------------------

def flower(frame):
    cv = Canvas(32, 32)
    pot, pot_d, pot_l = (160, 92, 48), (110, 60, 32), (206, 138, 80)
    green, green_d = (60, 180, 60), (30, 120, 40)
    lift = 1 if frame == 1 else 0
    # pot
    cv.poly([(10, 23), (22, 23), (20.5, 31), (11.5, 31)], pot)
    for x in range(9, 23):
        cv.put(x, 22, pot_l)
        cv.put(x, 23, pot)
    for y in range(24, 31):
        cv.put(19 if y < 28 else 19, y, pot_d)
    cv.put(19, 30, pot_d)
    # stem and leaves (raised like arms while singing)
    cv.limb([(15.5, 21), (15.5, 13)], 0.8, green, green_d)
    if frame == 0:
        cv.ellipse(11.5, 19, 3.2, 1.6, green, green_d)
        cv.ellipse(20.5, 18, 3.2, 1.6, green, green_d)
    else:
        cv.limb([(15, 19), (10, 15)], 1.3, green, green_d)
        cv.limb([(16, 18), (22, 14)], 1.3, green, green_d)
    # petals around the face
    cy = 9 - lift
    petal, petal_d = (236, 40, 64), (170, 20, 50)
    for k in range(10):
        ang = k * 2 * math.pi / 10 + (0.15 if frame else 0)
        cv.ellipse(15.5 + 7.2 * math.cos(ang), cy + 6.6 * math.sin(ang), 3.0, 3.0, petal, petal_d)
    cv.ellipse(15.5, cy, 5.6, 5.3, (255, 222, 90), (236, 180, 50))
    face = {'E': FACE['E'], 'P': SKIN['P'], 'M': FACE['M'], 'm': FACE['m'], 'T': FACE['T'], 'w': FACE['w']}
    if frame == 0:
        rows = [
            "..w....w..",
            ".EE...EE..",
            ".EE...EE..",
            "P........P",
            "..M....M..",
            "...MMMM...",
        ]
    else:
        rows = [
            "..........",
            ".EEE..EEE.",  # eyes closed in joy
            "..........",
            "P..mmmm..P",
            "...mTTm...",
            "...mmmm...",
        ]
    cv.part(rows, 11, cy - 3, face)
    cv.outline()
    return cv


# --- man in the black suit --------------------------------------------------

SUIT_HEAD = [
    "...jjHHHHHH...",
    "..jHHHHHHHHHH.",
    ".HHHHHHHHhhHH.",
    ".HHHHhhhhSSHH.",
    ".HhSSSSSSSShH.",
    ".hSKKSSSSKKSh.",
    ".sSSESSSSESSs.",
    ".sSSESSSSESSs.",
    "..SSSSSsSSSS..",
    "..sSSMMMMSSs..",
    "...sSSSSSSs...",
    "....ssssss....",
]
SUIT_TORSO = [
    "....NbbbbN....",
    ".NNNNbbqbNNNN.",
    "NNNNNnbqbnNNNN",
    "NNNNNnbqbnNNNN",
    "NNNNNNnqnNNNNN",
    ".NNNNNNnNNNNN.",
    ".NNNNNNvNNNNN.",
    ".NNNNNNvNNNNN.",
    ".NNNNNNNNNNNN.",
]
SUIT_PAL = pal(SKIN, FACE, {
    'H': (250, 220, 110), 'h': (200, 160, 60), 'j': (255, 246, 190),
    'N': (52, 52, 70), 'n': (96, 96, 124), 'v': (90, 90, 116),
    'b': (90, 150, 255), 'q': (30, 60, 150), 'X': (40, 40, 54), 'x': (80, 80, 100),
    'Z': (36, 30, 36)})


def suit_man(frame):
    p = SUIT_PAL
    cv = Canvas(32, 32)
    lean = -1 if frame == 0 else 1  # body and head sway a pixel, then two, over planted feet
    N, n = p['N'], p['n']
    # legs stay planted; the body sways over them
    cv.limb([(13, 23), (13 + 0 * lean, 29)], 1.3, p['X'], p['x'])
    cv.limb([(18, 23), (18, 29)], 1.3, p['X'], p['x'])
    for x in range(10, 15):
        cv.put(x, 30, p['Z'])
    for x in range(17, 22):
        cv.put(x, 30, p['Z'])
    cv.put(11, 29, p['Z'])
    cv.put(20, 29, p['Z'])
    tx = 9 + lean
    # arms swing out with the sway, fingers snapping at hip height
    cv.limb([(tx + 1, 15), (tx - 2, 19), (tx - 2 + 2 * (lean < 0), 23)], 1.2, N, n)
    cv.limb([(tx + 12, 15), (tx + 15, 19), (tx + 14 + 2 * (lean > 0) - 2, 23)], 1.2, N, n)
    cv.ellipse(tx - 2 + 2 * (lean < 0), 24, 1.1, 1.1, SKIN['S'], SKIN['s'])
    cv.ellipse(tx + 14 + 2 * (lean > 0) - 2, 24, 1.1, 1.1, SKIN['S'], SKIN['s'])
    cv.part(SUIT_TORSO, tx, 14, p)
    cv.part(SUIT_HEAD, 9 + 2 * lean, 2, p)
    cv.outline()
    return cv


# --- potted palm -------------------------------------------------------------

def potted_plant(frame):
    cv = Canvas(32, 32)
    pot, pot_d, pot_l = (50, 110, 220), (28, 64, 150), (120, 170, 255)
    leaf, leaf_d = (70, 190, 80), (30, 120, 50)
    trunk, trunk_d = (150, 100, 50), (100, 64, 30)
    cv.limb([(15.5, 22), (15.5, 15)], 1.0, trunk, trunk_d)
    shift = 0.18 if frame == 1 else -0.18
    for k, base in enumerate((-2.7, -2.2, -1.6, -1.1, -0.45, 0.45, 1.1, 1.6, 2.2, 2.7)):
        ang = base + shift - math.pi / 2
        length = 11.5 if abs(base) < 2.5 else 10
        pts = []
        for i in range(7):
            t = i / 6
            droop = 4.5 * t * t * (abs(math.sin(base)) + 0.2)
            pts.append((15.5 + math.cos(ang) * length * t,
                        14 + math.sin(ang) * length * t + droop))
        cv.limb(pts, 1.1 if k % 2 == 0 else 0.9, leaf if k % 2 == 0 else leaf_d, leaf_d)
        # leaflets along the frond
        for i in (2, 3, 4, 5):
            x, y = pts[i]
            cv.put(round(x), round(y) - 1, leaf)
            cv.put(round(x), round(y) + 1, leaf_d)
    cv.poly([(9.5, 21), (22.5, 21), (20.5, 31), (11.5, 31)], pot)
    for x in range(9, 23):
        cv.put(x, 21, pot_l)
    for y in range(22, 31):
        cv.put(12, y, pot_l)
        cv.put(19, y, pot_d)
    for x in range(11, 21):
        cv.put(x, 26, pot_d)
    cv.outline()
    return cv


def charadata_cells():
    cells = [hero('lean'), hero('lean').flipped()]
    # the idle lean flips as a whole, then re-outline is unnecessary: outline flips with it
    for g in GIRLS:
        cells.append(girl(g['hair'], g['dress'], g['accent'], g['style'], 0))
        cells.append(girl(g['hair'], g['dress'], g['accent'], g['style'], 1))
    cells += [flower(0), flower(1), suit_man(0), suit_man(1), potted_plant(0), potted_plant(1)]
    return cells


def dazuz_cells():
    cells = [hero('raise'), hero('crouch'), hero('raise', True), hero('crouch', True)]
    return cells


# --- flashes -------------------------------------------------------------------

def star(cx, cy, radius, turn, core_frac, rim, core=(255, 255, 255), sharp=0.5, ray_width=None):
    cv = Canvas(32, 32)
    c, s = math.cos(turn), math.sin(turn)
    for y in range(32):
        for x in range(32):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            u, v = (dx * c + dy * s) / radius, (-dx * s + dy * c) / radius
            au, av = abs(u), abs(v)
            if ray_width is not None:
                inside = (au <= 1 and av * radius <= ray_width * (1 - au) + 0.01) or \
                         (av <= 1 and au * radius <= ray_width * (1 - av) + 0.01)
                d = max(au, av) if inside else 2
            else:
                # astroid-like four-point star
                d = au ** sharp + av ** sharp
                inside = d <= 1.0
            if inside:
                core_d = (au ** sharp + av ** sharp) if ray_width is None else math.hypot(au, av)
                cv.put(x, y, core if core_d <= core_frac else rim)
    return cv


def flash_cells():
    yellow = (255, 220, 40)
    big = star(16, 16, 15.8, 0.0, 0.72, yellow, sharp=0.62)
    turned = star(16, 16, 15.8, math.pi / 4, 0.0, yellow, core=yellow, sharp=0.42)
    # a small bright centre for the turned star so it still sparkles
    for y in range(14, 18):
        for x in range(14, 18):
            if turned.opaque(x, y) and abs(x - 15.5) + abs(y - 15.5) < 2.2:
                turned.put(x, y, (255, 250, 190))
    small = star(16, 16, 15.5, 0.0, 0.0, yellow, ray_width=1.4)
    core = star(16, 16, 6.0, 0.0, 0.6, (255, 240, 120), sharp=0.6)
    small.blit(core, 0, 0)
    return [big, turned, small]
