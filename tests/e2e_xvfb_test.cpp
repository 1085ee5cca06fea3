// The built program under Xvfb, played as a player would: keys through the X server, a screenshot at
// every step checked against the screen pictures, and the floor read off the screen so that the player
// can line up three girls and shout. Screenshots of a failed test are kept; the failure names the folder.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStringList>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness.h"
#include "tests/support/program_run.h"
#include "toolkit/qt/real_platform.h"

namespace {

namespace fs = std::filesystem;

bool on_path(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// An X server of our own on a display it picks itself (-displayfd), stopped again at the end.
class XServer {
 public:
  // A server that reported a display but does not answer on it (seen once when several start together)
  // is stopped and started again.
  XServer() {
    for (int attempt = 0; attempt < 3 && display_.empty(); ++attempt) {
      if (start_once() && answers()) return;
      stop();
      display_.clear();
    }
  }
  ~XServer() { stop(); }
  const std::string& display() const { return display_; }

 private:
  bool start_once() {
    // -noreset: by default the server resets when its last client leaves, and a client that connects
    // meanwhile (the program, just after xdpyinfo's look) is refused.
    process_.start("Xvfb",
                   {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"});
    if (!process_.waitForStarted(5000)) return false;
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (!out.contains('\n') && clock.elapsed() < 15000 && process_.state() == QProcess::Running) {
      process_.waitForReadyRead(500);
      out += process_.readAllStandardOutput();
    }
    if (out.contains('\n')) display_ = ":" + out.trimmed().toStdString();
    return !display_.empty();
  }
  bool answers() {
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(display_));
    probe.setProcessEnvironment(env);
    probe.start("xdpyinfo", {});
    return probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0 && process_.state() == QProcess::Running;
  }
  void stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(3000)) {
      process_.kill();
      process_.waitForFinished(2000);
    }
  }
  QProcess process_;
  std::string display_;
};

struct ToolRun {
  int code = -1;
  QByteArray out;
  std::string err;
};

ToolRun run_tool(const std::string& display, const QString& program, const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", QString::fromStdString(display));
  p.setProcessEnvironment(env);
  p.start(program, args);
  ToolRun r;
  if (!p.waitForStarted(5000)) return r;
  if (!p.waitForFinished(15000)) {
    p.kill();
    p.waitForFinished(2000);
    return r;
  }
  r.code = p.exitCode();
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError().toStdString();
  return r;
}

// ---- what the screen shows ----

constexpr int kScreenW = 512;
constexpr int kScreenH = 416;
// Places on the screen, in pixels (a layout's twips / 15).
constexpr int kFloorX = 112, kFloorY = 64;  // the floor's 9 by 9 cells of 32 pixels
constexpr int kGameOverX = kFloorX + 16, kGameOverY = kFloorY + 112;
const QRect kNextWindows[4] = {{208, 8, 96, 40}, {416, 160, 40, 96}, {208, 368, 96, 40}, {56, 160, 40, 96}};
const QRect kScoreLabel{400, 24, 97, 25};
const QRect kIntroPrompt{120, 240, 265, 25};  // "HIT 'Z' KEY" on the stage intro
const QRect kNameBoxes{184, 336, 164, 41};    // the four letters of a new ranking entry
const QRect kEdge{0, 40, 48, 320};

// Mean difference per channel (0..255) of two pictures over the area they share, on every second pixel.
double difference(const QImage& a, const QImage& b) {
  const int w = std::min(a.width(), b.width());
  const int h = std::min(a.height(), b.height());
  long long sum = 0;
  long long n = 0;
  for (int y = 0; y < h; y += 2) {
    for (int x = 0; x < w; x += 2) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
      n += 3;
    }
  }
  return n == 0 ? 255 : static_cast<double>(sum) / static_cast<double>(n);
}

int count_pixels(const QImage& image, const QRect& r, const std::function<bool(QRgb)>& is) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) n += is(image.pixel(x, y));
  }
  return n;
}

bool yellow(QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 80; }
bool red(QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80; }

QImage asset(const std::string& name) {
  return QImage(QString::fromStdString(std::string(KOSTRAVE_SOURCE_DIR) + "/assets/" + name))
      .convertToFormat(QImage::Format_RGB32);
}

