// The media channel: a stand-in for the multimedia control, with Command, FileName, From and Mode.
#pragma once

#include <memory>
#include <string>

namespace tk {

class Platform;

constexpr int kModeNotOpen = 524;
constexpr int kModeStop = 525;
constexpr int kModePlay = 526;

// The sample channels a platform offers beside the music stream, numbered from 0.
constexpr int kEffectChannels = 6;

enum class ChannelKind {
  Effect,  // one of the kEffectChannels sample channels
  Music,   // the one music stream (MIDI, or a WAV jingle)
};

// What a backend provides for one channel. Paths are absolute.
class MediaDevice {
 public:
  virtual ~MediaDevice() = default;
  virtual bool open(const std::string& path) = 0;  // false: the file is missing or unplayable
  virtual void close() = 0;
  virtual void play(long from_ms) = 0;
  virtual void stop() = 0;
  virtual bool playing() const = 0;
};

class MediaChannel {
 public:
  MediaChannel();
  ~MediaChannel();
  MediaChannel(const MediaChannel&) = delete;
  MediaChannel& operator=(const MediaChannel&) = delete;

  // index: 0 to kEffectChannels - 1 for effect channels, 0 for the music channel.
  void create(Platform& platform, ChannelKind kind, int index);

  // "open", "close", "play", "stop"; anything else is ignored.
  void command(const std::string& cmd);
  void set_file_name(const std::string& name) { file_name_ = name; }
  const std::string& file_name() const { return file_name_; }
  void set_from(long ms) { from_ = ms; }
  long from() const { return from_; }

  // kModeStop also when no file is open or it failed to open: such a channel never holds a wait.
  int mode() const;
  bool is_open() const { return open_; }

 private:
  Platform* platform_ = nullptr;
  std::unique_ptr<MediaDevice> device_;
  std::string file_name_;
  long from_ = 0;
  bool open_ = false;
};

}  // namespace tk
