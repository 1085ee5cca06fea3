// Shared set-up of the dance-floor tests: a stage opened straight from its set-up, as the stage intro
// or the stage clear would open it, without going through the credit and the title.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "tests/harness.h"
#include "toolkit/keys.h"

using Rows = std::vector<std::string>;

// The channels opened and the window taking keys, as start-up leaves them.
inline void prepare_for_play(Harness& h) {
  h.f.win.key_preview = true;
  h.f.prog_seset();
}

// Sets up stage index `stage` on `level` with `cocktails` left, and runs the GO show until the key gate
// opens.
inline void open_stage_on(Harness& h, int stage, int level, int cocktails) {
  h.f.scene = kv::scene_play;
  h.f.keyflag = 0;
  h.f.busyflag = 0;
  h.f.stage = stage;
  h.f.gamelevel = level;
  h.f.cocktail = cocktails;
  h.f.prog_gamestart();
  ASSERT_TRUE(h.run_until([&h] { return h.f.keyflag == 1; }, 5000)) << "the GO show did not end";
}

// Stage 1 open as in play after a short start sound, with the floor's animations stopped so that pixels
// stay as the command under test left them.
inline void open_still_stage(Harness& h, int cocktails = 4) {
  h.set_length("se_2.wav", 50);
  prepare_for_play(h);
  open_stage_on(h, 0, kv::level_normal, cocktails);
  h.f.prog_animestop();
}

// Case floors write girls that a command must mark as 'a'..'f' (girls 1..6); as laid on the floor
// they are plain girls.
inline bool marked_letter(char c) { return c >= 'a' && c <= 'f'; }
inline Rows girls_as_digits(Rows rows) {
  for (auto& row : rows)
    for (char& c : row)
      if (marked_letter(c)) c = static_cast<char>('1' + (c - 'a'));
  return rows;
}

class FloorTest : public ::testing::Test {
 protected:
  Harness h;

  void SetUp() override { prepare_for_play(h); }
  void TearDown() override { EXPECT_EQ(checks_run_, checks_due_) << "a timed check never ran"; }

  // A check run at virtual time t, also from inside a stop wait; the test fails if it never runs.
  void check_at(long long t, std::function<void()> fn) {
    ++checks_due_;
    h.at(t, [this, fn = std::move(fn)] {
      ++checks_run_;
      fn();
    });
  }

  void open_stage(int stage = 0, int level = kv::level_normal, int cocktails = 4) {
    open_stage_on(h, stage, level, cocktails);
  }

  // A floor laid out from nine rows (see Harness::lay_floor), with the hero idle in frame 0.
  void lay(const Rows& rows) { h.lay_floor(girls_as_digits(rows)); }

  // A sound's length is read when its channel opens, so the channels are opened again.
  void set_length(const std::string& bare_name, long long ms) {
    h.set_length(bare_name, ms);
    h.f.prog_seset();
  }

  // The effects switch, clicked as the player would once the credit has opened the menus.
  void effects_off() {
    h.f.mnb_menu[0].set_enabled(true);
    ASSERT_TRUE(h.click(h.f.mnb_mci[1]));
    ASSERT_FALSE(h.f.mnb_mci[1].checked());
  }

  // Keeps the floor and the hero still, so pixels stay as the command under test left them.
  void freeze_animations() { h.f.prog_animestop(); }

  // Pixels of a picture box's image, a rectangle in pixels.
  static QImage part(const tk::Surface& s, int x, int y, int w, int h) { return s.image().copy(x, y, w, h); }

  // `under` with a strip cell drawn over it by mask AND and colour OR, computed pixel by pixel.
  static QImage compose(QImage under, const tk::Surface& mask, int mask_cell, const tk::Surface& colour,
                        int colour_cell) {
    under = under.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const unsigned m = mask.pixel(32 * mask_cell + x, y);
        const unsigned c = colour.pixel(32 * colour_cell + x, y);
        const unsigned u = under.pixel(x, y) & 0xFFFFFF;
        under.setPixel(x, y, 0xFF000000 | ((u & m) | c));
      }
    }
    return under;
  }

  int count_marks() const {
    int n = 0;
    for (auto& column : h.f.kieru)
      for (int v : column) n += v;
    return n;
  }

 private:
  int checks_due_ = 0;
  int checks_run_ = 0;
};

// The commands' tests: each starts on a still stage 1 (see open_still_stage).
class StillFloorTest : public FloorTest {
 protected:
  void SetUp() override {
    FloorTest::SetUp();
    open_still_stage(h);
  }
};
