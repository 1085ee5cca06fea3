// The game for benchmarks: Form1 on the virtual clock in a temporary program folder holding a copy of
// the shipped assets, booted into a stage so that the floor, its stores and its timers are as in play.
#pragma once

#include <string>
#include <vector>

#include "shell/form1.h"
#include "tests/support/folders.h"
#include "toolkit/virtual/virtual_platform.h"

namespace bench {

// A program folder in /tmp with a copy of assets/, removed again.
struct AssetFolder : TempFolder {
  AssetFolder() : TempFolder("bench") { copy_assets(path); }
};

struct PlayingGame {
  PlayingGame();  // title, Z, intro, Z, until the GO show has opened the key gate; then both floor timers off
  AssetFolder folder;
  tk::VirtualPlatform sys;
  Form1 f;

  // 9 rows of 9 characters, row 0 first: '.' empty, '1'..'9' chara codes, 'H' the hero. Clears the marks.
  void lay_floor(const std::vector<std::string>& rows);
  void mark_all_girls();  // kieru = 1 under every girl
  void clear_marks();
};

// 80 girls and the hero in the middle, no run of two equal girls in any direction.
std::vector<std::string> full_floor_without_lines();
// 80 girls of one colour around the hero: every row, column and diagonal is a run.
std::vector<std::string> full_floor_of_lines();

}  // namespace bench
