#!/usr/bin/python3
"""Makes every picture, sound and tune the game ships, into assets/.

Run from anywhere with Debian's Python (it needs python3-pil and python3-numpy):
    /usr/bin/python3 tools/make_assets.py            # everything
    /usr/bin/python3 tools/make_assets.py pictures   # or: sounds, music, text
    /usr/bin/python3 tools/make_assets.py --sheet /tmp/sheet.png   # also a contact sheet
The output is the same byte for byte on every run, so a diff shows real changes.
"""
import argparse
import os
import sys

sys.dont_write_bytecode = True  # keep tools/ free of __pycache__
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
ROOT = os.path.dirname(HERE)
ASSETS = os.path.join(ROOT, 'assets')
EMBEDDED = os.path.join(ASSETS, 'embedded')


def save_png(img, name):
    img = img.convert('RGB')
    img.save(os.path.join(EMBEDDED, name), optimize=False, compress_level=9)


def save_strip(cells, w, h, colour_name, mask_name, mask_cells=None):
    from PIL import Image
    from kv.pix import strip_pair
    colour, mask = strip_pair(cells, w, h)
    if mask_cells is not None:
        mask = mask[:, :w * mask_cells]
    Image.fromarray(colour, 'RGB').save(os.path.join(EMBEDDED, colour_name), compress_level=9)
    Image.fromarray(mask, 'RGB').save(os.path.join(EMBEDDED, mask_name), compress_level=9)


def pictures():
    from kv import sprites, tiles, icon, screens
    cells = sprites.charadata_cells()
    save_strip(cells, 32, 32, 'charadata.png', 'charadata_mask.png')
    dz = sprites.dazuz_cells()
    # the shut-eye frames reuse the open-eye masks, so their outlines must match
    for k in (0, 1):
        if ((dz[k].a[:, :, 3] > 0) != (dz[k + 2].a[:, :, 3] > 0)).any():
            raise SystemExit('dazuz cell %d and %d differ in shape' % (k, k + 2))
    save_strip(dz, 32, 32, 'dazuz.png', 'dazuz_mask.png', mask_cells=2)
    save_strip(sprites.flash_cells(), 32, 32, 'flash.png', 'flash_mask.png')
    save_png(tiles.areadata(), 'areadata.png')
    h, right, left = tiles.nextwins()
    save_png(h, 'nextwin_h.png')
    save_png(right, 'nextwin_right.png')
    save_png(left, 'nextwin_left.png')
    save_png(icon.icon(), 'icon.png')
    for name, img in screens.embedded().items():
        save_png(img, name)
    for name, img in screens.shipped().items():
        img.convert('RGB').save(os.path.join(ASSETS, name), quality=90, subsampling=0, optimize=False)


def sounds():
    from kv import sound
    for name, samples in sound.all_sounds().items():
        sound.write_wav(os.path.join(ASSETS, name), samples)


def music():
    from kv import music as tunes
    for name, data in tunes.all_tunes().items():
        with open(os.path.join(ASSETS, name), 'wb') as f:
            f.write(data)


def text():
    # Five starting scores, best first, in hundreds of points; CR LF as the game writes them.
    entries = [("DAZ.", 800, "CLEAR!"), ("ROXY", 600, "5"), ("MIKA", 400, "4"),
               ("LEO ", 250, "3"), ("JOJO", 100, "2")]
    lines = []
    for name, score, stage in entries:
        lines += [name, str(score), stage]
    with open(os.path.join(ASSETS, 'ranking.txt'), 'wb') as f:
        f.write(''.join(l + '\r\n' for l in lines).encode('ascii'))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('what', nargs='*', choices=['pictures', 'sounds', 'music', 'text', []], default=[])
    ap.add_argument('--sheet', help='also write a contact sheet PNG here, for looking at the art')
    args = ap.parse_args()
    os.makedirs(EMBEDDED, exist_ok=True)
    todo = args.what or ['pictures', 'sounds', 'music', 'text']
    for part in todo:
        {'pictures': pictures, 'sounds': sounds, 'music': music, 'text': text}[part]()
    if args.sheet:
        from kv import sheet
        sheet.contact_sheet(ASSETS).save(args.sheet)


if __name__ == '__main__':
    main()
