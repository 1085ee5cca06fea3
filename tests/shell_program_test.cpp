// The built program, run for real on the offscreen platform from a copy of its folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A program folder of its own: the executable and the shipped files beside it.
class ProgramFolder {
 public:
  explicit ProgramFolder(const std::vector<std::string>& remove = {}) {
    char name[] = "/tmp/kostrave-program-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("cannot make a program folder");
    path_ = name;
    fs::copy_file(KOSTRAVE_PROGRAM, path_ / "kostrave");
    for (const auto& entry : fs::directory_iterator(fs::path(KOSTRAVE_SOURCE_DIR) / "assets")) {
      if (entry.is_regular_file()) fs::copy_file(entry.path(), path_ / entry.path().filename());
    }
    for (const auto& file : remove) fs::remove(path_ / file);
  }
  ~ProgramFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  fs::path program() const { return path_ / "kostrave"; }

 private:
  fs::path path_;
};

struct ProgramRun {
  bool finished;
  bool crashed;
  int exit_code;
  std::string errors;
};

ProgramRun run_program(const ProgramFolder& folder, bool exit_at_title, int bound_ms) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("SDL_AUDIODRIVER", "dummy");
  env.insert("SDL_NO_SIGNAL_HANDLERS", "1");
  if (exit_at_title) {
    env.insert("KOSTRAVE_EXIT_AT_TITLE", "1");
  } else {
    env.remove("KOSTRAVE_EXIT_AT_TITLE");
  }
  process.setProcessEnvironment(env);
  process.start(QString::fromStdString(folder.program().string()), {});
  if (!process.waitForStarted(5000)) return {false, false, -1, "did not start"};
  const bool finished = process.waitForFinished(bound_ms);
  if (!finished) {
    process.kill();
    process.waitForFinished(2000);
  }
  return {finished, process.exitStatus() == QProcess::CrashExit, process.exitCode(),
          process.readAllStandardError().toStdString()};
}

}  // namespace

// Started from its folder, the program comes through the splash and the credit to the title.
TEST(ShellProgram, ReachesTheTitle) {
  ProgramFolder folder;
  const ProgramRun run = run_program(folder, true, 20000);
  ASSERT_TRUE(run.finished) << "the title was not reached in time";
  EXPECT_FALSE(run.crashed) << run.errors;
  EXPECT_EQ(run.exit_code, 0) << run.errors;
}

// With a screen picture missing it ends at once with a message naming the file and a failure status.
TEST(ShellProgram, MissingPictureEndsWithAMessage) {
  ProgramFolder folder({"gameover.jpg"});
  const ProgramRun run = run_program(folder, false, 10000);
  ASSERT_TRUE(run.finished) << "the program should have ended by itself";
  EXPECT_FALSE(run.crashed) << run.errors;
  EXPECT_NE(run.exit_code, 0);
  EXPECT_NE(run.errors.find("gameover.jpg"), std::string::npos) << run.errors;
}
