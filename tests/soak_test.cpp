// Soak: a seeded bot plays whole games in virtual time, with random keys, key-repeat bursts and menu
// clicks at random moments, many of which land inside stop waits. After every event the invariants of the
// game state are checked. A failure names its seed; replay one with
//   KOSTRAVE_SOAK_SEED=<seed> [KOSTRAVE_SOAK_GAMES=<n>] kostrave_tests --gtest_filter=SoakReplay.Replay
//
// Steering, so that games also reach later stages, clears, the ending and rank-ins: when a stage has
// opened for play the bot may lower IMPACT to a few girls, fill whole rows with one colour (a shout then
// removes many at once and opens the bonus window) and raise the score to some value up to the cap. Each
// of these leaves a state that play itself can reach.
#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness.h"
#include "toolkit/keys.h"
#include "windows/form2.h"
#include "windows/form3.h"

namespace {

namespace vk = tk::vk;

// The score is capped at 30000 by every removal and tally; one in-game bonus (500, doubled on HARD) may
// carry it past until the next removal.
constexpr int kScoreLimit = 30000 + 1000;
// The bot gives up (G) more and more often the longer a game lasts, so every game ends well before this.
constexpr long long kGameBoundMs = 60LL * 60 * 1000;

struct Stop : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Coverage {
  int games = 0;
  int clears = 0;
  int endings = 0;
  int rank_ins = 0;
  int game_overs = 0;
  int bonus_windows = 0;
  int cocktails = 0;
  int help_windows = 0;
  int switch_flips = 0;
  int deepest_stage = 0;
  int steps_in_waits = 0;  // bot events that ran while a sound that is waited for played

  std::string text() const {
    std::ostringstream s;
    s << games << " games, " << clears << " clears, " << endings << " endings, " << rank_ins << " rank-ins, "
      << game_overs << " game-over shows, " << bonus_windows << " bonus windows, " << cocktails
      << " cocktails, " << help_windows << " help windows, " << switch_flips << " sound switch clicks, "
      << steps_in_waits << " bot events during waited-for sounds, deepest stage index " << deepest_stage;
    return s.str();
  }
};

bool allowed_transition(int from, int to) {
  using namespace kv;
  switch (from) {
    case scene_appstart:
      return to == scene_title;
    case scene_title:
      return to == scene_ranking || to == scene_stagedemo || to == scene_play;
    case scene_stagedemo:
      return to == scene_play || to == scene_ending;
    case scene_play:
      return to == scene_clear || to == scene_ranking || to == scene_title;
    case scene_clear:
      return to == scene_play || to == scene_stagedemo;
    case scene_ending:
      return to == scene_ranking || to == scene_title;
    case scene_ranking:
      return to == scene_title;
    default:
      return false;
  }
}

class SoakBot {
 public:
  SoakBot(std::uint32_t seed, const HarnessOptions& options) : h(with_seed(options, seed)), seed_(seed) {
    rng_.seed(seed * 2654435761u + 12345u);
    h.sys.after_event = [this] { observe(); };
  }

  // Plays `games` whole games from start-up on; returns the failure, or "" when all went well.
  std::string play(int games) {
    try {
      h.load();
      h.at(0, [this] { step(); });
      for (int g = 0; g < games; ++g) {
        const int before = cov.games;
        if (!h.run_until([&] { return cov.games > before; }, kGameBoundMs)) {
          return where() + "the game did not end within " + std::to_string(kGameBoundMs / 60000) +
                 " virtual minutes (scene " + std::to_string(h.f.scene) + ")";
        }
      }
    } catch (const Stop& e) {
      return e.what();
    } catch (const tk::QuitSignal&) {
      return where() + "the game quit, but the bot never chooses Quit";
    } catch (const std::exception& e) {
      return where() + "the game ended with " + e.what();
    }
    return "";
  }

  Harness h;
  Coverage cov;

 private:
  static HarnessOptions with_seed(HarnessOptions options, std::uint32_t seed) {
    options.seed = seed;
    return options;
  }

  std::string where() const {
    return "seed " + std::to_string(seed_) + ", game " + std::to_string(cov.games + 1) + ", at " +
           std::to_string(h.now()) + " ms: ";
  }

  [[noreturn]] void fail(const std::string& what) { throw Stop(where() + what); }

  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

