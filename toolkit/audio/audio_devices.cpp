// The media devices of the real platform: kEffectChannels sample channels and the one music stream.
#include <QTimer>
#include <algorithm>
#include <climits>

#include "toolkit/audio/audio.h"

namespace tk {

namespace {

// A WAV sample on its own mixer channel; playing it again restarts it.
class EffectDevice : public MediaDevice {
 public:
  EffectDevice(AudioSystem& audio, int channel) : audio_(audio), channel_(channel) {}
  ~EffectDevice() override { stop(); }

  bool open(const std::string& path) override {
    close();
    if (channel_ < 0 || channel_ >= AudioSystem::kChannels) return false;
    chunk_ = audio_.chunk(path);
    return chunk_ != nullptr;
  }
  void close() override {
    stop();
    chunk_ = nullptr;
  }
  // A sample always starts at its beginning; the game never asks for another place.
  void play(long) override {
    if (chunk_ == nullptr || !audio_.ready()) return;
    audio_.resume();
    Mix_PlayChannel(channel_, chunk_, 0);
  }
  void stop() override {
    if (playing()) Mix_HaltChannel(channel_);
  }
  bool playing() const override {
    return chunk_ != nullptr && audio_.ready() && Mix_Playing(channel_) != 0 &&
           Mix_GetChunk(channel_) == chunk_;
  }

 private:
  AudioSystem& audio_;
  int channel_;
  Mix_Chunk* chunk_ = nullptr;
};

// A MIDI tune's render or a WAV jingle on our hook of the music stream, or MIDI in another wrapping on the
// mixer's own.
class MusicDevice : public MediaDevice {
 public:
  explicit MusicDevice(AudioSystem& audio) : audio_(audio) {
    end_timer_.setSingleShot(true);
    end_timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&end_timer_, &QTimer::timeout, &end_timer_, [this] { stop(); });
  }
  ~MusicDevice() override { stop(); }

  bool open(const std::string& path) override {
    close();
    music_ = audio_.music(path);
    return music_ != nullptr;
  }
  void close() override {
    stop();
    music_ = nullptr;
  }
  void play(long from_ms) override {
    if (music_ == nullptr || !audio_.ready()) return;
    end_timer_.stop();
    midi_running_ = false;
    bool started = false;
    if (!music_->midi.empty()) {
      started = audio_.play_midi(*music_);
    } else if (music_->wav != nullptr) {
      started = audio_.play_wav(*music_, from_ms);
    } else {
      audio_.halt_stream();
      audio_.resume();
      started = Mix_PlayMusic(music_->music, 0) == 0;
    }
    if (!started) {
      if (audio_.music_owner() == this) audio_.set_music_owner(nullptr);
      audio_.pause_if_silent();
      return;
    }
    audio_.set_music_owner(this);
    long long left = music_->length_ms.value_or(0);
    // Music the mixer cannot move (MIDI) plays from its start, for its whole length.
    if (music_->music != nullptr && from_ms > 0 && Mix_SetMusicPosition(from_ms / 1000.0) == 0)
      left -= from_ms;
    if (music_->length_ms) {
      midi_running_ = true;
      end_timer_.start(static_cast<int>(std::clamp<long long>(left, 0, INT_MAX)));
    }
  }
  void stop() override {
    end_timer_.stop();
    midi_running_ = false;
    if (audio_.music_owner() != this) return;
    audio_.set_music_owner(nullptr);
    if (!audio_.ready()) return;
    Mix_HaltMusic();
    audio_.stop_stream();
    audio_.pause_if_silent();
  }
  bool playing() const override {
    if (music_ == nullptr || !audio_.ready() || audio_.music_owner() != this) return false;
    if (music_->length_ms && !midi_running_) return false;
    if (!music_->midi.empty()) return true;  // the synthesizer plays until its end timer stops it
    if (music_->wav != nullptr) return audio_.jingle_playing();
    return Mix_PlayingMusic() != 0;
  }

 private:
  AudioSystem& audio_;
  const AudioSystem::Music* music_ = nullptr;
  QTimer end_timer_;
  bool midi_running_ = false;
};

}  // namespace

std::unique_ptr<MediaDevice> AudioSystem::make_device(ChannelKind kind, int index) {
  if (kind == ChannelKind::Music) return std::make_unique<MusicDevice>(*this);
  return std::make_unique<EffectDevice>(*this, index);
}

}  // namespace tk
