// Keeps ALSA's own error lines off standard error for a while.
#pragma once

namespace tk {

// While one lives, libasound reports its errors to nobody: on a machine without a sound card it prints a
// dozen lines for one failed open, and the caller says in one line what failed. Does nothing when the
// library is not there.
class QuietAlsa {
 public:
  QuietAlsa();
  ~QuietAlsa();
  QuietAlsa(const QuietAlsa&) = delete;
  QuietAlsa& operator=(const QuietAlsa&) = delete;

 private:
  void* library_ = nullptr;
};

}  // namespace tk