// The full-window screens by their pictures; the credit is a white field with the maker's logo.
struct ScreenPicture {
  const char* name;
  QImage picture;
};

std::vector<ScreenPicture> screen_pictures() {
  QImage white(kScreenW, kScreenH, QImage::Format_RGB32);
  white.fill(Qt::white);
  return {{"credit", white},
          {"title", asset("title.jpg")},
          {"intro", asset("ichatch.jpg")},
          {"play", asset("gameback.jpg")},
          {"clear", asset("clear.jpg")},
          {"ranking", asset("ranking.jpg")},
          {"ending", asset("ending.jpg")}};
}

// ---- the floor as the player sees it ----

using Grid = std::array<std::array<int, 9>, 9>;  // [column][row], chara codes as the game keeps them

constexpr int kSideX[4] = {0, 1, 0, -1};
constexpr int kSideY[4] = {-1, 0, 1, 0};
const char* const kSideKey[4] = {"Up", "Right", "Down", "Left"};

struct FloorView {
  Grid area{};
  int hero_x = -1, hero_y = -1;
  int next[4] = {};
};

// What each cell and each NEXT window can look like on stage 1, drawn by the game's own stores.
class FloorReader {
 public:
  FloorReader() {
    Harness h;
    h.f.stage = 0;
    tile_ = h.expected_tile();
    for (int code = 1; code <= 9; ++code) {
      for (int frame = 0; frame < 2; ++frame) cells_.push_back({code, h.expected_chara(code, frame)});
    }
    for (int frame = 0; frame < 2; ++frame) cells_.push_back({kHero, h.expected_chara(0, frame)});
    for (int c = 0; c < 4; ++c) cells_.push_back({kHero, h.expected_dazuz(c)});
    cells_.push_back({0, tile_});
    // The NEXT windows as prog_nextchara draws them, for every colour.
    h.f.color_max = 6;
    for (int side = 0; side < 4; ++side) {
      for (int tries = 0; tries < 500 && next_[side].size() < 6; ++tries) {
        h.f.prog_nextchara(side);
        const int code = h.f.nextchara[side];
        bool known = false;
        for (const auto& [c, image] : next_[side]) known = known || c == code;
        if (!known)
          next_[side].push_back({code, h.f.pic_nextwin[side].image().convertToFormat(QImage::Format_RGB32)});
      }
    }
  }

  // The floor of a play screen, or nothing while something covers it (a light, the GO letters, a blink).
  std::optional<FloorView> read(const QImage& screen) const {
    FloorView v;
    int heroes = 0;
    for (int x = 0; x < 9; ++x) {
      for (int y = 0; y < 9; ++y) {
        const QImage cell = screen.copy(kFloorX + 32 * x, kFloorY + 32 * y, 32, 32);
        const std::optional<int> code = best(cells_, cell);
        if (!code) return std::nullopt;
        if (*code == kHero) {
          ++heroes;
          v.hero_x = x;
          v.hero_y = y;
        } else {
          v.area[x][y] = *code;
        }
      }
    }
    if (heroes != 1) return std::nullopt;
    for (int side = 0; side < 4; ++side) {
      const std::optional<int> code = best(next_[side], screen.copy(kNextWindows[side]));
      if (!code) return std::nullopt;
      v.next[side] = *code;
    }
    return v;
  }

 private:
  static constexpr int kHero = -1;
  using Candidates = std::vector<std::pair<int, QImage>>;

  static std::optional<int> best(const Candidates& candidates, const QImage& seen) {
    double best_diff = 1e9;
    int code = 0;
    for (const auto& [c, image] : candidates) {
      const double d = difference(image, seen);
      if (d < best_diff) {
        best_diff = d;
        code = c;
      }
    }
    if (best_diff > 6) return std::nullopt;
    return code;
  }

  QImage tile_;
  Candidates cells_;
  Candidates next_[4];
};

bool inside(int x, int y) { return x >= 0 && x <= 8 && y >= 0 && y <= 8; }

