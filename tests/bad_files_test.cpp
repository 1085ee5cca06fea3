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

#include "tests/harness.h"
#include "tests/program_run.h"
#include "tests/ranking_fixture.h"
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

std::string fatal_message_of(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const tk::FatalError& e) {
    return e.what();
  }
  return "";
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
    Form4 splash(h.f);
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

// ---- files that the player's user may not touch ----

// Runs fn in a child process as a user that file modes bind (nobody, when we are root, who writes through
// any mode); returns the message of the fatal error it ended with, or "" when it ended without one.
std::string fatal_message_as_nobody(const std::function<void()>& fn) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    std::string message = "could not become user nobody";
    if (geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0)) message = fatal_message_of(fn);
    if (write(pipe_fds[1], message.data(), message.size()) < 0) _exit(2);
    _exit(0);  // no destructors: the parent owns the folder
  }
  close(pipe_fds[1]);
  std::string message;
  char buffer[512];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child process failed";
  return message;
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

// A program folder that the player cannot write stops the save with a message; the table on disk keeps
// every byte and nothing is left beside it.
TEST_F(BadRankingAccess, ReadOnlyProgramFolderAtSaveStopsTheGameAndKeepsTheTable) {
  finish_game(900, 2);
  ASSERT_EQ(h.f.rankin, 0);
  const std::string before = file_bytes();
  ASSERT_EQ(chmod(h.folder.path.c_str(), 0555), 0);
  const std::string message = fatal_message_as_nobody([&] { h.f.prog_rankingsave(); });
  EXPECT_EQ(message,
            "ranking.txt: the table could not be saved: cannot write " + file_path() + ": Permission denied");
  EXPECT_EQ(file_bytes(), before);
  EXPECT_TRUE(stray_files().empty());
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
