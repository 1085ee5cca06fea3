"""Contact sheet for looking over the art: strips at x4 on grey, every sprite on
every floor tile at x2, and all the pictures at 1:1."""
import os

import numpy as np
from PIL import Image, ImageDraw

GREY = (128, 128, 128)


def _load(path):
    return np.array(Image.open(path).convert('RGB'))


def _masked(colour, mask, cell, k, mask_cell=None):
    c = colour[:, k * cell:(k + 1) * cell]
    mk = k if mask_cell is None else mask_cell
    m = mask[:, mk * cell:(mk + 1) * cell]
    return c, m[:, :, 0] == 0


def contact_sheet(assets):
    emb = os.path.join(assets, 'embedded')
    rows = []
    strips = [('charadata.png', 'charadata_mask.png', 20, 20), ('dazuz.png', 'dazuz_mask.png', 4, 2),
              ('flash.png', 'flash_mask.png', 3, 3)]
    sprites = []
    for cname, mname, n, nm in strips:
        colour, mask = _load(os.path.join(emb, cname)), _load(os.path.join(emb, mname))
        line = np.full((32, 32 * n, 3), GREY, np.uint8)
        for k in range(n):
            c, op = _masked(colour, mask, 32, k, k % nm)
            line[:, k * 32:(k + 1) * 32][op] = c[op]
            sprites.append((c, op))
        rows.append(np.kron(line, np.ones((4, 4, 1), np.uint8)))
    tiles = _load(os.path.join(emb, 'areadata.png'))
    for t in range(6):
        tile = tiles[:, t * 32:(t + 1) * 32]
        line = np.tile(tile, (1, len(sprites), 1))
        for k, (c, op) in enumerate(sprites):
            line[:, k * 32:(k + 1) * 32][op] = c[op]
        rows.append(np.kron(line, np.ones((2, 2, 1), np.uint8)))
    pics = [os.path.join(emb, n) for n in ('nextwin_h.png', 'nextwin_right.png', 'nextwin_left.png',
                                            'icon.png', 'quilm_small.png', 'qmlogo.png', 'endinglast.png')]
    pics += [os.path.join(assets, n) for n in ('dazuz.jpg', 'go_g.jpg', 'go_o.jpg', 'gameover.jpg',
                                               'bonuswin.jpg', 'staff.jpg', 'manual.jpg')]
    screens = [os.path.join(assets, n) for n in ('title.jpg', 'ichatch.jpg', 'clear.jpg', 'ending.jpg',
                                                 'ranking.jpg', 'gameback.jpg')]
    width = max(r.shape[1] for r in rows)
    width = max(width, 3 * 520)
    blocks = [np.pad(r, ((4, 4), (0, width - r.shape[1]), (0, 0)), constant_values=128) for r in rows]
    sheet = Image.fromarray(np.concatenate(blocks, 0))
    # small pictures in a row, then screens three to a row
    def row_of(paths, hmax):
        ims = [Image.open(p).convert('RGB') for p in paths]
        hh = max(i.height for i in ims)
        out = Image.new('RGB', (width, hh + 8), GREY)
        x = 4
        for i in ims:
            if x + i.width > width:
                break
            out.paste(i, (x, 4))
            x += i.width + 8
        return out
    parts = [sheet, row_of(pics[:7], 160), row_of(pics[7:], 170), row_of(screens[:3], 420),
             row_of(screens[3:], 420)]
    total = sum(p.height for p in parts)
    out = Image.new('RGB', (width, total), GREY)
    y = 0
    for p in parts:
        out.paste(p, (0, y))
        y += p.height
    return out