// Whether a shout would mark anyone: three girls of one colour in a straight line.
bool has_run(const Grid& a) {
  const int dx[4] = {1, 1, 0, -1};
  const int dy[4] = {0, 1, 1, 1};
  for (int x = 0; x < 9; ++x) {
    for (int y = 0; y < 9; ++y) {
      const int v = a[x][y];
      if (v < 1 || v > 6) continue;
      for (int d = 0; d < 4; ++d) {
        int n = 1;
        while (n < 3 && inside(x + n * dx[d], y + n * dy[d]) && a[x + n * dx[d]][y + n * dy[d]] == v) ++n;
        if (n >= 3) return true;
      }
    }
  }
  return false;
}

// The dance's rule, to look ahead: on each side the nearest character steps closer, or the NEXT girl
// walks in on an empty line; `blocked` counts the sides where nothing can move.
Grid dance(Grid a, int hx, int hy, const int next[4], int& blocked) {
  blocked = 0;
  for (int s = 0; s < 4; ++s) {
    int x = hx, y = hy;
    bool found = false;
    while (inside(x + kSideX[s], y + kSideY[s])) {
      x += kSideX[s];
      y += kSideY[s];
      if (a[x][y] > 0) {
        found = true;
        break;
      }
    }
    const int distance = s % 2 == 0 ? std::abs(y - hy) : std::abs(x - hx);
    if ((found && distance == 1) || (!found && distance == 0) || a[x][y] > 8) {
      ++blocked;
    } else if (found) {
      const int v = a[x][y];
      a[x][y] = 0;
      const int tx = v == 8 ? hx + kSideX[s] : x - kSideX[s];
      const int ty = v == 8 ? hy + kSideY[s] : y - kSideY[s];
      a[tx][ty] = v;
    } else {
      a[x][y] = next[s];
    }
  }
  return a;
}

// The next key towards a floor with three in a row: X when there is one, else the first step of the
// shortest plan of up to four moves and dances that makes one (girls that enter later are unknown),
// else a safe dance or a step to a free side, or a cocktail when walled in.
std::string choose_key(const FloorView& v, std::mt19937& rng) {
  if (has_run(v.area)) return "x";
  constexpr int kUnknown[4] = {7, 7, 7, 7};  // moves like a girl, never lines up
  int best_len = 99;
  int best_first = -1;
  std::function<void(const Grid&, int, int, const int*, int, int)> search =
      [&](const Grid& g, int x, int y, const int* next, int depth, int first) {
        if (depth >= 4 || depth + 1 >= best_len) return;
        for (int act = 0; act < 5; ++act) {
          const int f = depth == 0 ? act : first;
          if (act < 4) {
            const int tx = x + kSideX[act], ty = y + kSideY[act];
            if (inside(tx, ty) && g[tx][ty] == 0) search(g, tx, ty, next, depth + 1, f);
            continue;
          }
          int blocked = 0;
          const Grid d = dance(g, x, y, next, blocked);
          if (blocked == 4) continue;
          if (has_run(d)) {
            best_len = depth + 1;
            best_first = f;
          } else {
            search(d, x, y, kUnknown, depth + 1, f);
          }
        }
      };
  search(v.area, v.hero_x, v.hero_y, v.next, 0, -1);
  if (best_first == 4) return "z";
  if (best_first >= 0) return kSideKey[best_first];
  std::vector<int> free_sides;
  for (int s = 0; s < 4; ++s) {
    const int x = v.hero_x + kSideX[s], y = v.hero_y + kSideY[s];
    if (inside(x, y) && v.area[x][y] == 0) free_sides.push_back(s);
  }
  if (free_sides.empty()) return "c";
  if (free_sides.size() > 1 && rng() % 2 == 0) return "z";
  return kSideKey[free_sides[rng() % free_sides.size()]];
}

// ---- the player at the X server ----

class Player {
 public:
  // `in_child` runs in the program's process before it starts (to set a limit).
  Player(const XServer& x, const ProgramFolder& folder, const std::map<std::string, std::string>& env,
         const std::function<void()>& in_child = nullptr)
      : display_(x.display()) {
    std::map<std::string, std::string> on_display = env;
    on_display.emplace("DISPLAY", display_);
    if (in_child) program_.setChildProcessModifier(in_child);
    start_program(program_, folder, program_environment("xcb", on_display));
  }
  ~Player() {
    if (program_.state() != QProcess::NotRunning) {
      program_.kill();
      program_.waitForFinished(3000);
    }
    // Whatever check failed, the screenshots stay for a look; else they go with shots_.
    if (::testing::Test::HasFailure() && !kept_) {
      std::fprintf(stderr, "screenshots of this failed test kept in %s\n", shots().c_str());
    }
  }