  // ---- the invariants, after every event ----
  void observe() {
    const Form1& f = h.f;
    if (h.visible_screen_count() != 1) {
      fail(std::to_string(h.visible_screen_count()) + " screens are visible in scene " +
           std::to_string(f.scene));
    }
    if (f.keyflag != 0 && f.keyflag != 1) fail("keyflag is " + std::to_string(f.keyflag));
    if (f.busyflag != 0 && f.busyflag != 1) fail("busyflag is " + std::to_string(f.busyflag));
    if (f.scene == kv::scene_play) {
      if (f.chara_x < 0 || f.chara_x > 8 || f.chara_y < 0 || f.chara_y > 8) {
        fail("the hero stands off the floor at " + cell_name(f.chara_x, f.chara_y));
      }
      if (f.area[f.chara_x][f.chara_y] != kv::chara_empty) {
        fail("the hero's cell " + cell_name(f.chara_x, f.chara_y) + " holds code " +
             std::to_string(f.area[f.chara_x][f.chara_y]));
      }
    }
    bool marked = false;
    for (int x = 0; x < 9; ++x) {
      for (int y = 0; y < 9; ++y) {
        const int v = f.area[x][y];
        if (v < 0 || v > 9) fail("cell " + cell_name(x, y) + " holds code " + std::to_string(v));
        if (v >= 1 && v <= 6 && v > f.color_max) {
          fail("a girl of colour " + std::to_string(v) + " stands on " + cell_name(x, y) +
               " with color_max " + std::to_string(f.color_max));
        }
        if (f.kieru[x][y] != 0 && f.kieru[x][y] != 1) fail("kieru of " + cell_name(x, y) + " is not 0 or 1");
        marked = marked || f.kieru[x][y] != 0;
      }
    }
    // Marks live only while a removal show holds the busy flag; a shout or cocktail must start unmarked.
    if (marked && f.busyflag == 0) fail("girls are marked for removal while the busy flag is clear");
    if (f.color_max > 0) {  // from the first stage set-up on
      for (int side = 0; side < 4; ++side) {
        if (f.nextchara[side] < 1 || f.nextchara[side] > f.color_max) {
          fail("NEXT " + std::to_string(side) + " holds " + std::to_string(f.nextchara[side]));
        }
      }
    }
    if (f.impact < 0) fail("impact is " + std::to_string(f.impact));
    if (f.score < 0 || f.score > kScoreLimit) fail("score is " + std::to_string(f.score));
    if (f.block_count < 0 || f.block_count > 4) fail("block_count is " + std::to_string(f.block_count));
    if (f.cocktail < 0) fail("cocktail is " + std::to_string(f.cocktail));
    if (f.stage < 0 || f.stage > 6) fail("stage is " + std::to_string(f.stage));
    if (f.scene == kv::scene_ranking && f.rankin < kv::rank_rows) {
      if (f.chara_x < 0 || f.chara_x > 3 || f.chara_y < 1 || f.chara_y > 28) {
        fail("the name cursor is at " + cell_name(f.chara_x, f.chara_y));
      }
      if (f.rankname[f.rankin].size() != 4) fail("the new name is \"" + f.rankname[f.rankin] + "\"");
    }
    if (f.scene == kv::scene_play && f.busyflag == 0 && !marked) check_floor_picture();
    track_scene();
    track_shows();
  }

  // Outside a removal show the floor shows what the grid holds: each character in one of its two frames,
  // bare tiles elsewhere, and the hero idle or dancing on his cell.
  void check_floor_picture() {
    const Form1& f = h.f;
    if (f.stage != pictures_stage_) {
      pictures_stage_ = f.stage;
      tile_ = h.expected_tile();
      for (int code = 0; code <= 9; ++code) {
        for (int frame = 0; frame < 2; ++frame) chara_[code][frame] = h.expected_chara(code, frame);
      }
      for (int c = 0; c < 4; ++c) dazuz_[c] = h.expected_dazuz(c);
    }
    const QImage& floor = f.pic_dancearea.image();
    for (int x = 0; x < 9; ++x) {
      for (int y = 0; y < 9; ++y) {
        const QImage cell = floor.copy(x * 32, y * 32, 32, 32);
        const int v = f.area[x][y];
        bool ok;
        if (x == f.chara_x && y == f.chara_y) {
          ok = cell == chara_[0][0] || cell == chara_[0][1];
          for (const QImage& d : dazuz_) ok = ok || cell == d;
        } else if (v == kv::chara_empty) {
          ok = cell == tile_;
        } else {
          ok = cell == chara_[v][0] || cell == chara_[v][1];
        }
        if (!ok) fail("the floor picture at " + cell_name(x, y) + " does not show code " + std::to_string(v));
      }
    }
  }

  static std::string cell_name(int x, int y) {
    return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
  }

