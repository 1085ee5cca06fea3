// Tunes rendered ahead on the worker: the samples are those live play gives, whatever the cache holds,
// and the worker stops cleanly whatever it is doing.
#include "toolkit/audio/music_render.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/render_play.h"
#include "tests/sound_fixtures.h"
#include "tests/support/folders.h"
#include "toolkit/audio/render_cache.h"
#include "toolkit/media_length.h"

namespace fs = std::filesystem;

namespace {

using render_play::file_bytes;
using render_play::played;
using render_play::sound_font;

// Live play as the mixer's music hook always did it: a synthesizer from its reset state with a player
// on the tune, written one device period (1024 frames) at a time.
std::vector<std::int16_t> live(const tk::RenderSpec& spec, const std::string& midi, std::size_t frames) {
  std::unique_ptr<tk::Synth> s = tk::make_synth(spec);
  EXPECT_NE(s, nullptr);
  if (!s) return {};
  fluid_synth_system_reset(s->synth);
  fluid_player_t* player = new_fluid_player(s->synth);
  fluid_player_add_mem(player, midi.data(), midi.size());
  fluid_player_play(player);
  std::vector<std::int16_t> out(frames * spec.channels, 0);
  for (std::size_t at = 0; at < frames; at += 1024)
    tk::write_frames(s->synth, out.data() + at * spec.channels,
                     static_cast<int>(std::min<std::size_t>(1024, frames - at)), spec.channels);
  delete_fluid_player(player);
  return out;
}

// The largest difference between a tune as played and live play, sample by sample.
int largest_difference(tk::MusicRenderer& r, tk::Tune& tune, const std::vector<std::int16_t>& want) {
  const std::vector<std::int16_t> got = played(r, tune);
  int most = 0;
  for (std::size_t i = 0; i < want.size(); ++i) most = std::max(most, std::abs(got[i] - want[i]));
  return most;
}

class MusicRender : public testing::Test {
 protected:
  void SetUp() override {
    font_ = sound_font();
    if (font_.empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    folder_ = std::make_unique<TempFolder>("render");
    dir_ = folder_->path;
    fs::create_directories(dir_ + "/tunes");
    // Two shipped tunes: many voices, with reverb and chorus, short enough to render in a moment.
    for (const char* name : {"bgm_D.mid", "bgm_E.mid"})
      fs::copy_file(std::string(KOSTRAVE_SOURCE_DIR) + "/assets/" + name, dir_ + "/tunes/" + name);
  }
  void TearDown() override { folder_.reset(); }

  tk::RenderSpec spec(std::string cache = {}) const {
    tk::RenderSpec s;
    s.sound_font = font_;
    s.cache_dir = std::move(cache);
    return s;
  }
  std::string tune(const char* name) const { return dir_ + "/tunes/" + name; }
  long long length(const char* name) const { return tk::midi_length_ms(tune(name)).value(); }

  // Renders a tune whole on r.
  std::shared_ptr<tk::Tune> render(tk::MusicRenderer& r, const char* name) const {
    std::shared_ptr<tk::Tune> t = r.start(file_bytes(tune(name)), length(name));
    r.wait_done(*t);
    EXPECT_TRUE(t->ready.load() == t->frames || t->streamed) << name;
    return t;
  }

  std::unique_ptr<TempFolder> folder_;
  std::string font_, dir_;
};

// The render is live play, sample for sample, at the device's rate and channel count; it reaches past the
// tune's last event by a second, for an end timer that comes late.
TEST_F(MusicRender, ARenderIsLivePlaySampleForSample) {
  struct Case {
    int rate, channels;
  };
  for (const Case c : {Case{44100, 2}, Case{48000, 2}, Case{44100, 1}}) {
    tk::RenderSpec s = spec();
    s.rate = c.rate;
    s.channels = c.channels;
    tk::MusicRenderer r(s);
    std::shared_ptr<tk::Tune> t = render(r, "bgm_D.mid");
    EXPECT_EQ(t->frames, static_cast<std::size_t>((length("bgm_D.mid") + 1000) * c.rate / 1000)) << c.rate;
    const std::vector<std::int16_t> want = live(s, t->midi, t->frames);
    EXPECT_EQ(largest_difference(r, *t, want), 0) << c.rate << " Hz, " << c.channels << " channels";
    EXPECT_GT(*std::max_element(want.begin(), want.end()), 1000) << "the tune is silent";
  }
}

// A tune after another, and a tune asked for while another renders, sound as the first tune of a run:
// each starts on a synthesizer as new as the first (a reset would leave the last tune's tail and the
// chorus's phase, and the same tune would differ from one play to the next).
TEST_F(MusicRender, TunesOneAfterAnotherAndATuneChangedMidRenderAreLivePlay) {
  tk::MusicRenderer r(spec());
  render(r, "bgm_D.mid");
  std::shared_ptr<tk::Tune> second = render(r, "bgm_E.mid");
  EXPECT_EQ(largest_difference(r, *second, live(spec(), second->midi, second->frames)), 0);

  std::shared_ptr<tk::Tune> dropped = r.start(file_bytes(tune("bgm_D.mid")), length("bgm_D.mid"));
  std::shared_ptr<tk::Tune> changed = render(r, "bgm_E.mid");
  EXPECT_TRUE(dropped->cancelled);
  EXPECT_EQ(largest_difference(r, *changed, live(spec(), changed->midi, changed->frames)), 0);
}

// The audio thread renders what the worker has not reached, on the same synthesizer, so frames stay one
// stream: a render filled partly by the player and partly by the worker is still live play.
TEST_F(MusicRender, FramesThePlayerRendersItselfContinueTheSameStream) {
  tk::MusicRenderer r(spec());
  std::shared_ptr<tk::Tune> t = r.start(file_bytes(tune("bgm_D.mid")), length("bgm_D.mid"));
  for (std::size_t at = 1024; at < t->frames; at += 1024) r.fill(*t, at);
  r.wait_done(*t);
  ASSERT_EQ(t->ready.load(), t->frames);
  EXPECT_EQ(largest_difference(r, *t, live(spec(), t->midi, t->frames)), 0);
}

// A finished render goes to the cache; a later run plays it without making a synthesizer at all, and
// frees the one it made once every tune of the folder is cached.
TEST_F(MusicRender, ASecondRunPlaysFromTheCacheWithoutASynthesizer) {
  const std::string cache = dir_ + "/cache";
  {
    tk::MusicRenderer first(spec(cache));
    first.warm_up(dir_ + "/tunes");
    ASSERT_TRUE(first.usable());
    std::shared_ptr<tk::Tune> t = render(first, "bgm_D.mid");
    first.wait_idle();
    EXPECT_FALSE(first.synth_loaded()) << "every tune is cached, yet the synthesizer stays";
    EXPECT_TRUE(fs::exists(tk::render_cache::file_for(cache, t->key)));
  }
  tk::MusicRenderer second(spec(cache));
  second.warm_up(dir_ + "/tunes");
  ASSERT_TRUE(second.usable());
  for (const char* name : {"bgm_D.mid", "bgm_E.mid"}) {
    std::shared_ptr<tk::Tune> t = render(second, name);
    EXPECT_EQ(largest_difference(second, *t, live(spec(), t->midi, t->frames)), 0) << name;
  }
  second.wait_idle();
  EXPECT_FALSE(second.synth_loaded());
}

// Resident kB of the mappings of file in this process.
long mapped_kb(const std::string& file) {
  std::ifstream in("/proc/self/smaps");
  std::string line;
  bool in_file = false;
  long kb = 0;
  while (std::getline(in, line)) {
    // A mapping's first line: "start-end perms offset dev inode path"; its fields follow.
    if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' '))
      in_file = line.ends_with(" " + file);
    if (in_file && line.rfind("Rss:", 0) == 0) kb += std::stol(line.substr(4));
  }
  return kb;
}