  // Where the screenshots are; asking keeps them, for a failure message.
  std::string shots() {
    shots_.keep();
    kept_ = true;
    return shots_.path;
  }
  std::string errors() { return errors_ += program_.readAllStandardError().toStdString(); }

  // Polls until the window with this exact name exists; its id, or "".
  std::string find_window(const std::string& name, int bound_ms) {
    QElapsedTimer clock;
    clock.start();
    do {
      const ToolRun r =
          run_tool(display_, "xdotool", {"search", "--name", QString::fromStdString("^" + name + "$")});
      const QList<QByteArray> ids = r.out.trimmed().split('\n');
      if (r.code == 0 && !ids.isEmpty() && !ids.last().isEmpty()) return ids.last().toStdString();
      program_.waitForFinished(100);  // between looks; returns at once if the program ends
    } while (clock.elapsed() < bound_ms && program_.state() != QProcess::NotRunning);
    return "";
  }

  // Polls until the program shows a window beside its main window (a message box, whatever its title);
  // its id, or "".
  std::string find_other_window(int bound_ms) {
    QElapsedTimer clock;
    clock.start();
    do {
      const ToolRun r = run_tool(display_, "xdotool",
                                 {"search", "--onlyvisible", "--pid", QString::number(program_.processId())});
      for (const QByteArray& id : r.out.trimmed().split('\n')) {
        if (!id.isEmpty() && id.toStdString() != window_) return id.toStdString();
      }
      program_.waitForFinished(100);  // between looks; returns at once if the program ends
    } while (clock.elapsed() < bound_ms && program_.state() != QProcess::NotRunning);
    return "";
  }

  bool attach(int bound_ms) {
    window_ = find_window("KOSTRAVE VEZAD for Windows", bound_ms);
    return !window_.empty();
  }

  // Without a window manager nothing gets the focus by itself. windowfocus may report BadMatch and still
  // have worked.
  void focus(const std::string& window) {
    run_tool(display_, "xdotool", {"windowfocus", "--sync", QString::fromStdString(window)});
  }

  void key(const std::string& keysym, const std::string& window = "") {
    focus(window.empty() ? window_ : window);
    run_tool(display_, "xdotool", {"key", "--clearmodifiers", QString::fromStdString(keysym)});
  }

  // The main window's client area (the screens sit below the menu bar), from a fresh screenshot that is
  // saved as the next step.
  QImage screen(const std::string& step) {
    const ToolRun r = run_tool(display_, "import", {"-window", "root", "png:-"});
    QImage root;
    root.loadFromData(r.out, "PNG");
    root = root.convertToFormat(QImage::Format_RGB32);
    char name[64];
    std::snprintf(name, sizeof name, "/%03d-", ++shot_count_);
    root.save(QString::fromStdString(shots_.path + name + step + ".png"));
    const ToolRun g =
        run_tool(display_, "xdotool", {"getwindowgeometry", "--shell", QString::fromStdString(window_)});
    int x = 0, y = 0, h = 0;
    for (const QByteArray& line : g.out.split('\n')) {
      if (line.startsWith("X=")) x = line.mid(2).toInt();
      if (line.startsWith("Y=")) y = line.mid(2).toInt();
      if (line.startsWith("HEIGHT=")) h = line.mid(7).toInt();
    }
    return root.copy(x, y + h - kScreenH, kScreenW, kScreenH);
  }

  // The screen whose picture the left edge shows: nothing of any screen's own is drawn there, beside the
  // play screen's corner labels.
  std::string screen_name(const QImage& screen) const {
    std::string name = "none";
    double best = 1e9;
    for (const ScreenPicture& s : pictures_) {
      const double d = difference(s.picture.copy(kEdge), screen.copy(kEdge));
      if (d < best) {
        best = d;
        name = s.name;
      }
    }
    return best < 8 ? name : "none";
  }