  void track_scene() {
    const Form1& f = h.f;
    if (f.scene == scene_) return;
    if (!allowed_transition(scene_, f.scene)) {
      fail("scene " + std::to_string(scene_) + " went to scene " + std::to_string(f.scene));
    }
    const int from = scene_;
    scene_ = f.scene;
    if (from == kv::scene_title && (f.scene == kv::scene_stagedemo || f.scene == kv::scene_play)) {
      in_game_ = true;
      game_start_ms_ = h.now();
    }
    if (in_game_ && (from == kv::scene_play || from == kv::scene_ending) &&
        (f.scene == kv::scene_ranking || f.scene == kv::scene_title)) {
      in_game_ = false;
      ++cov.games;
    }
    if (f.scene == kv::scene_clear) ++cov.clears;
    if (f.scene == kv::scene_ending) ++cov.endings;
    if (f.scene == kv::scene_ranking && f.rankin < kv::rank_rows) ++cov.rank_ins;
    if (f.scene == kv::scene_play) cov.deepest_stage = std::max(cov.deepest_stage, f.stage);
  }

  void track_shows() {
    const Form1& f = h.f;
    const bool bonus = f.pic_bonuswin.visible();
    if (bonus && !bonus_shown_) ++cov.bonus_windows;
    bonus_shown_ = bonus;
    const bool over = f.pic_gameover.visible();
    if (over && !over_shown_) ++cov.game_overs;
    over_shown_ = over;
    if (f.cocktail_kieru == 1 && !cocktail_running_) ++cov.cocktails;
    cocktail_running_ = f.cocktail_kieru == 1;
  }

  // ---- the bot ----
  // Whether a stop wait may be under way: an effect sounds, or a jingle (credit, clear, game over) does.
  bool a_wait_may_run() const {
    for (const auto& channel : h.f.mmc_gamese) {
      if (channel.mode() != tk::kModeStop) return true;
    }
    const bool jingle =
        h.f.scene == kv::scene_appstart || h.f.scene == kv::scene_clear || h.f.pic_gameover.visible();
    return jingle && h.f.mmc_bgm.mode() != tk::kModeStop;
  }

  // One bot event: mostly a move that suits the scene, sometimes anything at all; then the next one.
  void step() {
    if (a_wait_may_run()) ++cov.steps_in_waits;
    steer();
    if (chance(0.2)) {
      chaos();
    } else {
      purposeful();
    }
    if (chance(0.06)) burst();
    const int roll = uniform(0, 99);
    const long long delay = roll < 10 ? 0 : roll < 80 ? uniform(20, 300) : uniform(300, 1500);
    h.at(h.now() + delay, [this] { step(); });
  }

  void press(int key, int shift = 0) { h.key(key, shift); }

  int arrow() { return vk::kLeft + uniform(0, 3); }

  void purposeful() {
    Form1& f = h.f;
    switch (f.scene) {
      case kv::scene_title: {
        const int r = uniform(0, 99);
        if (r < 8) {
          // Mostly NORMAL, sometimes EASY (never ranks) or HARD (double bonuses).
          const int level = uniform(0, 9) < 6 ? 1 : uniform(0, 1) * 2;
          h.click(f.mnb_gamelevel[level]);
        } else if (r < 60) {
          press(vk::kZ);
        } else if (r < 85) {
          press(vk::kC);
        } else {
          press(vk::kX);
        }
        break;
      }
      case kv::scene_play: {
        const long long played = h.now() - game_start_ms_;
        const double give_up = played > 20 * 60000 ? 0.3 : played > 6 * 60000 ? 0.05 : 0.003;
        const int r = uniform(0, 99);
        if (chance(give_up)) {
          press(vk::kG);
        } else if (has_run() && r < 80) {
          press(vk::kX);
        } else if (crowded() && r < 70) {
          press(r < 10 ? vk::kC : free_side());
        } else if (r < 55) {
          press(vk::kZ);
        } else if (r < 62) {
          press(vk::kX);
        } else if (r < 95) {
          press(arrow());
        } else {
          press(vk::kC);
        }
        break;
      }
      case kv::scene_ranking:
        if (f.rankin < kv::rank_rows && chance(0.75)) {
          press(chance(0.85) ? arrow() : vk::kA + uniform(0, 25));
        } else {
          press(vk::kZ);
        }
        break;
      case kv::scene_stagedemo:
      case kv::scene_clear:
      case kv::scene_ending:
        press(chance(0.8) ? vk::kZ : arrow());
        break;
      default:
        press(vk::kZ);
        break;
    }
  }

