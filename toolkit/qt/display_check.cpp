// Whether Qt will find a display, asked before QApplication exists: without one Qt aborts with a hint
// that does not fit (reinstalling) and leaves a core file.
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLibraryInfo>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/qt/real_platform.h"
#include "toolkit/shown_text.h"

namespace tk {

namespace {

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::vector<std::string> split(const std::string& list, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = list.find(separator, start)) != std::string::npos; start = end + 1)
    parts.push_back(list.substr(start, end - start));
  parts.push_back(list.substr(start));
  return parts;
}

// The value of a command-line option of Qt's (-name value or --name value), else the environment's.
std::string qt_option(int argc, char** argv, const char* option, const char* variable) {
  std::string value = env(variable);
  for (int i = 1; i + 1 < argc; ++i) {
    if (argv[i][0] == '-' && std::strcmp(argv[i] + (argv[i][1] == '-' ? 2 : 1), option) == 0)
      value = argv[i + 1];
  }
  return value;
}

// Whether Qt will try Wayland before X when no platform is named: Qt 6 does when WAYLAND_DISPLAY is set
// (even empty) or the session says it is Wayland's.
bool wayland_first() {
  return std::getenv("WAYLAND_DISPLAY") != nullptr || env("XDG_SESSION_TYPE") == "wayland";
}

// The platforms Qt will try, in its order, by name alone: -platform on the command line, else
// QT_QPA_PLATFORM, else Wayland (when wayland_first) and then X.
std::vector<std::string> platforms_to_try(int argc, char** argv) {
  const std::string spec = qt_option(argc, argv, "platform", "QT_QPA_PLATFORM");
  if (spec.empty()) {
    if (wayland_first()) return {"wayland", "xcb"};
    return {"xcb"};
  }
  std::vector<std::string> names;
  for (const std::string& entry : split(spec, ';')) names.push_back(entry.substr(0, entry.find(':')));
  return names;
}

// The socket a Wayland client connects to: WAYLAND_DISPLAY (a name in XDG_RUNTIME_DIR, or a path), and
// libwayland's "wayland-0" when it is not set.
std::string wayland_name() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return name != nullptr ? name : "wayland-0";
}

// Whether a Wayland compositor listens on wayland_name().
bool wayland_answers() {
  const std::string name = wayland_name();
  if (name.empty()) return false;
  const std::string path = name[0] == '/' ? name : env("XDG_RUNTIME_DIR") + "/" + name;
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return answers;
}

// How long an X server that took the connection has to answer it: a hung one never does.
std::chrono::milliseconds x_answer_bound() {
  const std::string ms = env("KOSTRAVE_DISPLAY_WAIT_MS");
  if (!ms.empty() && ms.find_first_not_of("0123456789") == std::string::npos && ms.size() < 7)
    return std::chrono::milliseconds(std::stoi(ms));
  return std::chrono::seconds(5);
}

// What an xcb_connect on its own thread has found so far; shared, because a connect that never returns
// outlives the probe.
struct PendingConnect {
  std::mutex mutex;
  std::condition_variable done_cv;
  bool done = false;
  void* connection = nullptr;
};

}  // namespace