  // Polls screenshots until the named screen shows and `also` holds; the last screen seen.
  std::optional<QImage> wait_for(const std::string& name, int bound_ms,
                                 const std::function<bool(const QImage&)>& also = nullptr) {
    QElapsedTimer clock;
    clock.start();
    do {
      QImage s = screen(name);
      if (screen_name(s) == name && (!also || also(s))) return s;
      last_seen_ = screen_name(s);
    } while (clock.elapsed() < bound_ms && program_.state() != QProcess::NotRunning);
    return std::nullopt;
  }
  const std::string& last_seen() const { return last_seen_; }

  // Presses the key, again every second and a half, until the named screen shows and `also` holds: a key
  // that comes while the game is busy is dropped, and a player presses again.
  bool press_until(const std::string& keysym, const std::string& name, int bound_ms,
                   const std::function<bool(const QImage&)>& also = nullptr) {
    QElapsedTimer clock;
    clock.start();
    do {
      key(keysym);
      if (wait_for(name, 1500, also)) return true;
    } while (clock.elapsed() < bound_ms && running());
    return false;
  }

  // The floor once nothing covers it (the GO letters slide over the screen's edge too); nothing when
  // another screen has come up.
  std::optional<FloorView> floor(const std::string& step, int bound_ms = 15000) {
    QElapsedTimer clock;
    clock.start();
    do {
      const QImage s = screen(step);
      const std::string name = screen_name(s);
      if (name != "play" && name != "none") return std::nullopt;
      if (auto v = reader_.read(s)) return v;
    } while (clock.elapsed() < bound_ms);
    return std::nullopt;
  }

  // Waits for the program to end by itself; its exit code, or nothing.
  std::optional<int> exit_code(int bound_ms) {
    if (!program_.waitForFinished(bound_ms)) return std::nullopt;
    errors();
    if (program_.exitStatus() == QProcess::CrashExit) return std::nullopt;
    return program_.exitCode();
  }

  bool running() const { return program_.state() != QProcess::NotRunning; }

 private:
  std::string display_;
  QProcess program_;
  std::string window_;
  TempFolder shots_{"e2e-shots"};
  bool kept_ = false;
  int shot_count_ = 0;
  std::string errors_;
  std::string last_seen_;
  std::vector<ScreenPicture> pictures_ = screen_pictures();
  FloorReader reader_;
};

bool same_floor(const FloorView& a, const FloorView& b) {
  return a.area == b.area && a.hero_x == b.hero_x && a.hero_y == b.hero_y;
}

class E2eXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (./test installs it with the package xvfb)";
    ASSERT_TRUE(on_path("xdotool")) << "xdotool is missing";
    ASSERT_TRUE(on_path("import")) << "ImageMagick's import is missing";
    x_ = std::make_unique<XServer>();
    ASSERT_FALSE(x_->display().empty()) << "Xvfb did not start";
  }

  // From the title: Z, the intro until its prompt, Z, the GO show until the floor is free. The floor.
  std::optional<FloorView> start_game(Player& p) {
    p.key("z");
    if (!p.wait_for("intro", 10000,
                    [](const QImage& s) { return count_pixels(s, kIntroPrompt, yellow) > 20; })) {
      ADD_FAILURE() << "the intro's prompt did not show; last screen: " << p.last_seen();
      return std::nullopt;
    }
    // The prompt shows before its sound has ended and the gate opens: press again until the stage opens.
    if (!p.press_until("z", "play", 10000)) {
      ADD_FAILURE() << "the stage did not open; last screen: " << p.last_seen();
      return std::nullopt;
    }
    return p.floor("stage-open", 10000);
  }

  std::unique_ptr<XServer> x_;
};

// After a fatal fault: a message box shows, Enter closes it, the program ends with status 1 and has
// written the message on standard error.
void expect_fatal_box(Player& p, const std::string& message) {
  const std::string box = p.find_other_window(10000);
  ASSERT_FALSE(box.empty()) << "no message box; shots in " << p.shots();
  p.screen("message-box");
  p.key("Return", box);
  const std::optional<int> code = p.exit_code(10000);
  ASSERT_TRUE(code.has_value()) << "the program did not end after OK; shots in " << p.shots();
  EXPECT_EQ(*code, 1);
  EXPECT_NE(p.errors().find(message), std::string::npos) << p.errors();
}

