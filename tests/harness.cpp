/*
 * Drives the real game form on a virtual platform and checks its results as pixels, log entries
 * and visible screens. Construction prepares the program folder, then the platform reads from it
 * and the form runs on that platform, so nothing else need be set up before a load or boot. Input
 * goes in at once or is queued on the platform's clock, and waiting means running that clock until
 * a condition holds. The floor helpers write the form's own arrays and picture together, while the
 * expected images are composed separately from the loaded strips, so a drawing mistake in the form
 * shows up as a difference.
 */
#include "tests/harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "toolkit/keys.h"

namespace fs = std::filesystem;

namespace {

// The program folder as the options ask for it, filled before the platform and the game are built on it.
TempFolder program_files(const HarnessOptions& options) {
  TempFolder folder("test", options.folder_name);
  if (options.copy_assets) copy_assets(folder.path);
  // Deleting comes after copying, or the copy would bring the files back. Removing a name that
  // does not exist is no error, so a misspelt name goes unnoticed here.
  for (const auto& bare_name : options.remove_files) fs::remove(folder.file(bare_name));
  return folder;
}

}  // namespace

// Members are built in their declared order, folder, sys, f, and destroyed in reverse, so the form
// never outlives the platform it refers to.
Harness::Harness(const HarnessOptions& options)
    : folder(program_files(options)), sys(folder.path, options.seed), f(sys) {}

Harness::~Harness() = default;

void Harness::load() { f.Form_Load(); }

void Harness::boot_to_title() {
  load();
  EXPECT_TRUE(run_until([this] { return f.scene == kv::scene_title && f.keyflag == 1; }, 60000))
      << "the title did not open";
}

void Harness::start_stage(int stage_index, int level) {
  boot_to_title();
  // The level has to be chosen on the title, before the key below starts the game and makes the
  // level items unavailable.
  if (f.gamelevel != level) {
    EXPECT_TRUE(click(f.mnb_gamelevel[level]));
  }
  f.stage = stage_index;
  // Z starts at stage 0, while C keeps the index just set. Stages 0, 3, 6 pass through an intro
  // that needs its own Z; stage 4, for example, goes from C straight into play.
  key(stage_index == 0 ? tk::vk::kZ : tk::vk::kC);
  if (stage_index % 3 == 0) {
    EXPECT_TRUE(run_until([this] { return f.scene == kv::scene_stagedemo && f.keyflag == 1; }))
        << "the stage intro did not show its prompt";
    key(tk::vk::kZ);
  }
  EXPECT_TRUE(run_until([this] { return f.scene == kv::scene_play && f.keyflag == 1; }))
      << "the stage did not open for play";
}

void Harness::key(int vk, int shift) { f.win.press_key({vk, shift}); }

void Harness::key_at(long long t_ms, int vk, int shift) {
  sys.at(t_ms, [this, vk, shift] { key(vk, shift); });
}

bool Harness::click(tk::MenuItem& item) { return item.click(); }

void Harness::click_at(long long t_ms, tk::MenuItem& item) {
  // The item is held by reference and must still exist when the event runs; whether the click was
  // accepted is not reported.
  sys.at(t_ms, [&item] { item.click(); });
}

void Harness::at(long long t_ms, std::function<void()> fn) { sys.at(t_ms, std::move(fn)); }

bool Harness::run_until(const std::function<bool()>& pred, long long bound_ms) {
  return sys.run_until(pred, bound_ms);
}

void Harness::give_length(const std::string& bare_name, long long ms) {
  // An existing file keeps its contents. The temporary stream closes at the end of this statement,
  // so the file is complete before its length is set.
  if (!fs::exists(path(bare_name))) std::ofstream(path(bare_name)) << "stand-in";
  set_length(bare_name, ms);
}

int Harness::count(const std::string& bare_name, const std::string& command) const {
  int n = 0;
  // Each match adds 1, whether or not the command succeeded.
  for (const auto& e : sys.media_log()) n += e.file == bare_name && e.command == command;
  return n;
}

