// The built program on a machine without a display it can open: one line that says what it needs and
// how to give it, status 1, no abort and no core file.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/program_run.h"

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

}  // namespace
