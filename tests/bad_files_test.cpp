// Damaged files beside the program: screen pictures cut short or of another kind, and a ranking.txt that
// the player's user cannot read or replace. (Missing pictures and damaged tables have their tests beside
// start-up and the ranking file.)
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>

#include "tests/harness.h"
#include "tests/ranking_fixture.h"
#include "tests/sound_fixtures.h"
#include "tests/support/as_player.h"
#include "tests/support/fatal_message.h"
#include "tests/support/program_run.h"
#include "windows/form3.h"
#include "windows/form4.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The same picture in another file format, as a player's tool might save it.
std::string reencoded(const std::string& jpeg_path, const char* format) {
  QImage image(QString::fromStdString(jpeg_path));
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return out.toStdString();
}

struct Damage {
  const char* what;
  std::function<std::string(const std::string&)> make;  // from the shipped bytes
};

const Damage kDamages[] = {
    {"cut in half", [](const std::string& b) { return b.substr(0, b.size() / 2); }},
    {"only its header", [](const std::string& b) { return b.substr(0, 700); }},
    {"without its last two bytes", [](const std::string& b) { return b.substr(0, b.size() - 2); }},
    {"empty", [](const std::string&) { return std::string(); }},
    {"a JPEG start, then noise",
     [](const std::string& b) { return b.substr(0, 2) + std::string(4000, '\x5A'); }},
    {"binary garbage", [](const std::string& b) { return std::string(b.size(), '\x81'); }},
};

// A screen picture cut short or holding no picture ends start-up with a message naming it, and the file is
// left as it was. Regression: a JPEG cut short used to load without a word, grey below the cut.
TEST(BadPictures, DamagedScreenPictureIsFatalAndNamesTheFile) {
  const char* files[] = {"title.jpg", "gameback.jpg", "bonuswin.jpg",
                         "go_g.jpg",  "ending.jpg",   "ranking.jpg"};
  int n = 0;
  for (const Damage& d : kDamages) {
    const char* file = files[n++ % std::size(files)];
    SCOPED_TRACE(std::string(file) + " " + d.what);
    Harness h;
    const std::string damaged = d.make(bytes_of(h.path(file)));
    put(h.path(file), damaged);
    const std::string message = fatal_message_of([&] { h.load(); });
    EXPECT_THAT(message,
                HasSubstr("cannot load picture " + std::string(file) + ": not a picture that can be read"));
    EXPECT_FALSE(h.f.win.visible());
    EXPECT_EQ(bytes_of(h.path(file)), damaged);
  }
}

