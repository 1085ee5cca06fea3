// A run of the built program from its program folder, headless or on a display of the caller's.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <map>
#include <string>

#include "tests/support/folders.h"

struct ProgramResult {
  bool finished = false;
  bool crashed = false;
  int exit_code = -1;
  std::string errors;    // standard error
  long peak_rss_kb = 0;  // run_spawned only
};

// This process's environment with Qt on `qt_platform` at scale 1, SDL's dummy audio without its signal
// handlers and no shortcut to the title, then `extra` on top.
QProcessEnvironment program_environment(const std::string& qt_platform,
                                        const std::map<std::string, std::string>& extra = {});

// Starts the program in its folder; waiting for it is the caller's.
void start_program(QProcess& process, const ProgramFolder& folder, const QProcessEnvironment& env);

// Starts the program headless (offscreen, dummy audio) with `env` added, and waits up to bound_ms.
ProgramResult run_headless(const ProgramFolder& folder, const std::map<std::string, std::string>& env,
                           int bound_ms);

// As run_headless, but the program is started by its path's own bytes and the result holds its peak
// resident memory.
ProgramResult run_spawned(const ProgramFolder& folder, const std::map<std::string, std::string>& env,
                          int bound_ms);
