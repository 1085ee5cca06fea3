// Whether Qt will find a display, asked before QApplication exists: without one Qt aborts with a hint
// that does not fit (reinstalling) and leaves a core file.
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "toolkit/qt/real_platform.h"
#include "toolkit/shown_text.h"

namespace tk {

namespace {

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The platform Qt will load: -platform on the command line, else QT_QPA_PLATFORM (its first choice), by
// name alone; "" when Qt picks its default.
std::string chosen_platform(int argc, char** argv) {
  std::string spec = env("QT_QPA_PLATFORM");
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) spec = argv[i + 1];
  }
  return spec.substr(0, spec.find_first_of(";:"));
}

// Whether a Wayland compositor listens on WAYLAND_DISPLAY (a socket name in XDG_RUNTIME_DIR, or a path).
bool wayland_answers() {
  const std::string name = env("WAYLAND_DISPLAY");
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

}  // namespace

// Asked through libxcb as Qt's own plugin asks, so that an unreachable host or a refused authorization
// counts as no display. When libxcb cannot be loaded the answer is yes: Qt then says itself what is missing.
bool DisplayProbe::x_server_answers() {
  xcb_ = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (xcb_ == nullptr) return true;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  const auto connect = reinterpret_cast<Connect>(dlsym(xcb_, "xcb_connect"));
  const auto has_error = reinterpret_cast<HasError>(dlsym(xcb_, "xcb_connection_has_error"));
  if (connect == nullptr || has_error == nullptr || dlsym(xcb_, "xcb_disconnect") == nullptr) return true;
  connection_ = connect(nullptr, nullptr);
  return has_error(connection_) == 0;
}

DisplayProbe::DisplayProbe(int argc, char** argv) {
  const std::string platform = chosen_platform(argc, argv);
  // Other platforms (offscreen, wayland, a framebuffer) were asked for by name.
  if (!platform.empty() && platform != "xcb") return;
  const std::string display = env("DISPLAY");
  if (!display.empty() && x_server_answers()) return;
  if (platform.empty() && wayland_answers()) return;
  const std::string how =
      "set DISPLAY to a running X server, or QT_QPA_PLATFORM=offscreen for a headless run";
  if (display.empty()) {
    missing_ = "needs a graphical display, and DISPLAY is not set (" + how + ")";
  } else {
    missing_ = "needs a graphical display, and no X server answers at DISPLAY=" + shown_text(display, 60) +
               " (" + how + ")";
  }
}

DisplayProbe::~DisplayProbe() {
  if (connection_ != nullptr) {
    using Disconnect = void (*)(void*);
    reinterpret_cast<Disconnect>(dlsym(xcb_, "xcb_disconnect"))(connection_);
  }
  if (xcb_ != nullptr) dlclose(xcb_);
}

}  // namespace tk