// Qt names a plugin by the keys inside it; Debian's files are named after them, "wayland" being the
// generic client's.
bool qt_platform_plugin_found(const std::string& platform, int argc, char** argv) {
  const std::string file = platform == "wayland" ? "libqwayland-generic.so" : "libq" + platform + ".so";
  std::vector<std::string> folders;
  const std::string platform_path =
      qt_option(argc, argv, "platformpluginpath", "QT_QPA_PLATFORM_PLUGIN_PATH");
  if (!platform_path.empty()) folders.push_back(platform_path);
  for (const std::string& folder : split(env("QT_PLUGIN_PATH"), ':'))
    if (!folder.empty()) folders.push_back(folder + "/platforms");
  folders.push_back(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms");
  folders.push_back(executable_folder() + "/platforms");
  for (const std::string& folder : folders) {
    struct stat st {};
    if (::stat((folder + "/" + file).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
  }
  return false;
}

// Asked through libxcb as Qt's own plugin asks, so that an unreachable host or a refused authorization
// counts as no display. The connect runs on a thread of its own: a server that takes the connection and
// never answers would hold it for ever. When libxcb cannot be loaded the answer is yes: Qt then says
// itself what is missing.
DisplayProbe::XAnswer DisplayProbe::x_server_answers() {
  xcb_ = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (xcb_ == nullptr) return XAnswer::kYes;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  const auto connect = reinterpret_cast<Connect>(dlsym(xcb_, "xcb_connect"));
  const auto has_error = reinterpret_cast<HasError>(dlsym(xcb_, "xcb_connection_has_error"));
  if (connect == nullptr || has_error == nullptr || dlsym(xcb_, "xcb_disconnect") == nullptr)
    return XAnswer::kYes;
  auto pending = std::make_shared<PendingConnect>();
  std::thread([pending, connect] {
    void* connection = connect(nullptr, nullptr);
    const std::lock_guard<std::mutex> hold(pending->mutex);
    pending->connection = connection;
    pending->done = true;
    pending->done_cv.notify_one();
  }).detach();
  std::unique_lock<std::mutex> hold(pending->mutex);
  if (!pending->done_cv.wait_for(hold, x_answer_bound(), [&] { return pending->done; })) {
    hung_ = true;  // libxcb stays loaded under the thread still waiting in it
    return XAnswer::kHung;
  }
  connection_ = pending->connection;
  return has_error(connection_) == 0 ? XAnswer::kYes : XAnswer::kNo;
}

DisplayProbe::DisplayProbe(int argc, char** argv) {
  const std::string display = env("DISPLAY");
  const bool named = !qt_option(argc, argv, "platform", "QT_QPA_PLATFORM").empty();
  bool wayland_without_plugin = false;
  bool x_tried = false;
  XAnswer x = XAnswer::kNo;
  for (const std::string& platform : platforms_to_try(argc, argv)) {
    if (platform == "xcb") {
      if (!x_tried && !display.empty()) x = x_server_answers();
      x_tried = true;
      if (x == XAnswer::kYes) return;
    } else if (platform.compare(0, 7, "wayland") == 0) {
      // Without its plugin, or a compositor, Qt goes on to the next platform, and aborts when none is left.
      const bool plugin = qt_platform_plugin_found(platform, argc, argv);
      if (named || wayland_answers()) {
        if (plugin) return;
        wayland_without_plugin = true;
      }
    } else {
      return;  // another platform (offscreen, a framebuffer) was asked for by name
    }
  }
  const std::string how =
      "set DISPLAY to a running X server, or QT_QPA_PLATFORM=offscreen for a headless run";
  if (wayland_without_plugin) {
    missing_ = "needs Qt's Wayland platform plugin for the display at WAYLAND_DISPLAY=" +
               shown_text(wayland_name(), 60) + ", and it is not installed (install the package qt6-wayland" +
               (named ? "" : ", or " + how) + ")";
  } else if (!x_tried) {
    return;  // only Wayland was asked for and its plugin is there: Qt says itself what else fails
  } else if (display.empty()) {
    missing_ = "needs a graphical display, and DISPLAY is not set (" + how + ")";
  } else if (x == XAnswer::kHung) {
    missing_ = "needs a graphical display, and the X server at DISPLAY=" + shown_text(display, 60) +
               " does not answer (" + how + ")";
  } else {
    missing_ = "needs a graphical display, and no X server answers at DISPLAY=" + shown_text(display, 60) +
               " (" + how + ")";
  }
}

DisplayProbe::~DisplayProbe() {
  if (hung_) return;
  if (connection_ != nullptr) {
    using Disconnect = void (*)(void*);
    reinterpret_cast<Disconnect>(dlsym(xcb_, "xcb_disconnect"))(connection_);
  }
  if (xcb_ != nullptr) dlclose(xcb_);
}

}  // namespace tk