  // Whether a shout would mark anyone: three of a colour in a straight line.
  bool has_run() const {
    const Form1& f = h.f;
    const int dx[4] = {1, 1, 0, -1};
    const int dy[4] = {0, 1, 1, 1};
    for (int x = 0; x < 9; ++x) {
      for (int y = 0; y < 9; ++y) {
        const int v = f.area[x][y];
        if (v < 1 || v > 6) continue;
        for (int d = 0; d < 4; ++d) {
          int n = 1;
          while (n < 3) {
            const int cx = x + n * dx[d];
            const int cy = y + n * dy[d];
            if (cx < 0 || cx > 8 || cy < 0 || cy > 8 || f.area[cx][cy] != v) break;
            ++n;
          }
          if (n >= 3) return true;
        }
      }
    }
    return false;
  }

  static constexpr int kSideX[4] = {0, 1, 0, -1};
  static constexpr int kSideY[4] = {-1, 0, 1, 0};
  static constexpr int kSideKey[4] = {vk::kUp, vk::kRight, vk::kDown, vk::kLeft};

  bool free_cell(int x, int y) const { return x >= 0 && x <= 8 && y >= 0 && y <= 8 && h.f.area[x][y] == 0; }

  // Two or more of the hero's sides taken: a dance here soon gets stuck.
  bool crowded() const {
    int taken = 0;
    for (int s = 0; s < 4; ++s) taken += !free_cell(h.f.chara_x + kSideX[s], h.f.chara_y + kSideY[s]);
    return taken >= 2;
  }

  // An arrow towards a free neighbour, or any arrow when there is none.
  int free_side() {
    std::vector<int> keys;
    for (int s = 0; s < 4; ++s) {
      if (free_cell(h.f.chara_x + kSideX[s], h.f.chara_y + kSideY[s])) keys.push_back(kSideKey[s]);
    }
    if (keys.empty()) return arrow();
    return keys[uniform(0, static_cast<int>(keys.size()) - 1)];
  }

  int any_key() {
    const int r = uniform(0, 99);
    if (r < 25) return arrow();
    if (r < 60) {
      // G gives up a game in play; the bot keeps that mostly for when it means to.
      const int letter = vk::kA + uniform(0, 25);
      return letter == vk::kG && !chance(0.1) ? vk::kA : letter;
    }
    if (r < 75) return vk::k0 + uniform(0, 9);
    if (r < 85) return vk::kReturn;
    const std::array<int, 8> others = {vk::kSpace, vk::kShift, vk::kControl, vk::kEscape,
                                       vk::kF1,    vk::kBack,  vk::kTab,     vk::kDelete};
    return others[uniform(0, 7)];
  }

  void chaos() {
    Form1& f = h.f;
    const int r = uniform(0, 99);
    if (r < 45) {
      // Any key, perhaps with Shift (never a menu shortcut that way).
      press(any_key(), chance(0.2) ? tk::kShiftMask : 0);
    } else if (r < 55) {
      // A menu shortcut by key, anything but Ctrl+Q; Ctrl with another letter reaches the game.
      const std::array<char, 9> letters = {'B', 'S', 'M', 'V', 'E', 'N', 'H', 'Z', 'X'};
      const char letter = letters[uniform(0, 8)];
      if (letter == 'B' || letter == 'S') ++cov.switch_flips;
      press(vk::kA + (letter - 'A'), tk::kCtrlMask);
    } else if (r < 75) {
      ++cov.switch_flips;
      h.click(f.mnb_mci[uniform(0, 1)]);
    } else if (r < 82) {
      h.click(f.mnb_gamelevel[uniform(0, 2)]);
    } else if (r < 91) {
      const int item = chance(0.5) ? 0 : 2;
      if (h.click(f.mnb_help[item])) ++cov.help_windows;
    } else {
      close_a_help_window();
    }
  }

  void close_a_help_window() {
    Form1& f = h.f;
    const bool by_button = chance(0.6);
    if (f.form3 && chance(0.5)) {
      if (by_button) {
        f.form3->cmb_manual.click();
      } else {
        f.form3->win.request_close();
      }
    } else if (f.form2) {
      if (by_button) {
        f.form2->cmb_version.click();
      } else {
        f.form2->win.request_close();
      }
    }
  }

  // Key repeat: one key pressed again and again at the platform's repeat rate.
  void burst() {
    const int key = h.f.scene == kv::scene_play && chance(0.7) ? (chance(0.8) ? arrow() : vk::kZ) : any_key();
    const int count = uniform(3, 30);
    const int period = uniform(25, 50);
    for (int i = 1; i <= count; ++i) h.at(h.now() + i * period, [this, key] { press(key); });
  }

