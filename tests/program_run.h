// The built program in a program folder of its own (a copy of the executable and the shipped files), for
// tests that run it as the player does.
#pragma once

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

class ProgramFolder {
 public:
  // folder_name: the program folder's own name, any bytes (inside a temporary folder of ours).
  explicit ProgramFolder(const std::string& folder_name = "") {
    char name[] = "/tmp/kostrave-run-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("cannot make a program folder");
    root_ = name;
    path_ = root_;
    namespace fs = std::filesystem;
    if (!folder_name.empty()) {
      path_ /= folder_name;
      fs::create_directory(path_);
    }
    fs::copy_file(KOSTRAVE_PROGRAM, path_ / "kostrave");
    for (const auto& entry : fs::directory_iterator(fs::path(KOSTRAVE_SOURCE_DIR) / "assets")) {
      if (entry.is_regular_file()) fs::copy_file(entry.path(), path_ / entry.path().filename());
    }
  }
  ~ProgramFolder() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(root_, ec);
  }
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& bare_name) const { return (path_ / bare_name).string(); }
  std::string program() const { return file("kostrave"); }
  // A way to the program whose path is plain ASCII, for QProcess, which takes a QString: a link beside the
  // folder. The program still finds its folder by its own name, through the link.
  std::string program_by_link() const {
    const std::filesystem::path link = root_ / "program-link";
    std::error_code ec;
    if (!std::filesystem::exists(link, ec)) std::filesystem::create_directory_symlink(path_, link, ec);
    return (link / "kostrave").string();
  }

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
  std::filesystem::path root_;
  std::filesystem::path path_;
};

struct ProgramResult {
  bool finished = false;
  bool crashed = false;
  int exit_code = -1;
  std::string errors;  // standard error
  long peak_rss_kb = 0;  // run_spawned only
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

// As run_headless, but the program is started by its path's own bytes (fork and exec: QProcess would
// re-encode a folder name that is not UTF-8), and the result holds its peak resident memory. The program
// runs under /usr/bin/time, a small process of its own: a child forked from this one would start with the
// test's own memory counted in its peak.
inline ProgramResult run_spawned(const ProgramFolder& folder, const std::map<std::string, std::string>& env,
                                 int bound_ms) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const auto eq = entry.find('=');
    if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  vars.erase("KOSTRAVE_EXIT_AT_TITLE");
  vars["QT_QPA_PLATFORM"] = "offscreen";
  vars["SDL_AUDIODRIVER"] = "dummy";
  vars["SDL_NO_SIGNAL_HANDLERS"] = "1";
  for (const auto& [name, value] : env) vars[name] = value;
  std::vector<std::string> entries;
  for (const auto& [name, value] : vars) entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  ProgramResult r;
  char peak_name[] = "/tmp/kostrave-peak-XXXXXX";
  const int peak_fd = mkstemp(peak_name);
  FILE* errors = std::tmpfile();
  if (peak_fd < 0 || errors == nullptr) {
    r.errors = "no temporary files";
    return r;
  }
  close(peak_fd);
  const std::string program = folder.program();
  const char* time_tool = "/usr/bin/time";
  char* argv[] = {const_cast<char*>(time_tool),
                  const_cast<char*>("-q"),
                  const_cast<char*>("-f"),
                  const_cast<char*>("%M"),
                  const_cast<char*>("-o"),
                  peak_name,
                  const_cast<char*>(program.c_str()),
                  nullptr};
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);  // the program goes with time if the bound passes
    dup2(fileno(errors), 2);
    if (chdir(folder.path().c_str()) != 0) _exit(126);
    execve(time_tool, argv, envp.data());
    _exit(127);
  }
  if (pid < 0) {
    std::fclose(errors);
    unlink(peak_name);
    r.errors = "did not start";
    return r;
  }
  // Waits on a process descriptor: the bound without a sleep.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  pollfd ready{pidfd, POLLIN, 0};
  r.finished = pidfd >= 0 && poll(&ready, 1, bound_ms) == 1;
  if (pidfd >= 0) close(pidfd);
  if (!r.finished) kill(-pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  // time ends as its program did: 128 + the signal for a crash, and a line on its standard error.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.crashed = r.finished && code > 128;
  r.exit_code = code;
  std::ifstream peak(peak_name);
  std::string line;
  while (std::getline(peak, line)) {
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) r.peak_rss_kb = std::stol(line);
  }
  unlink(peak_name);
  std::rewind(errors);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, errors)) > 0;) r.errors.append(buffer, n);
  std::fclose(errors);
  return r;
}
