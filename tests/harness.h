// The game on the virtual clock, for tests: Form1 built on a VirtualPlatform in a temporary program
// folder that holds a copy of the shipped assets. Keys and clicks are injected at chosen virtual times and
// the clock is run forward; a whole game runs in milliseconds of real time, the same way every time.
#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/form1.h"
#include "tests/support/folders.h"
#include "toolkit/virtual/virtual_platform.h"

struct HarnessOptions {
  std::uint32_t seed = 1;
  bool copy_assets = true;                // copy assets/ into the program folder
  std::vector<std::string> remove_files;  // then delete these from it (bad-input tests)
  std::string folder_name;                // the program folder's own name, any bytes; "" for a fresh one
};

class Harness {
 public:
  explicit Harness(const HarnessOptions& options = {});
  ~Harness();

  TempFolder folder;
  tk::VirtualPlatform sys;
  Form1 f;

  std::string path(const std::string& bare_name) const { return folder.path + "/" + bare_name; }

  // ---- start-up ----
  void load();           // Form_Load: splash, pictures, channels, credit started
  void boot_to_title();  // load() and run until the title is open (scene title, gate open)
  // From the title into a running stage at stage index `stage_index` on `level`: level menu if needed,
  // C (or Z for stage 0), through the intro, until the GO show has opened the key gate.
  void start_stage(int stage_index, int level = kv::level_normal);

  // ---- input, through the window: menu shortcuts first, then Form_KeyDown ----
  void key(int vk, int shift = 0);
  void key_at(long long t_ms, int vk, int shift = 0);
  bool click(tk::MenuItem& item);  // a mouse click; false when the item is not available
  void click_at(long long t_ms, tk::MenuItem& item);
  void at(long long t_ms, std::function<void()> fn);

  // ---- the clock ----
  // A stop wait that begins inside an event runs to its end and may carry the clock past the time asked
  // for; to look at the game while it waits, schedule the look with at().
  long long now() const { return sys.now_ms(); }
  void run(long long ms) { sys.run_for(ms); }
  void run_to(long long t_ms) { sys.run_until(t_ms); }
  // Runs until pred holds (checked after every event); fails the test when bound_ms passes first.
  bool run_until(const std::function<bool()>& pred, long long bound_ms = 120000);

  // ---- sound ----
  // Applies from the next play of that file, also on a channel opened before.
  void set_length(const std::string& bare_name, long long ms) { sys.set_length(bare_name, ms); }
  // The same, first putting a stand-in file in the folder when it has none, so the channel opens.
  void give_length(const std::string& bare_name, long long ms);
  // How often `command` ("play", "open", "stop", ...) went to a channel holding `bare_name`.
  int count(const std::string& bare_name, const std::string& command) const;
  // Times (ms) of each "play" of bare_name.
  std::vector<long long> play_times(const std::string& bare_name) const;

  // ---- the floor ----
  // Empties area and kieru and paints every cell with the current stage's tile (hero not drawn).
  void clear_floor();
  // Puts a character on a cell: area and the picture (frame 0), as a dance would leave it.
  void put(int column, int row, int code);
  // Lays out a floor from 9 strings of 9 characters, row 0 first: '.' empty, '1'..'9' chara codes,
  // 'H' the hero (sets chara_x, chara_y and draws him in frame 0). Marks are cleared.
  void lay_floor(const std::vector<std::string>& rows);
  // The 32x32 pixels of a floor cell as shown now.
  QImage cell(int column, int row) const;
  // What a cell looks like with only its tile, or with a sprite from a strip drawn on the tile.
  QImage expected_tile() const;
  QImage expected_chara(int code, int frame) const;  // code 0: the hero's idle frame
  QImage expected_dazuz(int colour_cell) const;
  QImage expected_star(int frame) const;
  bool cell_is_tile(int column, int row) const { return cell(column, row) == expected_tile(); }
  bool cell_is_chara(int column, int row, int code, int frame) const {
    return cell(column, row) == expected_chara(code, frame);
  }

  // ---- screens ----
  // The one visible full-window screen, or nullptr when none or several are visible.
  const tk::PictureBox* visible_screen() const;
  int visible_screen_count() const;
};