// A whole game at the real program: title, intro, moves, dances and a shout that scores, G, the game-over
// show, a rank-in with a typed name saved by Z, back at the title, and Quit by its shortcut. The program
// folder's name is Shift-JIS, as an archive unpacked on another system leaves it.
TEST_F(E2eXvfb, PlayerPlaysAGameRanksInAndQuits) {
  ProgramFolder folder({}, "\x83\x51\x81\x5B\x83\x80");
  // Low scores, so that the few points of one shout rank in first.
  folder.write("ranking.txt",
               "LOW1\r\n1\r\n1\r\nLOW2\r\n1\r\n1\r\nLOW3\r\n1\r\n1\r\nLOW4\r\n1\r\n1\r\nLOW5\r\n1\r\n1\r\n");
  Player p(*x_, folder, {});
  ASSERT_TRUE(p.attach(20000)) << "the main window did not appear: " << p.errors();
  ASSERT_TRUE(p.wait_for("title", 20000))
      << "no title; last screen " << p.last_seen() << "; shots in " << p.shots();

  std::mt19937 rng(7);
  bool scored = false;
  int dances = 0, moves = 0;
  for (int game = 0; game < 3 && !scored; ++game) {
    std::optional<FloorView> v = start_game(p);
    ASSERT_TRUE(v) << "no floor to read; shots in " << p.shots();
    ASSERT_EQ(v->hero_x, 4);
    ASSERT_EQ(v->hero_y, 4);
    const QImage score_at_start = p.screen("score-at-start").copy(kScoreLabel);
    for (int step = 0; step < 80 && v && !scored; ++step) {
      const std::string key = choose_key(*v, rng);
      p.key(key);
      if (key == "x") {
        // The removal show: blink, stars, then the girls are gone and the score has moved.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000 && !scored) {
          const QImage s = p.screen("shout");
          scored = p.screen_name(s) == "play" && difference(s.copy(kScoreLabel), score_at_start) > 1;
        }
        ASSERT_TRUE(scored) << "the shout did not score; shots in " << p.shots();
        break;
      }
      (key == "z" ? dances : moves) += 1;
      const FloorView before = *v;
      QElapsedTimer clock;
      clock.start();
      do {
        v = p.floor(key == "z" ? "dance" : "move");
      } while (v && same_floor(*v, before) && key != "c" && clock.elapsed() < 3000);
    }
    if (!scored) {
      // This floor never lined up: give up and start again.
      ASSERT_TRUE(p.press_until("g", "ranking", 30000)) << "shots in " << p.shots();
      p.key("z");
      ASSERT_TRUE(p.wait_for("title", 10000)) << "shots in " << p.shots();
    }
  }
  ASSERT_TRUE(scored) << "three games without a shout that scored; shots in " << p.shots();
  EXPECT_GT(dances, 0);

  // G while the removal show still holds the busy flag does nothing.
  const QImage game_over_picture = asset("gameover.jpg");
  EXPECT_TRUE(p.press_until("g", "play", 10000,
                            [&](const QImage& s) {
                              return difference(s.copy(kGameOverX, kGameOverY, game_over_picture.width(),
                                                       game_over_picture.height()),
                                                game_over_picture) < 10;
                            }))
      << "the game-over picture did not show; shots in " << p.shots();
  const auto ranking =
      p.wait_for("ranking", 30000, [](const QImage& s) { return count_pixels(s, kNameBoxes, red) > 20; });
  ASSERT_TRUE(ranking) << "no rank-in on the ranking screen; last screen " << p.last_seen() << "; shots in "
                       << p.shots();

  // B, C, D, E: one letter index serves all four boxes, so each box takes one step down from the last.
  for (const char* k : {"Down", "Right", "Down", "Right", "Down", "Right", "Down"}) p.key(k);
  const QRect fourth_box(kNameBoxes.left() + 120, kNameBoxes.top(), 44, kNameBoxes.height());
  EXPECT_TRUE(
      p.wait_for("ranking", 15000, [&](const QImage& s) { return count_pixels(s, fourth_box, red) > 20; }))
      << "the cursor did not reach the fourth letter; shots in " << p.shots();
  p.key("z");
  ASSERT_TRUE(p.wait_for("title", 10000))
      << "Z on the ranking did not lead to the title; shots in " << p.shots();

  const std::string saved = folder.read("ranking.txt");
  EXPECT_EQ(saved.substr(0, 6), "BCDE\r\n") << saved;
  const std::size_t score_end = saved.find("\r\n", 6);
  ASSERT_NE(score_end, std::string::npos) << saved;
  EXPECT_GE(std::stoi(saved.substr(6, score_end - 6)), 3) << saved;
  EXPECT_EQ(saved.substr(score_end, 5), "\r\n1\r\n") << saved;
  EXPECT_NE(saved.find("LOW4\r\n1\r\n1\r\n"), std::string::npos) << "the old fifth entry is gone: " << saved;

  p.key("ctrl+q");
  const std::optional<int> code = p.exit_code(10000);
  ASSERT_TRUE(code.has_value()) << "Ctrl+Q did not end the program; shots in " << p.shots();
  EXPECT_EQ(*code, 0) << p.errors();
}

