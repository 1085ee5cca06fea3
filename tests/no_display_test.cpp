// The built program on a machine without a display it can open: one line that says what it needs and
// how to give it, status 1, no abort and no core file.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QProcess>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "tests/support/program_run.h"
#include "toolkit/qt/real_platform.h"

namespace {

using ::testing::HasSubstr;

// A display number that no X server holds: no socket of that number in the file system or the abstract
// namespace.
int unused_display() {
  std::ifstream in("/proc/net/unix");
  std::stringstream sockets;
  sockets << in.rdbuf();
  for (int n = 90;; ++n) {
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
    if (!std::filesystem::exists(name) && sockets.str().find(name + "\n") == std::string::npos &&
        sockets.str().find(name + " ") == std::string::npos)
      return n;
  }
}

TEST(NoDisplay, WithoutAnAnsweringDisplayTheProgramSaysSoAndEndsWithStatusOne) {
  // No DISPLAY, or one whose server is gone: Qt would abort ("Reinstalling the application may fix this
  // problem", status 134, a core file) before the game could say anything.
  ProgramFolder folder;
  const std::string unused = std::to_string(unused_display());
  struct Case {
    const char* what;
    std::string platform, display;
    std::string says;
  };
  const Case cases[] = {
      {"no DISPLAY, default platform", "", "", "and DISPLAY is not set"},
      {"no DISPLAY, xcb asked for", "xcb", "", "and DISPLAY is not set"},
      {"DISPLAY of no server", "", ":" + unused, "and no X server answers at DISPLAY=:" + unused},
      {"DISPLAY of no server, xcb asked for", "xcb", "unix:" + unused + ".0",
       "and no X server answers at DISPLAY=unix:" + unused + ".0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramResult r = run_headless(
        folder, {{"QT_QPA_PLATFORM", c.platform}, {"DISPLAY", c.display}, {"WAYLAND_DISPLAY", ""}}, 10000);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_FALSE(r.crashed) << r.errors;
    EXPECT_EQ(r.exit_code, 1) << r.errors;
    EXPECT_THAT(r.errors, HasSubstr("kostrave: needs a graphical display, " + c.says));
    EXPECT_THAT(r.errors, HasSubstr("QT_QPA_PLATFORM=offscreen for a headless run"));
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
  }
}

TEST(NoDisplay, ASocketLeftByAServerThatEndedCountsAsNoDisplay) {
  // An X server that crashed leaves its socket behind; connecting to it is refused.
  ProgramFolder folder;
  // The X servers' own lock keeps one that starts meanwhile off this number.
  int n = unused_display();
  std::string lock;
  for (;; ++n) {
    lock = "/tmp/.X" + std::to_string(n) + "-lock";
    const int lock_fd = open(lock.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0444);
    if (lock_fd >= 0) {
      close(lock_fd);
      break;
    }
  }
  const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
  std::error_code ec;
  std::filesystem::create_directories("/tmp/.X11-unix", ec);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    std::filesystem::remove(lock, ec);
    GTEST_SKIP() << "cannot make " << path << ": " << std::strerror(errno);
  }
  close(fd);  // bound, never listening
  const ProgramResult r =
      run_headless(folder, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":" + std::to_string(n)}}, 10000);
  std::filesystem::remove(path, ec);
  std::filesystem::remove(lock, ec);
  ASSERT_TRUE(r.finished) << r.errors;
  EXPECT_FALSE(r.crashed) << r.errors;
  EXPECT_EQ(r.exit_code, 1) << r.errors;
  EXPECT_THAT(r.errors, HasSubstr("no X server answers at DISPLAY=:" + std::to_string(n)));
}

// A listening Unix socket that never accepts: connecting succeeds (the kernel queues it) and nothing is
// ever said back, as from a hung server. `path` starting with '@' is in the abstract namespace.
class SilentSocket {
 public:
  explicit SilentSocket(const std::string& path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), std::min(path.size(), sizeof address.sun_path - 1));
    if (path[0] == '@') address.sun_path[0] = '\0';
    const socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    if (fd_ < 0 || bind(fd_, reinterpret_cast<const sockaddr*>(&address), size) != 0 || listen(fd_, 8) != 0)
      error_ = std::strerror(errno);
  }
  ~SilentSocket() {
    if (fd_ >= 0) close(fd_);
  }
  SilentSocket(const SilentSocket&) = delete;
  SilentSocket& operator=(const SilentSocket&) = delete;
  // Empty when the socket listens.
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

// An X server that takes connections and never answers them, on a display number of its own: libxcb
// tries the abstract socket before the file, so nothing is left in /tmp/.X11-unix.
class HungXServer {
 public:
  HungXServer() {
    // The X servers' own lock keeps one that starts meanwhile off this number.
    for (number_ = unused_display();; ++number_) {
      lock_ = "/tmp/.X" + std::to_string(number_) + "-lock";
      const int lock_fd = open(lock_.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0444);
      if (lock_fd < 0) continue;
      close(lock_fd);
      socket_ = std::make_unique<SilentSocket>("@/tmp/.X11-unix/X" + std::to_string(number_));
      if (socket_->error().empty()) return;
      std::filesystem::remove(lock_);
    }
  }
  ~HungXServer() {
    socket_.reset();
    std::error_code ec;
    std::filesystem::remove(lock_, ec);
  }
  HungXServer(const HungXServer&) = delete;
  HungXServer& operator=(const HungXServer&) = delete;
  int number() const { return number_; }

 private:
  int number_ = 0;
  std::string lock_;
  std::unique_ptr<SilentSocket> socket_;
};

