// Checks on the files the game ships and embeds: sizes the drawing code relies
// on, the colour/mask pairing of the sprite strips, sound and music lengths the
// sound layer times against, and the starting ranking table.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QSet>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "toolkit/media_length.h"

namespace {

std::string asset(const std::string& name) { return std::string(KOSTRAVE_SOURCE_DIR) + "/assets/" + name; }

QImage load(const std::string& name) {
  QImage img(QString::fromStdString(asset(name)));
  return img.convertToFormat(QImage::Format_RGB32);
}

struct Picture {
  const char* name;
  int w, h;
};

TEST(Assets, EveryPictureHasItsExactSize) {
  const Picture pictures[] = {
      {"title.jpg", 512, 416},
      {"ichatch.jpg", 512, 416},
      {"clear.jpg", 512, 416},
      {"ending.jpg", 512, 416},
      {"ranking.jpg", 512, 416},
      {"gameback.jpg", 513, 417},
      {"dazuz.jpg", 180, 163},
      {"go_g.jpg", 80, 80},
      {"go_o.jpg", 80, 80},
      {"gameover.jpg", 256, 64},
      {"bonuswin.jpg", 256, 128},
      {"staff.jpg", 400, 150},
      {"manual.jpg", 449, 249},
      {"embedded/charadata.png", 640, 32},
      {"embedded/charadata_mask.png", 640, 32},
      {"embedded/dazuz.png", 128, 32},
      {"embedded/dazuz_mask.png", 64, 32},
      {"embedded/flash.png", 96, 32},
      {"embedded/flash_mask.png", 96, 32},
      {"embedded/areadata.png", 192, 32},
      {"embedded/nextwin_h.png", 96, 40},
      {"embedded/nextwin_right.png", 40, 96},
      {"embedded/nextwin_left.png", 40, 96},
      {"embedded/qmlogo.png", 420, 69},
      {"embedded/quilm_small.png", 88, 33},
      {"embedded/endinglast.png", 200, 158},
      {"embedded/icon.png", 32, 32},
  };
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.name);
    QImage img(QString::fromStdString(asset(p.name)));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), p.w);
    EXPECT_EQ(img.height(), p.h);
    // Embedded pictures are plain RGB: transparency comes from the masks only.
    if (std::string(p.name).rfind("embedded/", 0) == 0) {
      EXPECT_FALSE(img.hasAlphaChannel());
    }
  }
}

struct TextArea {
  const char* name;
  int x0, y0, x1, y1;
};

TEST(Assets, ScreensStayDarkWhereTheGameWritesText) {
  // White and yellow text is drawn over these rectangles; bright art under it
  // would make the words unreadable. Judged by the 95th percentile of grey level.
  // clang-format off
  const TextArea areas[] = {
      {"title.jpg", 96, 240, 450, 320},      // start / continue / ranking prompts
      {"ichatch.jpg", 48, 104, 450, 225},    // the queen's lines
      {"ichatch.jpg", 250, 240, 385, 258},   // prompt
      {"clear.jpg", 40, 136, 430, 340},
      {"ranking.jpg", 96, 64, 440, 370},
      {"gameback.jpg", 8, 8, 200, 33},       // game level
      {"gameback.jpg", 328, 8, 497, 49},     // stage and score
      {"gameback.jpg", 16, 368, 193, 417},   // impact
      {"gameback.jpg", 360, 368, 513, 417},  // cocktail
      {"bonuswin.jpg", 60, 68, 245, 125},
      {"staff.jpg", 0, 64, 240, 140},        // credit lines
      {"manual.jpg", 0, 0, 449, 249},
  };
  // clang-format on
  for (const TextArea& a : areas) {
    SCOPED_TRACE(std::string(a.name) + " " + std::to_string(a.x0) + "," + std::to_string(a.y0));
    const QImage img = load(a.name);
    ASSERT_FALSE(img.isNull());
    std::vector<int> grey;
    for (int y = a.y0; y < std::min(a.y1, img.height()); ++y)
      for (int x = a.x0; x < std::min(a.x1, img.width()); ++x) grey.push_back(qGray(img.pixel(x, y)));
    ASSERT_FALSE(grey.empty());
    std::sort(grey.begin(), grey.end());
    EXPECT_LT(grey[grey.size() * 95 / 100], 64);
  }
}

bool pure_black(QRgb c) { return qRed(c) == 0 && qGreen(c) == 0 && qBlue(c) == 0; }
bool pure_white(QRgb c) { return qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255; }

