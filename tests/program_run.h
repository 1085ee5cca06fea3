// The built program in a program folder of its own (a copy of the executable and the shipped files), for
// tests that run it as the player does.
#pragma once

#include <stdlib.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

class ProgramFolder {
 public:
  ProgramFolder() {
    char name[] = "/tmp/kostrave-run-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("cannot make a program folder");
    path_ = name;
    namespace fs = std::filesystem;
    fs::copy_file(KOSTRAVE_PROGRAM, path_ / "kostrave");
    for (const auto& entry : fs::directory_iterator(fs::path(KOSTRAVE_SOURCE_DIR) / "assets")) {
      if (entry.is_regular_file()) fs::copy_file(entry.path(), path_ / entry.path().filename());
    }
  }
  ~ProgramFolder() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(path_, ec);
  }
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& bare_name) const { return (path_ / bare_name).string(); }
  std::string program() const { return file("kostrave"); }

  void write(const std::string& bare_name, const std::string& bytes) const {
    std::ofstream(file(bare_name), std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string read(const std::string& bare_name) const {
    std::ifstream in(file(bare_name), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

 private:
  std::filesystem::path path_;
};

struct ProgramResult {
  bool finished = false;
  bool crashed = false;
  int exit_code = -1;
  std::string errors;  // standard error
};

// Starts the program headless (offscreen, dummy audio) with `env` added, and waits up to bound_ms.
inline ProgramResult run_headless(const ProgramFolder& folder, const std::map<std::string, std::string>& env,
                                  int bound_ms) {
  QProcess process;
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert("QT_QPA_PLATFORM", "offscreen");
  e.insert("SDL_AUDIODRIVER", "dummy");
  e.insert("SDL_NO_SIGNAL_HANDLERS", "1");
  e.remove("KOSTRAVE_EXIT_AT_TITLE");
  for (const auto& [name, value] : env) e.insert(QString::fromStdString(name), QString::fromStdString(value));
  process.setProcessEnvironment(e);
  process.setWorkingDirectory(QString::fromStdString(folder.path().string()));
  process.start(QString::fromStdString(folder.program()), {});
  ProgramResult r;
  if (!process.waitForStarted(5000)) {
    r.errors = "did not start";
    return r;
  }
  r.finished = process.waitForFinished(bound_ms);
  if (!r.finished) {
    process.kill();
    process.waitForFinished(2000);
  }
  r.crashed = process.exitStatus() == QProcess::CrashExit;
  r.exit_code = process.exitCode();
  r.errors = process.readAllStandardError().toStdString();
  return r;
}
