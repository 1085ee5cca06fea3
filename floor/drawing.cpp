// The one drawing rule of the floor: a cell is erased with this stage's tile by a plain copy, and a
// sprite goes on with its mask ANDed and its colour cell ORed, so the tile shows where the mask is white.
#include "shell/form1.h"

namespace {
constexpr int kCell = kv::cell;
}

void Form1::erase_cell(int x, int y) {
  tk::bit_blt(pic_dancearea, kCell * x, kCell * y, kCell, kCell, pic_areadata, kCell * stage, 0,
              tk::Rop::SrcCopy);
}

void Form1::draw_sprite(tk::Surface& dst, int x, int y, const tk::PictureStore (&sprite)[2], int colour_sx,
                        int mask_sx) {
  tk::bit_blt(dst, x, y, kCell, kCell, sprite[1], mask_sx, 0, tk::Rop::SrcAnd);
  tk::bit_blt(dst, x, y, kCell, kCell, sprite[0], colour_sx, 0, tk::Rop::SrcPaint);
}

void Form1::draw_chara(int x, int y, int code, int frame) {
  // Code 0 lands on cells 0 and 1 of the strip, which hold the hero's idle frames.
  const int sx = 2 * kCell * code + kCell * frame;
  draw_sprite(pic_dancearea, kCell * x, kCell * y, pic_charadata, sx, sx);
}

void Form1::draw_dazuz(int x, int y, int colour_cell) {
  // The mask strip holds two cells: each serves an open-eyed pose and its eyes-shut twin.
  draw_sprite(pic_dancearea, kCell * x, kCell * y, pic_dazuz, kCell * colour_cell, kCell * (colour_cell % 2));
}

void Form1::draw_star(int x, int y, int frame) {
  draw_sprite(pic_dancearea, kCell * x, kCell * y, pic_flash, kCell * frame, kCell * frame);
}

void Form1::prog_areaset() {
  for (int row = 0; row <= 8; ++row) {
    for (int column = 0; column <= 8; ++column) {
      area[column][row] = kv::chara_empty;
      kieru[column][row] = 0;
      erase_cell(column, row);
    }
  }
  for (int side = 0; side <= 3; ++side) prog_nextchara(side);
}