// A picture stored in another format under its .jpg name is read by its content and shown as it is.
TEST(BadPictures, PictureOfAnotherFormatIsShown) {
  Harness h;
  const QImage ranking(QString::fromStdString(h.path("ranking.jpg")));
  const QImage clear(QString::fromStdString(h.path("clear.jpg")));
  put(h.path("ranking.jpg"), reencoded(h.path("ranking.jpg"), "PNG"));
  put(h.path("clear.jpg"), reencoded(h.path("clear.jpg"), "BMP"));
  h.boot_to_title();
  EXPECT_EQ(h.f.pic_ranking.picture().image(), ranking.convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(h.f.pic_clear.picture().image(), clear.convertToFormat(QImage::Format_RGB32));
}

// The splash and how-to-play pictures follow the same rule when their windows load them.
TEST(BadPictures, CutShortWindowPicturesAreFatal) {
  {
    Harness h;
    put(h.path("staff.jpg"), bytes_of(h.path("staff.jpg")).substr(0, 3000));
    Form4 splash(h.f.sys);
    EXPECT_THAT(fatal_message_of([&] { splash.Form_Load(); }), HasSubstr("staff.jpg: not a picture"));
  }
  {
    Harness h;
    h.boot_to_title();
    put(h.path("manual.jpg"), bytes_of(h.path("manual.jpg")).substr(0, 3000));
    EXPECT_THAT(fatal_message_of([&] { h.click(h.f.mnb_help[0]); }), HasSubstr("manual.jpg: not a picture"));
  }
}

// The built program ends with the message and a failure status on a cut picture, and plays on with a
// picture of another format.
TEST(BadPicturesProgram, CutShortPictureEndsTheProgramAndAnotherFormatPlays) {
  {
    ProgramFolder folder;
    const std::string cut = folder.read("title.jpg").substr(0, 20000);
    folder.write("title.jpg", cut);
    const ProgramResult r = run_headless(folder, {}, 15000);
    ASSERT_TRUE(r.finished) << "the program should have ended by itself";
    EXPECT_FALSE(r.crashed) << r.errors;
    EXPECT_NE(r.exit_code, 0);
    EXPECT_THAT(r.errors, HasSubstr("cannot load picture title.jpg: not a picture that can be read"));
    EXPECT_EQ(folder.read("title.jpg"), cut);
  }
  {
    ProgramFolder folder;
    folder.write("gameover.jpg", reencoded(folder.file("gameover.jpg"), "PNG"));
    const ProgramResult r = run_headless(folder, {{"KOSTRAVE_EXIT_AT_TITLE", "1"}}, 20000);
    ASSERT_TRUE(r.finished) << "the title was not reached in time";
    EXPECT_EQ(r.exit_code, 0) << r.errors;
  }
}

// A JPEG whose frame header declares a picture of width x height: a few kilobytes that would decode to
// gigabytes.
std::string declaring_size(const std::string& jpeg, int width, int height) {
  std::string out = jpeg;
  for (std::size_t i = 2; i + 9 < out.size(); ++i) {
    const auto marker = static_cast<unsigned char>(out[i + 1]);
    if (out[i] != '\xFF' || (marker != 0xC0 && marker != 0xC1 && marker != 0xC2)) continue;
    out[i + 5] = static_cast<char>(height >> 8);
    out[i + 6] = static_cast<char>(height & 0xFF);
    out[i + 7] = static_cast<char>(width >> 8);
    out[i + 8] = static_cast<char>(width & 0xFF);
    return out;
  }
  return "";
}

// A picture past the bounds ends start-up with a message that says why, before it is read or decoded.
// Regression: a 2 GB title.jpg was read whole (2.1 GB, 5.7 s) and a 20000 x 20000 one was refused only as
// "not a picture that can be read".
TEST(BadPictures, PictureTooLargeIsFatalAndSaysWhy) {
  {
    Harness h;
    const std::string huge = declaring_size(bytes_of(h.path("title.jpg")), 20000, 20000);
    ASSERT_FALSE(huge.empty());
    put(h.path("title.jpg"), huge);
    EXPECT_THAT(fatal_message_of([&] { h.load(); }),
                HasSubstr("cannot load picture title.jpg: too large: 20000 × 20000 ("));
  }
  // Each side at most 4096, and at most 4 M pixels (2048 × 2048).
  for (const auto& [width, height] : {std::pair{4096, 4097}, std::pair{4097, 16}, std::pair{2049, 2048}}) {
    Harness h;
    put(h.path("ending.jpg"), declaring_size(bytes_of(h.path("ending.jpg")), width, height));
    EXPECT_THAT(fatal_message_of([&] { h.load(); }),
                HasSubstr("cannot load picture ending.jpg: too large: " + std::to_string(width) + " × " +
                          std::to_string(height) + " ("));
  }
  {
    Harness h;
    fs::resize_file(h.path("title.jpg"), 2147483648);  // sparse: costs no disk
    EXPECT_THAT(fatal_message_of([&] { h.load(); }),
                HasSubstr("cannot load picture title.jpg: too large: 2147483648 bytes ("));
  }
  {
    // Just within the bounds a picture loads, and so does a file of 16 MB.
    Harness h;
    QImage big(4096, 1024, QImage::Format_RGB32);
    big.fill(Qt::white);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(big.save(&buffer, "JPG"));
    put(h.path("go_o.jpg"), jpeg.toStdString());
    std::string file = bytes_of(h.path("staff.jpg"));
    file.resize(16 << 20, '\0');  // padding after the end of the picture
    put(h.path("staff.jpg"), file);
    h.load();
    EXPECT_EQ(h.f.pic_go[1].picture().width_px(), 4096);
  }
}

// ---- sound files whose header is absurd ----

// The credit jingle declaring 1 Hz (33 minutes of a 4 KB file) or longer than five minutes does not
// open: the credit lasts its timer's 2000 ms. Regression: the credit held the menus off for 33 minutes.
TEST(BadSounds, AbsurdCreditJingleLeavesTheCreditItsTwoSeconds) {
  for (const auto& [what, rate, bits, bytes] :
       {std::tuple{"1 Hz", 1u, 16, 4000u}, std::tuple{"6 minutes", 4000u, 8, 4000u * 360}}) {
    SCOPED_TRACE(what);
    Harness h;
    fixtures::write_wav_declaring(h.path("quilm.wav"), rate, 1, static_cast<std::uint16_t>(bits), bytes);
    h.load();
    ASSERT_TRUE(h.run_until([&] { return h.f.scene == kv::scene_title; }, 10000));
    EXPECT_EQ(h.now(), 2000);
    ASSERT_EQ(h.count("quilm.wav", "open"), 1);
    for (const tk::MediaLogEntry& e : h.sys.media_log()) {
      if (e.file == "quilm.wav" && e.command == "open") {
        EXPECT_FALSE(e.ok);
      }
    }
  }
}

// An effect with no channels, a 1 Hz rate or two formats leaves its channel silent: playing it sounds
// nothing, and a wait on it returns at once. Regression: a se_3.wav with a second fmt chunk was measured
// by it as 24 s, while the mixer would have played it by the first for 17 minutes.
TEST(BadSounds, AbsurdEffectLeavesItsChannelSilent) {
  Harness h;
  fixtures::write_wav_declaring(h.path("se_1.wav"), 1, 1, 16, 4000);
  fixtures::write_wav_declaring(h.path("se_2.wav"), 22050, 0, 16, 4000);
  fixtures::write_wav_with_two_formats(h.path("se_3.wav"), 4u << 20);
  h.boot_to_title();
  for (int se : {1, 2, 3}) {
    SCOPED_TRACE(se);
    EXPECT_FALSE(h.f.mmc_gamese[se].is_open());
    h.f.prog_seplay(se);
    const long long before = h.now();
    h.f.prog_sewait(se);
    EXPECT_EQ(h.now(), before);
    EXPECT_EQ(h.f.mmc_gamese[se].mode(), tk::kModeStop);
  }
  EXPECT_TRUE(h.f.mmc_gamese[0].is_open());
}

// The built program with each hostile file in place: a sound is left silent and the title comes, a
// picture ends start-up with its reason, and memory stays far below what the file declares.
TEST(BadFilesProgram, HostileFilesKeepTheProgramWithinItsMemory) {
  struct Hostile {
    const char* file;
    std::function<void(const ProgramFolder&)> make;
    int exit_code;
    const char* message;
  };
  const Hostile cases[] = {
      {"se_1.wav at 1 Hz",
       [](const ProgramFolder& f) { fixtures::write_wav_declaring(f.file("se_1.wav"), 1, 1, 16, 4000); }, 0,
       ""},
      {"se_1.wav with a 4 kHz 8-bit fmt chunk, then a CD-quality one, and 4 MB of data",
       [](const ProgramFolder& f) { fixtures::write_wav_with_two_formats(f.file("se_1.wav"), 4u << 20); }, 0,
       ""},
      {"quilm.wav at 1 Hz",
       [](const ProgramFolder& f) { fixtures::write_wav_declaring(f.file("quilm.wav"), 1, 1, 16, 4000); }, 0,
       ""},
      {"bgm_B.mid of eleven minutes",
       [](const ProgramFolder& f) { fixtures::write_midi(f.file("bgm_B.mid"), 11 * 60 * 1000); }, 0, ""},
      {"title.jpg of 2 GB", [](const ProgramFolder& f) { fs::resize_file(f.file("title.jpg"), 2147483648); },
       1, "cannot load picture title.jpg: too large: 2147483648 bytes"},
      {"title.jpg of 20000 x 20000",
       [](const ProgramFolder& f) {
         f.write("title.jpg", declaring_size(f.read("title.jpg"), 20000, 20000));
       },
       1, "cannot load picture title.jpg: too large: 20000 × 20000"},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.file);
    ProgramFolder folder;
    c.make(folder);
    const ProgramResult r = run_spawned(folder, {{"KOSTRAVE_EXIT_AT_TITLE", "1"}}, 20000);
    ASSERT_TRUE(r.finished) << "the program did not end by itself: " << r.errors;
    EXPECT_FALSE(r.crashed) << r.errors;
    EXPECT_EQ(r.exit_code, c.exit_code) << r.errors;
    EXPECT_THAT(r.errors, HasSubstr(c.message));
    EXPECT_GT(r.peak_rss_kb, 0) << "no peak memory from /usr/bin/time";
    EXPECT_LT(r.peak_rss_kb, 150 * 1024) << "peak resident memory in kB";
  }
}