  // Once per stage, when it has opened for play: nudge the game towards clears and rank-ins.
  void steer() {
    Form1& f = h.f;
    if (f.scene != kv::scene_play || f.keyflag != 1 || f.busyflag != 0) return;
    const long long stage_key = static_cast<long long>(cov.games) * 10 + f.stage;
    if (stage_key == steered_stage_) return;
    steered_stage_ = stage_key;
    const bool quick = chance(0.5);
    if (quick || chance(0.4)) f.impact = std::min(f.impact, uniform(1, 4));
    if (quick || chance(0.2)) {
      const int rows = uniform(1, 3);
      for (int n = 0; n < rows; ++n) {
        const int y = uniform(0, 8);
        if (y == f.chara_y) continue;
        const int colour = uniform(1, f.color_max);
        for (int x = 0; x < 9; ++x) {
          if (f.area[x][y] == kv::chara_empty) h.put(x, y, colour);
        }
      }
    }
    if (chance(0.25)) f.score = std::max(f.score, uniform(0, 300) * 100);
    f.prog_putpara();
  }

  int pictures_stage_ = -1;
  QImage tile_;
  QImage chara_[10][2];
  QImage dazuz_[4];

  std::uint32_t seed_;
  std::mt19937 rng_;
  int scene_ = kv::scene_appstart;  // what load() leaves before the first event
  bool in_game_ = false;
  long long game_start_ms_ = 0;
  long long steered_stage_ = -1;
  bool bonus_shown_ = false;
  bool over_shown_ = false;
  bool cocktail_running_ = false;
};

struct SoakCase {
  std::uint32_t seed;
  int games;
  bool without_media;  // every sound and music file removed: every wait ends at once
};

void PrintTo(const SoakCase& c, std::ostream* os) {
  *os << "seed " << c.seed << ", " << c.games << " games" << (c.without_media ? ", no media files" : "");
}

std::vector<std::string> media_files() {
  std::vector<std::string> names;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(KOSTRAVE_SOURCE_DIR) / "assets")) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".wav" || ext == ".mid") names.push_back(entry.path().filename().string());
  }
  return names;
}

void run_soak(const SoakCase& c) {
  HarnessOptions options;
  if (c.without_media) options.remove_files = media_files();
  SoakBot bot(c.seed, options);
  const std::string failure = bot.play(c.games);
  EXPECT_EQ(failure, "") << "replay with KOSTRAVE_SOAK_SEED=" << c.seed
                         << (c.without_media ? " KOSTRAVE_SOAK_SILENT=1" : "")
                         << " --gtest_filter=SoakReplay.Replay";
  std::printf("[ soak     ] seed %u%s: %s\n", c.seed, c.without_media ? " (no media files)" : "",
              bot.cov.text().c_str());
  // Steering keeps the bot going past the first stage and into the table; without it the soak would only
  // ever see the first floor.
  EXPECT_GT(bot.cov.clears, 0) << "no stage was cleared: steer the bot again";
  EXPECT_GT(bot.cov.rank_ins, 0) << "no game ranked in: steer the bot again";
  // Whatever was saved along the way is still a table the game can read.
  EXPECT_NO_THROW(bot.h.f.prog_rankingread());
}

class Soak : public ::testing::TestWithParam<SoakCase> {};

// Whole games under random keys, bursts and clicks at any moment keep every invariant and always end at
// the ranking screen or the title.
TEST_P(Soak, GamesKeepTheirInvariantsUnderRandomInput) { run_soak(GetParam()); }

// Ten seeds with the shipped sounds and four without any media file, 40 and 25 games each.
std::vector<SoakCase> soak_cases() {
  std::vector<SoakCase> cases;
  for (std::uint32_t seed = 1; seed <= 10; ++seed) cases.push_back({seed, 40, false});
  for (std::uint32_t seed = 11; seed <= 14; ++seed) cases.push_back({seed, 25, true});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Seeds, Soak, ::testing::ValuesIn(soak_cases()),
                         [](const ::testing::TestParamInfo<SoakCase>& info) {
                           return "Seed" + std::to_string(info.param.seed) +
                                  (info.param.without_media ? "Silent" : "");
                         });

// Replays one seed chosen by KOSTRAVE_SOAK_SEED (games: KOSTRAVE_SOAK_GAMES, no media: KOSTRAVE_SOAK_SILENT).
TEST(SoakReplay, Replay) {
  const char* seed = std::getenv("KOSTRAVE_SOAK_SEED");
  if (seed == nullptr) GTEST_SKIP() << "set KOSTRAVE_SOAK_SEED to replay a seed";
  const char* games = std::getenv("KOSTRAVE_SOAK_GAMES");
  run_soak({static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10)), games ? std::atoi(games) : 25,
            std::getenv("KOSTRAVE_SOAK_SILENT") != nullptr});
}

}  // namespace
