// The platform of the shipped program: Qt's event loop and SDL2_mixer with FluidSynth.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "toolkit/platform.h"

class QObject;

namespace tk {

class AudioSystem;

class RealPlatform : public Platform {
 public:
  // A QApplication must exist. Opens the audio device (falling back to silence) and the SoundFont.
  explicit RealPlatform(std::string program_folder);
  ~RealPlatform() override;

  long long now_ms() const override;
  void do_events() override;
  void wait() override;
  void post(std::function<void()> fn) override;
  std::unique_ptr<TimerImpl> make_timer(std::function<void()> on_due) override;
  std::unique_ptr<MediaDevice> make_media_device(ChannelKind kind, int index) override;
  [[noreturn]] void quit() override;
  [[noreturn]] void fatal(const std::string& message) override;
  void randomize() override;

  // Installs the font substitutes the layouts rely on ("Century", "ＭＳ Ｐゴシック").
  static void install_fonts();

 private:
  std::unique_ptr<AudioSystem> audio_;
  std::unique_ptr<QObject> receiver_;  // posted calls; those still queued go with the platform
  long long start_ns_;
  bool ending_ = false;  // fatal() shows its message: no timer or posted call runs game code meanwhile
};

// The folder of the running executable.
std::string executable_folder();

// Asks, with main's arguments and before the QApplication is made, whether the windowing platform Qt is
// about to load has a display to open: without one Qt aborts. Keep it until the QApplication exists: the
// connection it holds meanwhile keeps an X server without other clients from resetting itself between
// this question and Qt's own connection, which would then be refused.
class DisplayProbe {
 public:
  DisplayProbe(int argc, char** argv);
  ~DisplayProbe();
  DisplayProbe(const DisplayProbe&) = delete;
  DisplayProbe& operator=(const DisplayProbe&) = delete;

  // Why there is no display, or nothing when there is one.
  const std::optional<std::string>& missing() const { return missing_; }

 private:
  enum class XAnswer { kYes, kNo, kHung };
  XAnswer x_server_answers();

  void* xcb_ = nullptr;
  void* connection_ = nullptr;
  bool hung_ = false;  // a connect that never came back still runs in libxcb
  std::optional<std::string> missing_;
};

// Whether the file of Qt's platform plugin for a Wayland platform name is where Qt looks for it
// (QT_QPA_PLATFORM_PLUGIN_PATH or -platformpluginpath, QT_PLUGIN_PATH, Qt's plugins folder, the program's).
bool qt_platform_plugin_found(const std::string& platform, int argc, char** argv);

}  // namespace tk