TEST(NoDisplay, AnXServerThatNeverAnswersEndsTheProgramWithinItsBound) {
  // A hung X server took the connection and the check waited in xcb_connect for ever.
  ProgramFolder folder;
  const HungXServer x;
  const std::string n = std::to_string(x.number());
  struct Case {
    std::string platform, display;
  };
  const Case cases[] = {{"", ":" + n}, {"xcb", "unix:" + n + ".0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    // A short bound for the test; the program's own is 5 s.
    const ProgramResult r = run_headless(folder,
                                         {{"QT_QPA_PLATFORM", c.platform},
                                          {"DISPLAY", c.display},
                                          {"WAYLAND_DISPLAY", ""},
                                          {"XDG_SESSION_TYPE", ""},
                                          {"KOSTRAVE_DISPLAY_WAIT_MS", "200"}},
                                         10000);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_FALSE(r.crashed) << r.errors;
    EXPECT_EQ(r.exit_code, 1) << r.errors;
    EXPECT_THAT(r.errors, HasSubstr("kostrave: needs a graphical display, and the X server at DISPLAY=" +
                                    c.display + " does not answer"));
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
  }
}

TEST(NoDisplay, AWaylandDisplayWithoutQtsWaylandPluginNamesThePackage) {
  // With Wayland the only display and qt6-wayland not installed, the check passed and Qt aborted.
  if (tk::qt_platform_plugin_found("wayland", 0, nullptr))
    GTEST_SKIP() << "Qt's Wayland plugin is installed here";
  ProgramFolder folder;
  const TempFolder runtime("wayland");
  const SilentSocket compositor(runtime.path + "/wayland-0");
  ASSERT_EQ(compositor.error(), "");
  const std::string path = runtime.path + "/wayland-0";
  const std::string no_server = ":" + std::to_string(unused_display());
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    std::string shown;  // the Wayland display the line names
    bool offers_x;      // the line also says how to use X instead
  };
  const Case cases[] = {
      {"WAYLAND_DISPLAY a path, no DISPLAY", {{"WAYLAND_DISPLAY", path}}, path, true},
      {"WAYLAND_DISPLAY a name, DISPLAY of no server",
       {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", no_server}},
       "wayland-0",
       true},
      {"a Wayland session without WAYLAND_DISPLAY", {{"XDG_SESSION_TYPE", "wayland"}}, "wayland-0", true},
      {"wayland asked for by name",
       {{"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "wayland"}},
       "wayland-0",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> env = {{"QT_QPA_PLATFORM", ""},
                                              {"DISPLAY", ""},
                                              {"XDG_SESSION_TYPE", ""},
                                              {"XDG_RUNTIME_DIR", runtime.path}};
    for (const auto& [name, value] : c.env) env[name] = value;
    QProcessEnvironment e = program_environment("", env);
    // Unset, not empty: libwayland's default name then applies.
    if (c.env.count("WAYLAND_DISPLAY") == 0) e.remove("WAYLAND_DISPLAY");
    QProcess process;
    start_program(process, folder, e);
    ASSERT_TRUE(process.waitForFinished(10000));
    const std::string errors = process.readAllStandardError().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << errors;
    EXPECT_EQ(process.exitCode(), 1) << errors;
    EXPECT_THAT(errors, HasSubstr("kostrave: needs Qt's Wayland platform plugin for the display at "
                                  "WAYLAND_DISPLAY=" +
                                  c.shown + ", and it is not installed (install the package qt6-wayland"));
    EXPECT_EQ(errors.find("set DISPLAY to a running X server") != std::string::npos, c.offers_x) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  }
}

// Sets an environment variable for a scope and puts it back after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(NoDisplay, QtsWaylandPluginIsLookedForWhereQtLooks) {
  // The platform plugin path (environment or argument) holds plugins directly, QT_PLUGIN_PATH's folders
  // hold them under platforms/; the file is named after the platform, "wayland" being the generic one.
  if (tk::qt_platform_plugin_found("wayland", 0, nullptr) ||
      tk::qt_platform_plugin_found("wayland-egl", 0, nullptr))
    GTEST_SKIP() << "Qt's Wayland plugin is installed here";
  const TempFolder plugins("plugins");
  std::filesystem::create_directories(plugins.path + "/extra/platforms");
  std::filesystem::create_directories(plugins.path + "/direct");
  std::ofstream(plugins.path + "/extra/platforms/libqwayland-generic.so") << "";
  std::ofstream(plugins.path + "/direct/libqwayland-egl.so") << "";
  struct Case {
    const char* variable;
    std::string value;
    const char* platform;
    bool found;
  };
  const Case cases[] = {
      {"QT_PLUGIN_PATH", "/nonexistent:" + plugins.path + "/extra", "wayland", true},
      {"QT_PLUGIN_PATH", plugins.path + "/extra", "wayland-egl", false},
      {"QT_PLUGIN_PATH", plugins.path + "/direct", "wayland-egl", false},
      {"QT_QPA_PLATFORM_PLUGIN_PATH", plugins.path + "/direct", "wayland-egl", true},
      {"QT_QPA_PLATFORM_PLUGIN_PATH", plugins.path + "/extra", "wayland", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + "=" + c.value + ", " + c.platform);
    const ScopedEnv set(c.variable, c.value);
    EXPECT_EQ(tk::qt_platform_plugin_found(c.platform, 0, nullptr), c.found);
  }
  std::string program = "kostrave", option = "-platformpluginpath", folder = plugins.path + "/direct";
  char* argv[] = {program.data(), option.data(), folder.data(), nullptr};
  EXPECT_TRUE(tk::qt_platform_plugin_found("wayland-egl", 3, argv));
}

}  // namespace