struct Strip {
  const char* colour;
  const char* mask;
  int colour_cells;
  int mask_cells;  // mask cell k serves colour cells k, k + mask_cells, ...
  int min_sprite_height;
};

// Height of the opaque part of one cell, 0 when the cell is empty.
int sprite_height(const QImage& mask, int cell) {
  int top = 32, bottom = -1;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (pure_black(mask.pixel(cell * 32 + x, y))) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  return bottom < 0 ? 0 : bottom - top + 1;
}

TEST(Assets, SpriteStripsAgreeWithTheirMasks) {
  const Strip strips[] = {
      {"embedded/charadata.png", "embedded/charadata_mask.png", 20, 20, 26},
      {"embedded/dazuz.png", "embedded/dazuz_mask.png", 4, 2, 24},
      {"embedded/flash.png", "embedded/flash_mask.png", 3, 3, 20},
  };
  for (const Strip& s : strips) {
    SCOPED_TRACE(s.colour);
    const QImage colour = load(s.colour);
    const QImage mask = load(s.mask);
    ASSERT_EQ(colour.width(), 32 * s.colour_cells);
    ASSERT_EQ(mask.width(), 32 * s.mask_cells);
    ASSERT_EQ(colour.height(), 32);
    ASSERT_EQ(mask.height(), 32);

    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < mask.width(); ++x) {
        const QRgb m = mask.pixel(x, y);
        ASSERT_TRUE(pure_black(m) || pure_white(m)) << "mask pixel " << x << "," << y;
      }
    for (int cell = 0; cell < s.mask_cells; ++cell) {
      SCOPED_TRACE(cell);
      EXPECT_GE(sprite_height(mask, cell), s.min_sprite_height);
    }
    // Transparent exactly where the colour is pure black, in every cell the mask serves.
    for (int cell = 0; cell < s.colour_cells; ++cell) {
      const int mcell = cell % s.mask_cells;
      int mismatches = 0;
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
          const bool transparent = pure_white(mask.pixel(mcell * 32 + x, y));
          if (transparent != pure_black(colour.pixel(cell * 32 + x, y))) ++mismatches;
        }
      EXPECT_EQ(mismatches, 0) << "colour cell " << cell << " against mask cell " << mcell;
    }
  }
}

TEST(Assets, SpriteFramesDifferWherePosesChange) {
  // Two frames of one dancer must not be the same picture, or the dance freezes;
  // the shut-eye hero frames must differ from the open-eye ones inside the same outline.
  const QImage chara = load("embedded/charadata.png");
  const QImage dazuz = load("embedded/dazuz.png");
  auto cell = [](const QImage& img, int k) { return img.copy(k * 32, 0, 32, 32); };
  for (int k = 0; k < 20; k += 2) {
    SCOPED_TRACE(k);
    EXPECT_NE(cell(chara, k), cell(chara, k + 1));
  }
  EXPECT_NE(cell(dazuz, 0), cell(dazuz, 2));
  EXPECT_NE(cell(dazuz, 1), cell(dazuz, 3));
  EXPECT_NE(cell(dazuz, 0), cell(dazuz, 1));
}

TEST(Assets, NextWindowsKeepTheMiddleThirdFree) {
  // The lettering's black outline sits at both ends and never in pixels 32..63
  // of the long side, where the next girl is drawn.
  struct Window {
    const char* name;
    bool horizontal;
  };
  const Window windows[] = {{"embedded/nextwin_h.png", true},
                            {"embedded/nextwin_right.png", false},
                            {"embedded/nextwin_left.png", false}};
  for (const Window& w : windows) {
    SCOPED_TRACE(w.name);
    const QImage img = load(w.name);
    int ink[3] = {0, 0, 0};
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QRgb c = img.pixel(x, y);
        if (qRed(c) < 30 && qGreen(c) < 30 && qBlue(c) < 30) ++ink[(w.horizontal ? x : y) / 32];
      }
    EXPECT_GT(ink[0], 20);
    EXPECT_EQ(ink[1], 0);
    EXPECT_GT(ink[2], 20);
  }
}

TEST(Assets, IconUsesAtMostSixteenColours) {
  const QImage icon = load("embedded/icon.png");
  QSet<QRgb> colours;
  for (int y = 0; y < icon.height(); ++y)
    for (int x = 0; x < icon.width(); ++x) colours.insert(icon.pixel(x, y));
  EXPECT_LE(colours.size(), 16);
  EXPECT_GE(colours.size(), 4);  // a real picture, not a blank square
}

std::vector<unsigned char> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t le(const std::vector<unsigned char>& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | b.at(at + i);
  return v;
}

