// Temporary folders gone also when a run is cut short. A run stopped by SIGINT, SIGTERM or SIGHUP removes
// the folders it holds on its way out; one killed outright (ctest's timeout sends SIGKILL) cannot, so the
// next run removes what it left. Folders carry their owner's process id in the name for that.
#pragma once

#include <string>

// Remembers a folder to remove should a signal stop this process; a handle for forget_folder, or -1
// when too many are held at once (the next run still removes it).
int remember_folder(const std::string& path);
void forget_folder(int handle);

// Lets SIGINT, SIGTERM and SIGHUP remove the remembered folders before they end the process, where the
// signal is not ignored or handled already.
void remove_folders_on_signals();

// Removes /tmp/kostrave-<what>-<pid>-XXXXXX folders of this user whose process is gone, but none that
// holds kKeptMark.
void remove_stale_folders();

// A file that marks a folder kept for a person to look at.
inline constexpr const char* kKeptMark = "KEPT";
