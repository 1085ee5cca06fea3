// A machine without sound: no media file in the folder, no audio device, no SoundFont. Every stop wait
// ends at once and the game plays through.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/harness.h"
#include "tests/support/program_run.h"
#include "toolkit/keys.h"

namespace {

using tk::vk::kDown;
using tk::vk::kG;
using tk::vk::kX;
using tk::vk::kZ;

std::vector<std::string> media_files() {
  std::vector<std::string> names;
  for (const auto& e :
       std::filesystem::directory_iterator(std::filesystem::path(KOSTRAVE_SOURCE_DIR) / "assets")) {
    const std::string ext = e.path().extension().string();
    if (ext == ".wav" || ext == ".mid") names.push_back(e.path().filename().string());
  }
  return names;
}

// Stop waits advance the virtual clock; a key whose work holds waits that end at once returns at the
// moment it was pressed.
bool returns_at_once(Harness& h, int vk) {
  const long long t = h.now();
  h.key(vk);
  return h.now() == t;
}

// Title, intro, a stage cleared by a shout, the next stage, G, the game-over show, a rank-in saved with
// Z and the title again: every wait on a sound or music ends at once, and only the timers set the pace.
TEST(NoSound, AWholeGameRunsWithEveryWaitEndingAtOnce) {
  Harness h({.remove_files = media_files()});
  std::ofstream(h.path("ranking.txt"), std::ios::binary | std::ios::trunc)
      << "LOW1\r\n1\r\n1\r\nLOW2\r\n1\r\n1\r\nLOW3\r\n1\r\n1\r\nLOW4\r\n1\r\n1\r\nLOW5\r\n1\r\n1\r\n";
  h.load();
  // The credit lasts its timer's two seconds: the jingle that would hold it is missing.
  ASSERT_TRUE(h.run_until([&] { return h.f.scene == kv::scene_title && h.f.keyflag == 1; }, 10000));
  EXPECT_EQ(h.now(), 2000);
  for (const auto& e : h.sys.media_log()) {
    if (e.command == "open") {
      EXPECT_FALSE(e.ok) << e.file << " opened, but no media file is there";
    }
  }

  EXPECT_TRUE(h.click(h.f.mnb_gamelevel[2]));  // the level's confirmation sound does not hold the menu
  EXPECT_TRUE(h.click(h.f.mnb_gamelevel[1]));
  EXPECT_EQ(h.now(), 2000);

  // Z: the start sound and the five intro lines, each played and waited for, all at once.
  ASSERT_TRUE(returns_at_once(h, kZ));
  EXPECT_EQ(h.f.scene, kv::scene_stagedemo);
  EXPECT_EQ(h.f.keyflag, 1);
  for (const auto& line : h.f.lbl_demowin) EXPECT_TRUE(line.visible());

  // Z: the GO show starts without its sound's wait and opens the stage on its timer alone.
  const long long go_at = h.now();
  ASSERT_TRUE(returns_at_once(h, kZ));
  ASSERT_TRUE(h.run_until([&] { return h.f.scene == kv::scene_play && h.f.keyflag == 1; }, 1000));
  EXPECT_LE(h.now() - go_at, 300);

  // A shout that clears the stage returns at once; the removal show and the clear run on their timers.
  // clang-format off
  h.lay_floor({"111......",
               ".........",
               ".........",
               ".........",
               "....H....",
               ".........",
               ".........",
               ".........",
               "........."});
  // clang-format on
  h.f.impact = 3;
  ASSERT_TRUE(returns_at_once(h, kX));
  ASSERT_TRUE(h.run_until([&] { return h.f.scene == kv::scene_clear; }, 5000));
  const long long clear_at = h.now();
  ASSERT_TRUE(h.run_until([&] { return h.f.keyflag == 1; }, 10000)) << "the tally did not run out";
  // The clear screen's two seconds, then the tally's ticks: the jingle's wait took nothing.
  EXPECT_LT(h.now() - clear_at, 2000 + 50 * 15 + 100);

  ASSERT_TRUE(returns_at_once(h, kZ));
  ASSERT_TRUE(h.run_until([&] { return h.f.scene == kv::scene_play && h.f.keyflag == 1; }, 1000));
  EXPECT_EQ(h.f.stage, 1);
  ASSERT_TRUE(returns_at_once(h, kZ));  // a dance
  ASSERT_TRUE(returns_at_once(h, kDown));

  // G: the game-over show lasts its timer's three seconds; the jingle's wait adds nothing.
  const long long over_at = h.now();
  ASSERT_TRUE(returns_at_once(h, kG));
  ASSERT_TRUE(h.run_until([&] { return h.f.scene == kv::scene_ranking; }, 10000));
  EXPECT_EQ(h.now() - over_at, 3000);
  ASSERT_EQ(h.f.rankin, 0);

  ASSERT_TRUE(returns_at_once(h, kDown));  // a letter
  ASSERT_TRUE(returns_at_once(h, kZ));     // the save's shout, waited for, and the title
  EXPECT_EQ(h.f.scene, kv::scene_title);
  std::ifstream saved(h.path("ranking.txt"), std::ios::binary);
  std::string first_line;
  std::getline(saved, first_line);
  EXPECT_EQ(first_line, "BAAA\r");
}

// The built program with an audio driver that cannot open and no SoundFont, and again with no media
// file at all, comes to the title and ends there cleanly.
TEST(NoSoundProgram, ReachesTheTitleWithoutDeviceSoundFontOrMediaFiles) {
  for (const bool without_media : {false, true}) {
    SCOPED_TRACE(without_media ? "no media files" : "media files present");
    ProgramFolder folder;
    if (without_media) {
      for (const std::string& file : media_files()) std::filesystem::remove(folder.file(file));
    }
    const ProgramResult r = run_headless(folder,
                                         {{"SDL_AUDIODRIVER", "nonexistent"},
                                          {"KOSTRAVE_SOUNDFONT", "/nonexistent/none.sf2"},
                                          {"KOSTRAVE_EXIT_AT_TITLE", "1"}},
                                         20000);
    ASSERT_TRUE(r.finished) << "the title was not reached in time";
    EXPECT_FALSE(r.crashed) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
  }
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Without a sound device, or without a SoundFont, the program says once on standard error that it plays
// without sound or music and why; ALSA's own lines stay off (before, a machine without a sound card got
// eight "Unknown PCM default" lines from ALSA and not a word from the game).
TEST(NoSoundProgram, SaysOnceWhyItPlaysWithoutSound) {
  const char* const shipped_font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
  struct Case {
    const char* driver;
    const char* sound_font;
    std::string says;                // "" for nothing
    bool only_without_card = false;  // a machine with a sound card plays and says nothing
  };
  const Case cases[] = {
      {"nonexistent", "/nonexistent/none.sf2",
       "kostrave: no sound device (Audio target 'nonexistent' not available): playing without sound\n"},
      {"dummy", "/nonexistent/none.sf2",
       "kostrave: no SoundFont found (looked for /nonexistent/none.sf2): playing without music\n"},
      {"dummy", shipped_font, ""},
      // ALSA fails without a sound card: SDL's reason is given, ALSA's own lines are not.
      {"alsa", shipped_font, "kostrave: no sound device (ALSA", true},
  };
  ProgramFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.driver) + ", " + c.sound_font);
    if (c.sound_font == shipped_font && !std::filesystem::exists(shipped_font)) continue;
    const ProgramResult r = run_headless(folder,
                                         {{"SDL_AUDIODRIVER", c.driver},
                                          {"KOSTRAVE_SOUNDFONT", c.sound_font},
                                          {"KOSTRAVE_EXIT_AT_TITLE", "1"}},
                                         20000);
    ASSERT_TRUE(r.finished) << "the title was not reached in time";
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(count(r.errors, "ALSA lib"), 0u) << r.errors;
    const std::size_t said = count(r.errors, "playing without");
    if (c.only_without_card && said == 0) continue;
    EXPECT_EQ(said, c.says.empty() ? 0u : 1u) << r.errors;
    if (!c.says.empty()) {
      EXPECT_EQ(count(r.errors, c.says), 1u) << r.errors;
    }
  }
}

}  // namespace
