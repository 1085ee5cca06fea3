/*
 * Boots the game on the virtual clock as far as the play screen, then gives a benchmark a floor of
 * its choosing. The two text floors feed lay_floor, which writes the cells and draws them.
 * mark_all_girls reads the cells lay_floor wrote, so it has to come after it.
 */
#include "bench/game_fixture.h"

#include <stdexcept>

#include "toolkit/keys.h"

namespace bench {

PlayingGame::PlayingGame() : sys(folder.path, 1), f(sys) {
  // A wait that runs out throws, so no benchmark measures a game that stopped short of the play
  // screen.
  auto run_until = [this](auto pred, const char* what) {
    if (!sys.run_until(pred, 120000)) throw std::runtime_error(std::string("the game did not reach ") + what);
  };
  f.Form_Load();
  run_until([this] { return f.scene == kv::scene_title && f.keyflag == 1; }, "the title");
  f.win.press_key({tk::vk::kZ, 0});
  run_until([this] { return f.scene == kv::scene_stagedemo && f.keyflag == 1; }, "the stage intro");
  f.win.press_key({tk::vk::kZ, 0});
  run_until([this] { return f.scene == kv::scene_play && f.keyflag == 1; }, "the play screen");
  // The benchmarks call the handlers themselves; the timers' own ticks would never run anyway.
  f.prog_animestop();
}

void PlayingGame::lay_floor(const std::vector<std::string>& rows) {
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      // The text is indexed row first, the game's arrays column first.
      const char c = rows[y][x];
      f.kieru[x][y] = 0;
      // '3' is stored as 3; '.' and 'H' both leave the cell empty, as the hero's place is kept in
      // chara_x and chara_y.
      f.area[x][y] = c >= '1' && c <= '9' ? c - '0' : kv::chara_empty;
      f.erase_cell(x, y);
      if (f.area[x][y] > 0) f.draw_chara(x, y, f.area[x][y], 0);
      if (c == 'H') {
        f.chara_x = x;
        f.chara_y = y;
        f.draw_chara(x, y, 0, 0);
      }
    }
  }
}

void PlayingGame::mark_all_girls() {
  // Codes 7 to 9 and empty cells get 0, so marks left from before are overwritten too.
  for (int x = 0; x < 9; ++x)
    for (int y = 0; y < 9; ++y) f.kieru[x][y] = f.area[x][y] >= 1 && f.area[x][y] <= 6 ? 1 : 0;
}

void PlayingGame::clear_marks() {
  for (auto& column : f.kieru)
    for (int& k : column) k = 0;
}

std::vector<std::string> full_floor_without_lines() {
  // Colour (x + 2y) mod 6: neighbours along a row, column or diagonal always differ.
  std::vector<std::string> rows(9, std::string(9, '.'));
  // A step right adds 1, down 2, down-right 3 and down-left 1, none a multiple of 6. Cell (4, 3)
  // gives 10 mod 6 = 4, hence '5'.
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) rows[y][x] = static_cast<char>('1' + (x + 2 * y) % 6);
  rows[4][4] = 'H';
  return rows;
}

std::vector<std::string> full_floor_of_lines() {
  std::vector<std::string> rows(9, std::string(9, '3'));
  rows[4][4] = 'H';
  return rows;
}

}  // namespace bench
