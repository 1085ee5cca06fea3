// The stage intro: the queen's lines before stages 1 and 4 and after stage 6, and the continue that
// passes straight into play at the other stages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness.h"
#include "toolkit/keys.h"

namespace {

class ShellIntro : public ::testing::Test {
 protected:
  Harness h;
  long long title_at = 0;
  static constexpr long long kStart = 200;   // se_start
  static constexpr long long kSelect = 400;  // se_select

  void SetUp() override {
    h.give_length("quilm.wav", 100);
    h.give_length("se_2.wav", kStart);
    h.give_length("se_5.wav", kSelect);
    for (const char* music : {"bgm_0.mid", "bgm_1.mid", "bgm_2.mid", "bgm_3.mid", "bgm_9.mid", "bgm_B.mid"}) {
      h.give_length(music, 60000);
    }
    h.boot_to_title();
    title_at = h.now();
  }

  int lines_shown() const {
    int n = 0;
    for (const auto& label : h.f.lbl_demowin) n += label.visible();
    return n;
  }

  // Music-channel commands from time t on, as "command file".
  std::vector<std::string> music_commands_from(long long t) const {
    std::vector<std::string> out;
    for (const auto& e : h.sys.media_log()) {
      if (e.kind == tk::ChannelKind::Music && e.time_ms >= t && e.command != "close" && e.command != "end") {
        out.push_back(e.command + " " + e.file);
      }
    }
    return out;
  }
};

// Z on the title: the four lines and the prompt appear one by one, each held for the select sound.
TEST_F(ShellIntro, LinesAppearOneByOneWithTheSelectSound) {
  struct Seen {
    bool title, intro;
    int lines, gate;
  };
  std::vector<Seen> seen;
  auto look = [&] {
    seen.push_back({h.f.pic_title.visible(), h.f.pic_demowin.visible(), lines_shown(), h.f.keyflag});
  };
  h.at(title_at + kStart / 2, look);
  for (int i = 0; i < 5; ++i) h.at(title_at + kStart + kSelect * i + kSelect / 2, look);
  h.key(tk::vk::kZ);

  ASSERT_EQ(seen.size(), 6u);
  EXPECT_TRUE(seen[0].title);
  EXPECT_FALSE(seen[0].intro);
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(seen[i + 1].title);
    EXPECT_TRUE(seen[i + 1].intro);
    EXPECT_EQ(seen[i + 1].lines, i + 1);
    EXPECT_EQ(seen[i + 1].gate, 0);
  }
  std::vector<long long> expected_sounds;
  for (int i = 0; i < 5; ++i) expected_sounds.push_back(title_at + kStart + kSelect * i);
  EXPECT_EQ(h.play_times("se_5.wav"), expected_sounds);
  EXPECT_EQ(h.now(), title_at + kStart + 5 * kSelect);
  EXPECT_EQ(h.f.scene, kv::scene_stagedemo);
  EXPECT_EQ(h.f.keyflag, 1);
  EXPECT_EQ(h.f.busyflag, 0);
  EXPECT_EQ(lines_shown(), 5);
  EXPECT_EQ(h.f.lbl_demowin[4].caption(), "HIT 'Z' KEY");
  // The title music goes on under the intro.
  EXPECT_EQ(music_commands_from(title_at + 1), std::vector<std::string>{});
}

// Z while the lines are still appearing is dropped; the first Z after the prompt starts the stage.
TEST_F(ShellIntro, ZBeforeThePromptIsDropped) {
  for (long long t : {1LL, kStart + 100, kStart + 5 * kSelect - 1}) h.key_at(title_at + t, tk::vk::kZ);
  h.key(tk::vk::kZ);
  h.run(1000);
  EXPECT_EQ(h.f.scene, kv::scene_stagedemo);
  EXPECT_TRUE(h.f.pic_demowin.visible());

  h.key(tk::vk::kX);  // any other key does nothing
  EXPECT_EQ(h.f.scene, kv::scene_stagedemo);
  EXPECT_EQ(h.f.keyflag, 1);

  const long long z_at = h.now();
  h.key(tk::vk::kZ);
  EXPECT_FALSE(h.f.pic_demowin.visible());
  EXPECT_EQ(h.f.scene, kv::scene_play);
  EXPECT_EQ(h.f.stage, 0);
  EXPECT_EQ(music_commands_from(z_at).front(), "open bgm_0.mid") << "the stage music replaces the title's";
  ASSERT_TRUE(h.run_until([this] { return h.f.keyflag == 1; }, 5000)) << "the GO show should open the gate";
  EXPECT_EQ(h.visible_screen(), &h.f.pic_gamewin);
}