struct PcmInfo {
  uint32_t rate = 0, channels = 0, bits = 0;
  std::vector<int16_t> samples;
};

// Just enough of a RIFF walk to get at our own 16-bit sample data.
PcmInfo read_pcm(const std::string& path) {
  const auto b = read_bytes(path);
  PcmInfo info;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::string id(b.begin() + at, b.begin() + at + 4);
    const uint32_t size = le(b, at + 4, 4);
    if (id == "fmt ") {
      info.channels = le(b, at + 10, 2);
      info.rate = le(b, at + 12, 4);
      info.bits = le(b, at + 22, 2);
    } else if (id == "data") {
      for (size_t i = 0; i + 1 < size && at + 8 + i + 1 < b.size(); i += 2)
        info.samples.push_back(static_cast<int16_t>(le(b, at + 8 + i, 2)));
    }
    at += 8 + size + (size & 1);
  }
  return info;
}

struct SoundCase {
  const char* name;
  long long min_ms, max_ms;
};

TEST(Assets, SoundsHaveTheirLengthsAndAreCleanlyLevelled) {
  const SoundCase sounds[] = {
      {"se_0.wav", 100, 1199},    // dance step
      {"se_1.wav", 300, 749},     // shout
      {"se_2.wav", 600, 1199},    // start fanfare
      {"se_3.wav", 300, 1199},    // vanishing sparkle
      {"se_4.wav", 200, 1199},    // cocktail clink
      {"se_5.wav", 200, 400},     // menu blip, waited for five times in a row
      {"quilm.wav", 2000, 3000},  // maker's jingle
  };
  for (const SoundCase& s : sounds) {
    SCOPED_TRACE(s.name);
    const auto ms = tk::wav_length_ms(asset(s.name));
    ASSERT_TRUE(ms.has_value());
    EXPECT_GE(*ms, s.min_ms);
    EXPECT_LE(*ms, s.max_ms);

    const PcmInfo pcm = read_pcm(asset(s.name));
    EXPECT_TRUE(pcm.rate == 22050 || pcm.rate == 44100);
    EXPECT_EQ(pcm.bits, 16u);
    EXPECT_TRUE(pcm.channels == 1 || pcm.channels == 2);
    ASSERT_GT(pcm.samples.size(), 100u);
    int peak = 0;
    for (int16_t v : pcm.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 8000) << "too quiet";
    EXPECT_LT(peak, 32000) << "clipping";
    // Starts and ends at rest, so there is no click.
    EXPECT_LT(std::abs(pcm.samples.front()), 300);
    EXPECT_LT(std::abs(pcm.samples.back()), 300);
  }
}

struct SmfSummary {
  int format = -1;
  int division = 0;
  std::vector<uint64_t> track_ends;  // tick of each End of Track
  int hanging_notes = 0;             // note-ons never released
  std::set<int> drum_keys;           // keys played on channel 10
  std::set<int> channels;
  uint32_t first_tempo = 0;
};

uint32_t be(const std::vector<unsigned char>& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | b.at(at + i);
  return v;
}

// Walks one of our own files: enough to see where tracks end and which notes sound.
SmfSummary summarize(const std::string& path) {
  const auto b = read_bytes(path);
  SmfSummary s;
  s.format = static_cast<int>(be(b, 8, 2));
  const int ntracks = static_cast<int>(be(b, 10, 2));
  s.division = static_cast<int>(be(b, 12, 2));
  size_t at = 14;
  for (int t = 0; t < ntracks; ++t) {
    const size_t len = be(b, at + 4, 4);
    size_t p = at + 8;
    const size_t end = p + len;
    uint64_t tick = 0;
    int running = 0;
    std::map<std::pair<int, int>, int> on;
    auto vlq = [&]() {
      uint32_t v = 0;
      unsigned char c;
      do {
        c = b.at(p++);
        v = (v << 7) | (c & 0x7F);
      } while (c & 0x80);
      return v;
    };
    while (p < end) {
      tick += vlq();
      int status = b.at(p);
      if (status & 0x80)
        ++p;
      else
        status = running;
      if (status == 0xFF) {
        const int type = b.at(p++);
        const uint32_t n = vlq();
        if (type == 0x51 && s.first_tempo == 0) s.first_tempo = be(b, p, 3);
        p += n;
        if (type == 0x2F) {
          s.track_ends.push_back(tick);
          break;
        }
      } else if (status == 0xF0 || status == 0xF7) {
        p += vlq();
      } else {
        running = status;
        const int kind = status & 0xF0, ch = status & 0x0F;
        const int d1 = b.at(p++);
        const int d2 = (kind == 0xC0 || kind == 0xD0) ? 0 : b.at(p++);
        s.channels.insert(ch);
        if (kind == 0x90 && d2 > 0) {
          ++on[{ch, d1}];
          if (ch == 9) s.drum_keys.insert(d1);
        } else if (kind == 0x80 || (kind == 0x90 && d2 == 0)) {
          --on[{ch, d1}];
        }
      }
    }
    for (const auto& [key, count] : on) s.hanging_notes += count;
    at = end;
  }
  return s;
}

