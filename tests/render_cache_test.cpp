// The render cache: nothing standing in a render's place, changed under a playing tune, or left behind by
// earlier runs and other installations hangs, crashes or fills the game, and no stray is left.
#include "toolkit/audio/render_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/render_play.h"
#include "tests/sound_fixtures.h"
#include "tests/support/folders.h"
#include "tests/support/program_run.h"
#include "toolkit/audio/music_render.h"
#include "toolkit/media_length.h"
#include "toolkit/shown_text.h"

namespace fs = std::filesystem;
using render_play::file_bytes;
using render_play::played;

namespace {

ino_t inode_of(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Sets a file's modification time to seconds since the epoch.
void set_time(const std::string& path, long seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

class RenderCache : public testing::Test {
 protected:
  void SetUp() override {
    font_ = render_play::sound_font();
    if (font_.empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    folder_ = std::make_unique<TempFolder>("cache");
    tunes_ = folder_->path + "/tunes";
    cache_ = folder_->path + "/cache";
    fs::create_directories(tunes_);
    fs::create_directories(cache_);
    // Longer than the stream reads ahead, so that a change halfway is read after the tune has started.
    fixtures::write_midi(tunes_ + "/long.mid", 8000);
    fixtures::write_midi(tunes_ + "/short.mid", 1500);
  }

  tk::RenderSpec spec() const {
    tk::RenderSpec s;
    s.sound_font = font_;
    s.cache_dir = cache_;
    s.program = "kostrave";
    return s;
  }
  std::string midi(const char* name) const { return file_bytes(tunes_ + "/" + name); }
  long long length(const char* name) const { return tk::midi_length_ms(tunes_ + "/" + name).value(); }
  std::size_t frames(const char* name) const {
    return static_cast<std::size_t>((length(name) + 1000) * 441 / 10);
  }
  // The key the renderer gives a tune at 44.1 kHz in stereo.
  std::uint64_t key(const char* name) const {
    return tk::render_cache::tune_key(midi(name), tk::render_cache::font_identity(font_),
                                      tk::render_cache::synth_version(), 44100, 2, frames(name));
  }
  std::string file(const char* name) const { return tk::render_cache::file_for(cache_, key(name)); }

  // Every tune of the folder rendered into the cache, as after a first run; the samples of `name`.
  std::vector<std::int16_t> first_run(const char* name) {
    tk::MusicRenderer r(spec());
    r.warm_up(tunes_);
    EXPECT_TRUE(r.usable());
    r.wait_idle();
    std::shared_ptr<tk::Tune> t = r.start(midi(name), length(name));
    EXPECT_TRUE(t->streamed) << "the first run left " << name << " uncached";
    return played(r, *t);
  }

  std::unique_ptr<TempFolder> folder_;
  std::string font_, tunes_, cache_;
};

// A FIFO, a folder, or a link to a FIFO where a render belongs is no render: the credit's look at the cache
// returns at once, and the tune is rendered and played. Regression: the scan opened a FIFO with fopen and
// blocked, and the game waited for it on every start.
TEST_F(RenderCache, SomethingOtherThanAFileInARendersPlaceIsRenderedAgain) {
  const std::vector<std::int16_t> want = first_run("long.mid");
  const std::string good = file_bytes(file("long.mid"));
  const std::string fifo = folder_->path + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  struct Case {
    const char* what;
    void (*put)(const std::string& at, const std::string& fifo);
    bool replaced;  // by the new render
  };
  const Case cases[] = {
      {"a FIFO", [](const std::string& at, const std::string&) { ::mkfifo(at.c_str(), 0644); }, true},
      {"a link to a FIFO", [](const std::string& at, const std::string& f) { fs::create_symlink(f, at); },
       true},
      {"a folder", [](const std::string& at, const std::string&) { fs::create_directory(at); }, false},
  };
  for (const Case& c : cases) {
    fs::remove_all(file("long.mid"));
    c.put(file("long.mid"), fifo);
    tk::MusicRenderer r(spec());
    r.warm_up(tunes_);
    auto usable = std::async(std::launch::async, [&] { return r.usable(); });
    if (usable.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << c.what << ": the look at the cache hangs";
      ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));  // lets it go
      ::close(::open(file("long.mid").c_str(), O_WRONLY | O_NONBLOCK));
    }
    EXPECT_TRUE(usable.get()) << c.what;
    std::shared_ptr<tk::Tune> t = r.start(midi("long.mid"), length("long.mid"));
    // What stood in the render's place is never read; the worker's own render may have replaced it by now.
    if (!c.replaced) {
      EXPECT_FALSE(t->streamed) << c.what;
    }
    EXPECT_EQ(played(r, *t), want) << c.what;
    r.wait_idle();
    if (c.replaced) {
      EXPECT_EQ(file_bytes(file("long.mid")), good) << c.what << ": not cached again";
    }
  }
}

// A folder in a render's place makes the tune render on every run: that is said once in a run, on
// standard error, naming the path, however often the tune plays.
TEST_F(RenderCache, AFolderInARendersPlaceIsSaidOnceARun) {
  // In a cache folder whose name would act on a terminal.
  cache_ += "/\x1b[2J";
  fs::create_directories(file("short.mid"));
  testing::internal::CaptureStderr();
  {
    tk::MusicRenderer r(spec());
    r.warm_up(tunes_);
    EXPECT_TRUE(r.usable());
    for (int play = 0; play < 2; ++play) {
      std::shared_ptr<tk::Tune> t = r.start(midi("short.mid"), length("short.mid"));
      played(r, *t);
      r.wait_idle();
    }
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "kostrave: a folder stands where a music render belongs (" +
                      tk::shown_text(file("short.mid")) + "): the tune is rendered again on each run\n");
  EXPECT_EQ(said.find('\x1b'), std::string::npos);
}

// A render cut short, or written over in place, while its tune plays, or something else put in its place
// before it plays, never crashes the game and never plays as noise: the stream stops at the block that
// fails, the tune is rendered again and plays on from where it stood, and the file is written anew.
// Regression: renders were mapped for the whole run, so a file cut short killed the game with SIGBUS, and
// the checksum, checked once at the credit, let bytes written over a render play as full-scale noise.
TEST_F(RenderCache, ARenderChangedUnderItsTuneIsRenderedAgain) {
  const std::vector<std::int16_t> want = first_run("long.mid");
  const std::string good = file_bytes(file("long.mid"));
  struct Case {
    const char* what;
    bool before_start;
    void (*change)(const std::string& path, std::size_t size);
  };
  const Case cases[] = {
      {"cut short", false,
       [](const std::string& p, std::size_t size) { ::truncate(p.c_str(), size * 3 / 4); }},
      {"written over in place", false,
       [](const std::string& p, std::size_t size) {
         const int fd = ::open(p.c_str(), O_WRONLY);
         const std::string noise(4096, '\x7f');
         (void)::pwrite(fd, noise.data(), noise.size(), static_cast<off_t>(size * 3 / 4));
         ::close(fd);
       }},
      {"a shorter file copied over it", false,
       [](const std::string& p, std::size_t size) {
         const std::string half = file_bytes(p).substr(0, size / 2);
         std::ofstream(p, std::ios::binary | std::ios::trunc) << half;
       }},
      {"cut short after the credit", true,
       [](const std::string& p, std::size_t size) { ::truncate(p.c_str(), size / 2); }},
      {"a FIFO put in its place after the credit", true,
       [](const std::string& p, std::size_t) {
         fs::remove(p);
         ::mkfifo(p.c_str(), 0644);
       }},
  };
  for (const Case& c : cases) {
    std::ofstream(file("long.mid"), std::ios::binary | std::ios::trunc) << good;
    const ino_t before = inode_of(file("long.mid"));
    tk::MusicRenderer r(spec());
    r.warm_up(tunes_);
    ASSERT_TRUE(r.usable());
    if (c.before_start) c.change(file("long.mid"), good.size());
    std::shared_ptr<tk::Tune> t = r.start(midi("long.mid"), length("long.mid"));
    // Given to its file (the worker may already have found the change and turned it back to rendering).
    ASSERT_NE(t->stream, nullptr) << c.what;
    r.wait_playable(*t, 0);
    if (!c.before_start) c.change(file("long.mid"), good.size());
    EXPECT_EQ(played(r, *t), want) << c.what;
    r.wait_idle();
    EXPECT_EQ(file_bytes(file("long.mid")), good) << c.what << ": not rendered again";
    // Written anew, not played from the changed file (a FIFO's number may come round again).
    if (!c.before_start) {
      EXPECT_NE(inode_of(file("long.mid")), before) << c.what;
    }
  }
}

// The parts of renders left by games killed while writing them go at the next start; a part of a game
// still running, and anything not named as a part, stay. Regression: 19 strays, 83 MB after 30 kills.
TEST_F(RenderCache, StraysOfDeadGamesGoAtTheStart) {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  waitpid(child, nullptr, 0);  // a pid nobody has now
  const std::string render = file("long.mid");
  const std::map<std::string, bool> stays = {
      {render + ".part" + std::to_string(child), false},
      {render + ".part" + std::to_string(getpid()), true},
      {cache_ + "/notes.part" + std::to_string(child), true},
      {render + ".part" + std::to_string(child) + "x", true},
  };
  for (const auto& [path, kept] : stays) std::ofstream(path) << "half a render";
  tk::MusicRenderer r(spec());
  r.warm_up(tunes_);
  ASSERT_TRUE(r.usable());
  for (const auto& [path, kept] : stays) EXPECT_EQ(fs::exists(path), kept) << path;
}

// The cache keeps within its budget by removing the renders used least recently; the render just added,
// and files that are not renders, stay.
TEST_F(RenderCache, TrimRemovesTheLeastRecentlyUsedFirst) {
  struct File {
    const char* name;
    long time;
    std::size_t bytes;
  };
  const File files[] = {{"00000000000000a1.pcm", 1000, 400},
                        {"00000000000000a2.pcm", 2000, 400},
                        {"00000000000000a3.pcm", 3000, 300},
                        {"00000000000000a4.pcm", 500, 300},
                        {"notes.txt", 10, 5000}};
  struct Case {
    std::uint64_t budget;
    std::vector<const char*> gone;
  };
  const Case cases[] = {{2000, {}},
                        {1000, {"00000000000000a1.pcm"}},
                        {600, {"00000000000000a1.pcm", "00000000000000a2.pcm"}},
                        {0, {"00000000000000a1.pcm", "00000000000000a2.pcm", "00000000000000a3.pcm"}}};
  for (const Case& c : cases) {
    for (const File& f : files) {
      std::ofstream(cache_ + "/" + f.name) << std::string(f.bytes, 'x');
      set_time(cache_ + "/" + f.name, f.time);
    }
    tk::render_cache::trim(cache_, c.budget, 0xa4);  // a4 was just written
    for (const File& f : files) {
      const bool gone = std::find_if(c.gone.begin(), c.gone.end(),
                                     [&](const char* g) { return std::string(g) == f.name; }) != c.gone.end();
      EXPECT_EQ(fs::exists(cache_ + "/" + f.name), !gone) << f.name << " at a budget of " << c.budget;
    }
  }
}

// A first run's renders trim the cache to twice the folder's set: old renders go, another installation's
// fresh ones stay. Regression: nothing was ever removed, 55 MB more for each SoundFont change.
TEST_F(RenderCache, NewRendersTrimOldOnesButNotAnotherInstallationsFresh) {
  const std::uint64_t set = tk::render_cache::file_bytes(2, frames("long.mid")) +
                            tk::render_cache::file_bytes(2, frames("short.mid"));
  const std::string old_render = cache_ + "/00000000000000b1.pcm";
  const std::string other = cache_ + "/00000000000000b2.pcm";
  std::ofstream(old_render) << std::string(3 * set, 'x');
  set_time(old_render, 1000);
  std::ofstream(other) << std::string(set / 2, 'x');
  tk::MusicRenderer r(spec());
  r.warm_up(tunes_);
  ASSERT_TRUE(r.usable());
  r.wait_idle();
  EXPECT_FALSE(fs::exists(old_render));
  EXPECT_TRUE(fs::exists(other)) << "another installation's fresh render went";
  EXPECT_TRUE(tk::render_cache::present(cache_, key("long.mid"), 44100, 2, frames("long.mid")));
  EXPECT_TRUE(tk::render_cache::present(cache_, key("short.mid"), 44100, 2, frames("short.mid")));
  std::uint64_t total = 0;
  for (const auto& e : fs::directory_iterator(cache_)) total += e.file_size();
  EXPECT_LE(total, 2 * set);
}

// A render's key holds the FluidSynth the game runs on, so that an upgraded synthesizer renders afresh.
TEST_F(RenderCache, TheKeyHoldsTheSynthesizersVersion) {
  int major = 0, minor = 0, micro = 0;
  fluid_version(&major, &minor, &micro);
  const std::uint64_t version = tk::render_cache::synth_version();
  EXPECT_EQ(version, static_cast<std::uint64_t>(major) << 32 | static_cast<std::uint64_t>(minor) << 16 |
                         static_cast<std::uint64_t>(micro));
  tk::MusicRenderer r(spec());
  std::shared_ptr<tk::Tune> t = r.start(midi("short.mid"), length("short.mid"));
  EXPECT_EQ(t->key, key("short.mid"));
  EXPECT_NE(tk::render_cache::tune_key(midi("short.mid"), tk::render_cache::font_identity(font_), version + 1,
                                       44100, 2, frames("short.mid")),
            t->key);
}

// The built program reaches its title with a FIFO in place of every tune's render. Regression: the credit
// showed and the title never did, until a signal ended the game.
TEST(RenderCacheProgram, FifosInTheCacheDoNotHoldStartUp) {
  const std::string font = render_play::sound_font();
  if (font.empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
  ProgramFolder folder;
  TempFolder cache_home("cache-home");
  const std::string cache = cache_home.path + "/kostrave";
  fs::create_directories(cache);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder.file("."))) {
    if (e.path().extension() != ".mid") continue;
    const std::string midi = file_bytes(e.path());
    const std::size_t frames =
        static_cast<std::size_t>((tk::midi_length_ms(e.path()).value() + 1000) * 441 / 10);
    names.push_back(tk::render_cache::file_for(
        cache, tk::render_cache::tune_key(midi, tk::render_cache::font_identity(font),
                                          tk::render_cache::synth_version(), 44100, 2, frames)));
    ASSERT_EQ(::mkfifo(names.back().c_str(), 0644), 0);
  }
  ASSERT_FALSE(names.empty());
  const ProgramResult r = run_headless(
      folder,
      {{"XDG_CACHE_HOME", cache_home.path}, {"KOSTRAVE_SOUNDFONT", font}, {"KOSTRAVE_EXIT_AT_TITLE", "1"}},
      20000);
  ASSERT_TRUE(r.finished) << "the title was not reached in time";
  EXPECT_EQ(r.exit_code, 0) << r.errors;
  // Whatever was rendered meanwhile went where the FIFOs stood: they stood in the renders' places.
  for (const auto& e : fs::directory_iterator(cache))
    EXPECT_NE(std::find(names.begin(), names.end(), e.path().string()), names.end()) << e.path();
}

}  // namespace