// With effects off nothing is waited for: all five labels appear together and Z works at once.
TEST_F(ShellIntro, WithEffectsOffAllLinesAppearAtOnce) {
  ASSERT_TRUE(h.click(h.f.mnb_mci[1]));
  h.key(tk::vk::kZ);
  EXPECT_EQ(h.now(), title_at);
  EXPECT_EQ(lines_shown(), 5);
  EXPECT_EQ(h.f.keyflag, 1);
  EXPECT_EQ(h.count("se_5.wav", "play"), 0);
  h.key(tk::vk::kZ);
  EXPECT_EQ(h.f.scene, kv::scene_play);
}

// The line set follows the stage index: before stage 1, before stage 4, after stage 6.
TEST_F(ShellIntro, ChoosesTheLineSetByStage) {
  struct Case {
    int stage;
    const char* first_line;
    const char* last_line;
  };
  for (const Case c :
       {Case{0, "ＫＯＳＴＲＡＶＥ　ROZAZへようこそ！", "あなたのすべてを見せてちょうだい…。"},
        Case{3, "ごめんなさい、少し見くびっていたみたい…。", "がんばってねっ…そして…。"},
        Case{6, "おめでとう、あなたはすべてのステージで", "わたしといっしょに踊ってくれない…？"}}) {
    SCOPED_TRACE("stage " + std::to_string(c.stage));
    Harness g;
    g.give_length("quilm.wav", 100);
    g.boot_to_title();
    g.f.stage = c.stage;
    g.key(tk::vk::kC);
    ASSERT_EQ(g.f.scene, kv::scene_stagedemo);
    EXPECT_EQ(g.f.lbl_demowin[0].caption(), c.first_line);
    EXPECT_EQ(g.f.lbl_demowin[3].caption(), c.last_line);
    g.key(tk::vk::kZ);
    EXPECT_FALSE(g.f.pic_demowin.visible());
    EXPECT_EQ(g.f.scene, c.stage == 6 ? kv::scene_ending : kv::scene_play);
    EXPECT_EQ(g.f.stage, c.stage);
  }
}

// C at stage index 1, 2, 4 or 5 shows no intro: the music stops and the stage is set up at once.
TEST_F(ShellIntro, ContinueBetweenIntrosGoesStraightIntoTheStage) {
  struct Case {
    int stage;
    const char* music;
  };
  for (const Case c :
       {Case{1, "bgm_1.mid"}, Case{2, "bgm_2.mid"}, Case{4, "bgm_1.mid"}, Case{5, "bgm_3.mid"}}) {
    SCOPED_TRACE("stage " + std::to_string(c.stage));
    h.f.pic_gamewin.set_visible(false);
    h.f.prog_title();
    h.f.stage = c.stage;
    const long long c_at = h.now();
    bool intro_seen = false;
    for (long long t = 0; t <= kStart + 50; t += 10) {
      h.at(c_at + t, [&] { intro_seen = intro_seen || h.f.pic_demowin.visible(); });
    }
    h.key(tk::vk::kC);
    EXPECT_FALSE(intro_seen);
    EXPECT_EQ(h.f.scene, kv::scene_play);
    EXPECT_EQ(h.f.stage, c.stage);
    EXPECT_EQ(h.f.lbl_demowin[0].caption(), "") << "the lines are never written";
    const auto music = music_commands_from(c_at + 1);
    ASSERT_GE(music.size(), 3u);
    EXPECT_EQ(music[0], "stop bgm_B.mid");
    EXPECT_EQ(music[1], std::string("open ") + c.music);
    ASSERT_TRUE(h.run_until([this] { return h.f.keyflag == 1; }, 5000));
    EXPECT_EQ(h.visible_screen(), &h.f.pic_gamewin);
  }
}

}  // namespace