// With an audio driver that cannot open and no SoundFont the game still starts and plays.
TEST_F(E2eXvfb, PlaysWithoutSoundDeviceOrSoundFont) {
  ProgramFolder folder;
  Player p(*x_, folder,
           {{"SDL_AUDIODRIVER", "nonexistent"}, {"KOSTRAVE_SOUNDFONT", "/nonexistent/none.sf2"}});
  ASSERT_TRUE(p.attach(20000)) << "the main window did not appear: " << p.errors();
  ASSERT_TRUE(p.wait_for("title", 20000)) << "no title; shots in " << p.shots();
  std::optional<FloorView> v = start_game(p);
  ASSERT_TRUE(v) << "no floor; shots in " << p.shots();
  p.key("Right");
  p.key("Right");
  p.key("Up");
  QElapsedTimer clock;
  clock.start();
  while (v && !(v->hero_x == 6 && v->hero_y == 3) && clock.elapsed() < 15000) v = p.floor("moves");
  ASSERT_TRUE(v) << "shots in " << p.shots();
  EXPECT_EQ(v->hero_x, 6);
  EXPECT_EQ(v->hero_y, 3);
  p.key("z");
  clock.restart();
  int girls = 0;
  while (v && girls == 0 && clock.elapsed() < 15000) {
    v = p.floor("dance");
    girls = 0;
    for (const auto& column : v ? v->area : Grid{}) {
      for (int code : column) girls += code >= 1 && code <= 6;
    }
  }
  EXPECT_GT(girls, 0) << "the dance brought nobody in; shots in " << p.shots();
  p.key("ctrl+q");
  const std::optional<int> code = p.exit_code(10000);
  ASSERT_TRUE(code.has_value()) << "Ctrl+Q did not end the program; shots in " << p.shots();
  EXPECT_EQ(*code, 0) << p.errors();
}

// A damaged ranking.txt stops the program when the ranking opens: a message box that OK closes, the
// message on standard error, a failure status, and the file as it was.
TEST_F(E2eXvfb, DamagedRankingFileStopsWithAMessageBox) {
  ProgramFolder folder;
  std::string damaged = "DAZ.\r\nlots\r\nCLEAR!\r\n";
  for (int i = 0; i < 4; ++i) damaged += "ROXY\r\n600\r\n5\r\n";
  folder.write("ranking.txt", damaged);
  Player p(*x_, folder, {});
  ASSERT_TRUE(p.attach(20000)) << p.errors();
  ASSERT_TRUE(p.wait_for("title", 20000)) << "no title; shots in " << p.shots();
  p.key("x");
  expect_fatal_box(p, "ranking.txt line 2: score \"lots\" is not a whole number");
  EXPECT_EQ(folder.read("ranking.txt"), damaged);
}

