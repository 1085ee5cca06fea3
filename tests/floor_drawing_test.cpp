// The drawing rule on the floor's pixels, the stage's empty floor and the NEXT windows.
#include <set>

#include "tests/floor_fixture.h"

namespace {

class FloorDrawingTest : public FloorTest {
 protected:
  QImage tile(int stage) const {
    return part(h.f.pic_areadata, 32 * stage, 0, 32, 32).convertToFormat(QImage::Format_RGB32);
  }
  QImage shown(int x, int y) const { return h.cell(x, y).convertToFormat(QImage::Format_RGB32); }

  // The window's clean background with the girl of `code` in frame 0 at the window's girl place.
  QImage expected_window(int k, int code) const {
    QImage want = h.f.img_nextwin[k].image().convertToFormat(QImage::Format_RGB32);
    const int gx = k % 2 == 0 ? 32 : 4;
    const int gy = k % 2 == 0 ? 4 : 32;
    const QImage girl =
        compose(want.copy(gx, gy, 32, 32), h.f.pic_charadata[1], 2 * code, h.f.pic_charadata[0], 2 * code);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) want.setPixel(gx + x, gy + y, girl.pixel(x, y));
    return want;
  }
};

TEST_F(FloorDrawingTest, ErasedCellShowsItsStagesTile) {
  // Erasing paints the tile of the current stage, whatever stood on the cell.
  for (int stage = 0; stage <= 5; ++stage) {
    h.f.stage = stage;
    h.f.draw_chara(3, 5, 8, 1);
    h.f.erase_cell(3, 5);
    EXPECT_EQ(shown(3, 5), tile(stage)) << "stage index " << stage;
  }
}

TEST_F(FloorDrawingTest, SpriteShowsWhereItsMaskIsBlackAndTheTileElsewhere) {
  // Mask AND then colour OR: opaque pixels take the sprite's colour, transparent ones keep the tile.
  struct Case {
    int code, frame, strip_cell;
  };
  const Case cases[] = {{0, 0, 0},  {0, 1, 1},  {1, 0, 2},  {3, 1, 7},
                        {6, 0, 12}, {7, 1, 15}, {8, 0, 16}, {9, 1, 19}};
  h.f.stage = 2;
  for (const Case& c : cases) {
    h.f.erase_cell(6, 1);
    h.f.draw_chara(6, 1, c.code, c.frame);
    const QImage got = shown(6, 1);
    const QImage under = tile(2);
    int opaque = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const unsigned mask = h.f.pic_charadata[1].pixel(32 * c.strip_cell + x, y);
        const unsigned want =
            mask == 0 ? h.f.pic_charadata[0].pixel(32 * c.strip_cell + x, y) : under.pixel(x, y) & 0xFFFFFF;
        ASSERT_EQ(got.pixel(x, y) & 0xFFFFFF, want)
            << "code " << c.code << " frame " << c.frame << " at " << x << "," << y;
        opaque += mask == 0;
      }
    }
    EXPECT_GT(opaque, 0) << "code " << c.code << " drew nothing";
  }
}

TEST_F(FloorDrawingTest, HeroDancePosesShareTheirMasks) {
  // Colour cells 2 and 3 (eyes shut) are drawn over mask cells 0 and 1.
  h.f.stage = 4;
  for (int c = 0; c < 4; ++c) {
    h.f.erase_cell(0, 8);
    h.f.draw_dazuz(0, 8, c);
    EXPECT_EQ(shown(0, 8), compose(tile(4), h.f.pic_dazuz[1], c % 2, h.f.pic_dazuz[0], c))
        << "dance cell " << c;
  }
}

TEST_F(FloorDrawingTest, StarsComeFromTheirOwnCells) {
  // Star k uses cell k of both flash strips.
  h.f.stage = 1;
  for (int k = 0; k < 3; ++k) {
    h.f.erase_cell(8, 0);
    h.f.draw_star(8, 0, k);
    EXPECT_EQ(shown(8, 0), compose(tile(1), h.f.pic_flash[1], k, h.f.pic_flash[0], k)) << "star " << k;
  }
}

TEST_F(FloorDrawingTest, DrawingTouchesOnlyItsOwnCell) {
  // A sprite and an erase change one 32-pixel square and nothing around it.
  h.f.stage = 0;
  h.f.prog_areaset();
  const QImage before = h.f.pic_dancearea.image().copy();
  h.f.draw_chara(4, 4, 5, 1);
  h.f.erase_cell(4, 4);
  EXPECT_EQ(h.f.pic_dancearea.image(), before);
}

TEST_F(FloorDrawingTest, AreasetEmptiesBothGridsAndTilesEveryCell) {
  // A new stage starts on an empty floor of its own tile, with no mark left from the stage before.
  for (int stage : {0, 3, 5}) {
    h.f.stage = stage;
    h.f.color_max = 4;
    for (int x = 0; x < 9; ++x) {
      for (int y = 0; y < 9; ++y) {
        h.f.area[x][y] = 1 + (x + y) % 9;
        h.f.kieru[x][y] = 1;
        h.f.draw_chara(x, y, h.f.area[x][y], 0);
      }
    }
    h.f.prog_areaset();
    for (int x = 0; x < 9; ++x) {
      for (int y = 0; y < 9; ++y) {
        EXPECT_EQ(h.f.area[x][y], 0) << x << "," << y;
        EXPECT_EQ(h.f.kieru[x][y], 0) << x << "," << y;
        EXPECT_EQ(shown(x, y), tile(stage)) << "stage index " << stage << " cell " << x << "," << y;
      }
    }
  }
}

TEST_F(FloorDrawingTest, AreasetDrawsTheFourQueuesInSideOrder) {
  // The four random draws are taken top, right, bottom, left, each from 1 to the new colour count.
  h.f.stage = 0;
  h.f.color_max = 6;
  tk::Random copy = h.sys.random();
  h.f.prog_areaset();
  for (int k = 0; k < 4; ++k) EXPECT_EQ(h.f.nextchara[k], int(copy.next() * 6) + 1) << "side " << k;
}

TEST_F(FloorDrawingTest, NextWindowShowsExactlyItsGirlOnTheCleanBackground) {
  // Refilling a queue wipes the girl shown before, even one of the same colour, and draws the new one
  // upright in frame 0.
  h.f.color_max = 6;
  for (int k = 0; k < 4; ++k) {
    for (int round = 0; round < 6; ++round) {
      h.f.prog_nextchara(k);
      EXPECT_EQ(h.f.pic_nextwin[k].image().convertToFormat(QImage::Format_RGB32),
                expected_window(k, h.f.nextchara[k]))
          << "window " << k << " girl " << h.f.nextchara[k];
    }
  }
}

TEST_F(FloorDrawingTest, QueuesDrawOnlyTheStagesColours) {
  // Codes run from 1 to the colour count, every one of them occurring.
  for (int colours : {3, 6}) {
    h.f.color_max = static_cast<std::int16_t>(colours);
    std::set<int> seen;
    for (int n = 0; n < 400; ++n) {
      h.f.prog_nextchara(n % 4);
      seen.insert(h.f.nextchara[n % 4]);
    }
    EXPECT_EQ(*seen.begin(), 1);
    EXPECT_EQ(*seen.rbegin(), colours);
    EXPECT_EQ(static_cast<int>(seen.size()), colours);
  }
}

}  // namespace