// ---- files that the player's user may not touch ----

// Runs fn in a child process as a user that file modes bind (nobody, when we are root, who writes through
// any mode); returns the message of the fatal error it ended with, or "" when it ended without one.
std::string fatal_message_as_nobody(const std::function<void()>& fn) {
  return as_player([&] { return fatal_message_of(fn); });
}

// A picture file that is there but cannot be opened says so, not that it holds no picture; a missing one
// is still "file not found".
TEST(BadPictures, PictureThatCannotBeOpenedSaysSo) {
  {
    Harness h;
    fs::remove(h.path("title.jpg"));
    fs::create_directory(h.path("title.jpg"));
    EXPECT_THAT(fatal_message_of([&] { h.load(); }),
                HasSubstr("cannot load picture title.jpg: cannot open: Is a directory"));
  }
  {
    // A named pipe that nobody writes would hold start-up for good if it were read.
    Harness h;
    fs::remove(h.path("clear.jpg"));
    ASSERT_EQ(mkfifo(h.path("clear.jpg").c_str(), 0644), 0);
    EXPECT_THAT(fatal_message_of([&] { h.load(); }),
                HasSubstr("cannot load picture clear.jpg: cannot open: not a plain file"));
  }
  {
    Harness h;
    ASSERT_EQ(chmod(h.folder.path.c_str(), 0755), 0);
    ASSERT_EQ(chmod(h.path("gameback.jpg").c_str(), 0), 0);
    EXPECT_THAT(fatal_message_as_nobody([&] { h.load(); }),
                HasSubstr("cannot load picture gameback.jpg: cannot open: Permission denied"));
  }
}

