/*
 * Turns command strings into calls on one MediaDevice, obtained in create(); open_ holds the
 * result of the last open and gates play, stop and mode().
 */
#include "toolkit/media.h"

#include "toolkit/platform.h"

namespace tk {

MediaChannel::MediaChannel() = default;
MediaChannel::~MediaChannel() = default;

void MediaChannel::create(Platform& platform, ChannelKind kind, int index) {
  platform_ = &platform;
  device_ = platform.make_media_device(kind, index);
  open_ = false;
}

void MediaChannel::command(const std::string& cmd) {
  if (!device_) return;
  if (cmd == "open") {
    // The file name is read only here, so changing it later has no effect until the next open.
    open_ = device_->open(platform_->resolve(file_name_));
  } else if (cmd == "close") {
    device_->close();
    open_ = false;
  } else if (cmd == "play") {
    if (open_) device_->play(from_);
  } else if (cmd == "stop") {
    if (open_) device_->stop();
  }
}

int MediaChannel::mode() const {
  if (open_ && device_ && device_->playing()) return kModePlay;
  return kModeStop;
}

}  // namespace tk