// A tune played from its cache file is read a few seconds ahead of its player: it holds no whole render
// in memory and maps none of its file, so its samples stay in the system's file cache, not in the game.
TEST_F(MusicRender, ACachedTuneIsReadAheadOfItsPlayerNotHeldWhole) {
  const std::string cache = dir_ + "/cache";
  {
    tk::MusicRenderer first(spec(cache));
    render(first, "bgm_E.mid");
  }
  tk::MusicRenderer second(spec(cache));
  second.warm_up(dir_ + "/tunes");
  ASSERT_TRUE(second.usable());
  std::shared_ptr<tk::Tune> t = render(second, "bgm_E.mid");
  ASSERT_TRUE(t->streamed) << "not played from the cache";
  EXPECT_EQ(t->data(), nullptr) << "the whole render is in memory";
  EXPECT_EQ(largest_difference(second, *t, live(spec(), t->midi, t->frames)), 0);
  EXPECT_EQ(mapped_kb(tk::render_cache::file_for(cache, t->key)), 0);
}

// A cache file that is damaged anywhere (a sample, its header, its length), or a cache that cannot be
// written, is never played: the tune is rendered again, and a damaged file is replaced.
TEST_F(MusicRender, ADamagedOrUnwritableCacheFallsBackToRendering) {
  const std::string cache = dir_ + "/cache";
  std::uint64_t key = 0;
  std::vector<std::int16_t> want;
  {
    tk::MusicRenderer r(spec(cache));
    std::shared_ptr<tk::Tune> t = render(r, "bgm_D.mid");
    key = t->key;
    want.assign(t->data(), t->data() + t->frames * t->channels);
  }
  const std::string file = tk::render_cache::file_for(cache, key);
  const std::string good = file_bytes(file);
  struct Damage {
    const char* what;
    std::size_t at;  // byte flipped, or the length cut to
    bool cut;
  };
  for (const Damage d : {Damage{"a sample", good.size() / 2, false}, Damage{"the header's key", 24, false},
                         Damage{"the checksum", 40, false}, Damage{"its end", good.size() - 2, true}}) {
    std::string bad = good;
    if (d.cut)
      bad.resize(d.at);
    else
      bad[d.at] = static_cast<char>(bad[d.at] ^ 0x10);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bad;
    tk::MusicRenderer r(spec(cache));
    std::shared_ptr<tk::Tune> t = render(r, "bgm_D.mid");
    EXPECT_EQ(played(r, *t), want) << d.what;
    EXPECT_TRUE(r.synth_loaded()) << d.what << ": played without rendering";
    r.wait_idle();
    EXPECT_EQ(file_bytes(file), good) << d.what << ": the damaged file stays";
  }
  // A folder that cannot be made: a file stands where it should be.
  std::ofstream(dir_ + "/blocked") << "a file";
  tk::MusicRenderer r(spec(dir_ + "/blocked/kostrave"));
  std::shared_ptr<tk::Tune> t = render(r, "bgm_D.mid");
  EXPECT_EQ(played(r, *t), want);
}

// A renderer ended mid-render (the program quitting, the music device closing) stops its worker at once
// and leaves no thread behind; the tune it was on reads unfinished.
TEST_F(MusicRender, EndingMidRenderLeavesNoThread) {
  auto threads = [] {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/task")) ++n;
    return n;
  };
  const std::size_t before = threads();
  std::shared_ptr<tk::Tune> t;
  {
    tk::MusicRenderer r(spec(dir_ + "/cache"));
    r.warm_up(dir_ + "/tunes");
    fixtures::write_midi(dir_ + "/long.mid", 60000);
    t = r.start(file_bytes(dir_ + "/long.mid"), 60000);
    r.fill(*t, 4096);
  }
  EXPECT_LT(t->ready.load(), t->frames);
  EXPECT_EQ(threads(), before);
  EXPECT_FALSE(fs::exists(tk::render_cache::file_for(dir_ + "/cache", t->key))) << "a part was cached";
}

}  // namespace