class BadRankingAccess : public RankingTest {
 protected:
  void SetUp() override {
    RankingTest::SetUp();
    write_table(entries_with_scores({500, 400, 300, 200, 100}));
    ASSERT_EQ(chmod(h.folder.path.c_str(), 0755), 0);
  }
  void TearDown() override { chmod(h.folder.path.c_str(), 0755); }
};

// The save as the player: a ranking.txt they may not write stops the game with a message and keeps every
// byte, wherever it lies; one they may write in a folder they may not (a shared install) is saved in place.
// Regression: a read-only ranking.txt in a writable folder was replaced without a word, and a shared
// install could not be saved at all.
TEST_F(BadRankingAccess, SaveAsThePlayerWritesOnlyWhatTheyMayWrite) {
  struct Case {
    const char* what;
    mode_t file_mode;
    mode_t folder_mode;
    bool saved;
  };
  const Case cases[] = {
      {"read-only file, writable folder", 0444, 0777, false},
      {"read-only file, read-only folder", 0444, 0555, false},
      {"writable file, read-only folder", 0666, 0555, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    chmod(h.folder.path.c_str(), 0755);
    write_table(entries_with_scores({500, 400, 300, 200, 100}));
    finish_game(900, 2);
    ASSERT_EQ(h.f.rankin, 0);
    const std::string before = file_bytes();
    ASSERT_EQ(chmod(file_path().c_str(), c.file_mode), 0);
    ASSERT_EQ(chmod(h.folder.path.c_str(), c.folder_mode), 0);
    const std::string message = fatal_message_as_nobody([&] { h.f.prog_rankingsave(); });
    EXPECT_TRUE(stray_files().empty());
    struct stat st {};
    ASSERT_EQ(stat(file_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.file_mode);
    if (!c.saved) {
      EXPECT_EQ(message, "ranking.txt: the table could not be saved: cannot write " + file_path() +
                             ": Permission denied");
      EXPECT_EQ(file_bytes(), before);
      continue;
    }
    EXPECT_EQ(message, "");
    finish_game(0, 0);
    EXPECT_EQ(scores(), (std::vector<int>{900, 500, 400, 300, 200}));
    EXPECT_EQ(h.f.rankname[0], "AAAA");
  }
}

// A ranking.txt that the player may not read stops the game when the ranking opens, and stays as it was.
TEST_F(BadRankingAccess, UnreadableFileStopsTheGameAndStaysAsItWas) {
  const std::string before = file_bytes();
  ASSERT_EQ(chmod(file_path().c_str(), 0), 0);
  const std::string message = fatal_message_as_nobody([&] { finish_game(900, 2); });
  chmod(file_path().c_str(), 0644);
  EXPECT_EQ(message, "ranking.txt: cannot be opened for reading");
  EXPECT_EQ(file_bytes(), before);
}

}  // namespace