struct TuneCase {
  const char* name;
  long long min_ms, max_ms;
  bool four_on_the_floor;
};

TEST(Assets, TunesHaveTheirLengthsAndEndOnABarLine) {
  // clang-format off
  const TuneCase tunes[] = {
      {"bgm_0.mid", 30000, 60000, true}, {"bgm_1.mid", 30000, 60000, true},
      {"bgm_2.mid", 30000, 60000, true}, {"bgm_3.mid", 30000, 60000, true},
      {"bgm_9.mid", 55000, 65000, true},  // ending scene lasts about 62 s
      {"bgm_A.mid", 20000, 40000, true}, {"bgm_B.mid", 20000, 40000, true},
      {"bgm_D.mid", 3000, 5000, false},  {"bgm_E.mid", 3000, 5000, false},
  };
  // clang-format on
  for (const TuneCase& t : tunes) {
    SCOPED_TRACE(t.name);
    const auto ms = tk::midi_length_ms(asset(t.name));
    ASSERT_TRUE(ms.has_value());
    EXPECT_GE(*ms, t.min_ms);
    EXPECT_LE(*ms, t.max_ms);

    const SmfSummary s = summarize(asset(t.name));
    EXPECT_EQ(s.format, 1);
    ASSERT_GT(s.division, 0);
    ASSERT_FALSE(s.track_ends.empty());
    // Every track closes on the same bar line (4/4) with nothing left sounding,
    // so a loop restarts cleanly.
    for (uint64_t e : s.track_ends) EXPECT_EQ(e, s.track_ends.front());
    EXPECT_EQ(s.track_ends.front() % (4u * s.division), 0u);
    EXPECT_EQ(s.hanging_notes, 0);
    EXPECT_GE(s.channels.size(), 3u);
    if (t.four_on_the_floor) {
      EXPECT_TRUE(s.drum_keys.count(36)) << "no kick drum on channel 10";
      EXPECT_GE(s.drum_keys.size(), 3u);
    }
  }
}

TEST(Assets, StageLoopsAreDifferentAndGrowMoreEnergetic) {
  std::vector<std::vector<unsigned char>> files;
  uint32_t slower_than = UINT32_MAX;  // microseconds per quarter only ever decrease
  for (const char* name : {"bgm_0.mid", "bgm_1.mid", "bgm_2.mid", "bgm_3.mid"}) {
    SCOPED_TRACE(name);
    files.push_back(read_bytes(asset(name)));
    const uint32_t tempo = summarize(asset(name)).first_tempo;
    EXPECT_LT(tempo, slower_than);
    slower_than = tempo;
  }
  for (size_t i = 0; i < files.size(); ++i)
    for (size_t j = i + 1; j < files.size(); ++j) EXPECT_NE(files[i], files[j]);
}

TEST(Assets, RankingTableHasFiveEntriesInTheGamesFormat) {
  const auto bytes = read_bytes(asset("ranking.txt"));
  const std::string text(bytes.begin(), bytes.end());
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  EXPECT_EQ(start, text.size()) << "last line must end with CR LF";
  ASSERT_EQ(lines.size(), 15u);

  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ. ";
  long previous = -1;
  for (int e = 0; e < 5; ++e) {
    SCOPED_TRACE(e);
    const std::string& name = lines[e * 3];
    const std::string& score = lines[e * 3 + 1];
    const std::string& stage = lines[e * 3 + 2];
    EXPECT_EQ(name.size(), 4u);
    EXPECT_EQ(name.find_first_not_of(alphabet), std::string::npos) << name;
    EXPECT_EQ(name.find('\n'), std::string::npos);
    ASSERT_FALSE(score.empty());
    ASSERT_EQ(score.find_first_not_of("0123456789"), std::string::npos) << score;
    const long value = std::stol(score);
    if (previous >= 0) {
      EXPECT_LE(value, previous) << "best first";
    }
    previous = value;
    EXPECT_TRUE(stage == "CLEAR!" || (stage.size() == 1 && stage[0] >= '1' && stage[0] <= '6')) << stage;
  }
}

}  // namespace