std::vector<long long> Harness::play_times(const std::string& bare_name) const {
  std::vector<long long> times;
  for (const auto& e : sys.media_log()) {
    if (e.file == bare_name && e.command == "play") times.push_back(e.time_ms);
  }
  return times;
}

void Harness::clear_floor() {
  for (int x = 0; x < 9; ++x) {
    for (int y = 0; y < 9; ++y) {
      f.area[x][y] = kv::chara_empty;
      f.kieru[x][y] = 0;
      f.erase_cell(x, y);
    }
  }
}

void Harness::put(int column, int row, int code) {
  f.area[column][row] = code;
  // The tile is repainted first because a sprite is combined with the pixels below it, and an
  // earlier one would show through.
  f.erase_cell(column, row);
  f.draw_chara(column, row, code, 0);
}

// Short or missing rows leave their cells empty. The hero's cell stays empty in area too, and
// without an 'H' his old position remains.
void Harness::lay_floor(const std::vector<std::string>& rows) {
  clear_floor();
  for (int y = 0; y < 9 && y < static_cast<int>(rows.size()); ++y) {
    for (int x = 0; x < 9 && x < static_cast<int>(rows[y].size()); ++x) {
      const char c = rows[y][x];
      if (c >= '1' && c <= '9') {
        put(x, y, c - '0');
      } else if (c == 'H') {
        f.chara_x = x;
        f.chara_y = y;
        f.anime_frame = 0;
        f.draw_chara(x, y, 0, 0);
      }
    }
  }
}

QImage Harness::cell(int column, int row) const {
  return f.pic_dancearea.image().copy(column * 32, row * 32, 32, 32);
}

namespace {

// The drawing rule on pixels: the tile, ANDed with the mask, ORed with the colour cell.
QImage compose(QImage under, const QImage& mask, const QImage& colour) {
  under = under.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const QRgb m = mask.pixel(x, y) & 0xFFFFFF;
      const QRgb c = colour.pixel(x, y) & 0xFFFFFF;
      // A white mask pixel with black colour keeps the tile; a black mask pixel clears it, leaving
      // just the colour.
      under.setPixel(x, y, 0xFF000000 | (((under.pixel(x, y) & 0xFFFFFF) & m) | c));
    }
  }
  return under;
}

QImage strip_cell(const tk::Surface& strip, int index) { return strip.image().copy(index * 32, 0, 32, 32); }

}  // namespace

QImage Harness::expected_tile() const {
  return strip_cell(f.pic_areadata, f.stage).convertToFormat(QImage::Format_RGB32);
}

QImage Harness::expected_chara(int code, int frame) const {
  // The hero's frames sit at cells 0 and 1, then each code has two: code 3, frame 1 is cell 7.
  const int index = code == 0 ? frame : 2 * code + frame;
  return compose(expected_tile(), strip_cell(f.pic_charadata[1], index),
                 strip_cell(f.pic_charadata[0], index));
}

QImage Harness::expected_dazuz(int colour_cell) const {
  // The mask strip has two cells shared by all colours, so colour cell 5 uses mask 1.
  return compose(expected_tile(), strip_cell(f.pic_dazuz[1], colour_cell % 2),
                 strip_cell(f.pic_dazuz[0], colour_cell));
}

QImage Harness::expected_star(int frame) const {
  return compose(expected_tile(), strip_cell(f.pic_flash[1], frame), strip_cell(f.pic_flash[0], frame));
}

namespace {
std::vector<const tk::PictureBox*> screens_of(const Form1& f) {
  return {&f.pic_gamewin, &f.pic_ranking, &f.pic_qmcredit, &f.pic_ending,
          &f.pic_title,   &f.pic_demowin, &f.pic_clear};
}
}  // namespace

const tk::PictureBox* Harness::visible_screen() const {
  const tk::PictureBox* shown = nullptr;
  for (const auto* s : screens_of(f)) {
    if (s->visible()) {
      // A second visible screen makes the answer ambiguous; visible_screen_count tells this from
      // none.
      if (shown != nullptr) return nullptr;
      shown = s;
    }
  }
  return shown;
}

int Harness::visible_screen_count() const {
  int n = 0;
  for (const auto* s : screens_of(f)) n += s->visible();
  return n;
}