// Regression: the message box took a score line of markup as rich text, read /dev/zero for its image and
// grew until memory ran out. The box shows the line as plain text on one or two lines, escaped as on
// standard error, and OK ends the program at once.
TEST_F(E2eXvfb, MarkupInTheRankingFileShowsAsPlainTextInTheMessageBox) {
  ProgramFolder folder;
  std::string damaged = "DAZ.\r\n<img src=/dev/zero><h1>big</h1>\x1B[31m\x07\r\nCLEAR!\r\n";
  for (int i = 0; i < 4; ++i) damaged += "ROXY\r\n600\r\n5\r\n";
  folder.write("ranking.txt", damaged);
  // Should the box read /dev/zero again, the program fails at 2 GB instead of taking the machine.
  // (AddressSanitizer reserves more address space than that for itself.)
  const auto limit_memory = [] {
#if !defined(__SANITIZE_ADDRESS__)
    const rlimit limit{2000000000, 2000000000};
    setrlimit(RLIMIT_AS, &limit);
#endif
  };
  Player p(*x_, folder, {}, limit_memory);
  ASSERT_TRUE(p.attach(20000)) << p.errors();
  ASSERT_TRUE(p.wait_for("title", 20000)) << "no title; shots in " << p.shots();
  p.key("x");
  const std::string box = p.find_other_window(10000);
  ASSERT_FALSE(box.empty()) << "no message box: " << p.errors() << "; shots in " << p.shots();
  p.screen("message-box");
  // The message in the box's own font takes two lines here; a heading would make the box half again as tall.
  const ToolRun geometry =
      run_tool(x_->display(), "xdotool", {"getwindowgeometry", "--shell", QString::fromStdString(box)});
  int height = 0;
  for (const QByteArray& line : geometry.out.split('\n')) {
    if (line.startsWith("HEIGHT=")) height = line.mid(7).toInt();
  }
  EXPECT_GT(height, 0);
  EXPECT_LT(height, 120) << "the message was laid out as rich text; shots in " << p.shots();
  p.key("Return", box);
  const std::optional<int> code = p.exit_code(10000);
  ASSERT_TRUE(code.has_value()) << "the program did not end after OK: " << p.errors() << "; shots in "
                                << p.shots();
  EXPECT_EQ(*code, 1);
  EXPECT_NE(
      p.errors().find("kostrave: ranking.txt line 2: score \"<img src=/dev/zero><h1>big</h1>\\x1B[31m\\x07\" "
                      "is not a whole number"),
      std::string::npos)
      << p.errors();
  EXPECT_EQ(folder.read("ranking.txt"), damaged);
}

// Without manual.jpg the how-to-play window (Ctrl+M on the title) stops the program with a message box.
TEST_F(E2eXvfb, MissingManualPictureStopsWhenTheHelpOpens) {
  ProgramFolder folder;
  std::filesystem::remove(folder.file("manual.jpg"));
  Player p(*x_, folder, {});
  ASSERT_TRUE(p.attach(20000)) << p.errors();
  ASSERT_TRUE(p.wait_for("title", 20000)) << "no title; shots in " << p.shots();
  p.key("ctrl+m");
  expect_fatal_box(p, "cannot load picture manual.jpg: file not found");
}

// With Wayland first in Qt's order but its plugin not installed, the program starts on the X server that
// DISPLAY names (XWayland's, on a desktop), as Qt itself falls back to it.
TEST_F(E2eXvfb, WithoutQtsWaylandPluginTheProgramStartsOnX) {
  if (tk::qt_platform_plugin_found("wayland", 0, nullptr))
    GTEST_SKIP() << "Qt's Wayland plugin is installed here, and would talk to the stand-in compositor";
  ProgramFolder folder;
  const TempFolder runtime("wayland");
  // A compositor's socket that takes connections: enough for the check to count it as there.
  const std::string socket_path = runtime.path + "/wayland-0";
  const int compositor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(bind(compositor, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(compositor, 8), 0);
  QProcess program;
  start_program(program, folder,
                program_environment("", {{"DISPLAY", x_->display()},
                                         {"WAYLAND_DISPLAY", "wayland-0"},
                                         {"XDG_RUNTIME_DIR", runtime.path},
                                         {"KOSTRAVE_EXIT_AT_TITLE", "1"}}));
  const bool finished = program.waitForFinished(20000);
  if (!finished) program.kill();
  program.waitForFinished(2000);
  close(compositor);
  const std::string errors = program.readAllStandardError().toStdString();
  ASSERT_TRUE(finished) << errors;
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors;
  EXPECT_EQ(program.exitCode(), 0) << errors;
}

}  // namespace
