#include "tests/support/program_run.h"

QProcessEnvironment program_environment(const std::string& qt_platform,
                                        const std::map<std::string, std::string>& extra) {
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert("QT_QPA_PLATFORM", QString::fromStdString(qt_platform));
  e.insert("QT_SCALE_FACTOR", "1");
  e.insert("SDL_AUDIODRIVER", "dummy");
  e.insert("SDL_NO_SIGNAL_HANDLERS", "1");
  e.remove("KOSTRAVE_EXIT_AT_TITLE");
  for (const auto& [name, value] : extra)
    e.insert(QString::fromStdString(name), QString::fromStdString(value));
  return e;
}

void start_program(QProcess& process, const ProgramFolder& folder, const QProcessEnvironment& env) {
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(QString::fromStdString(folder.path().string()));
  process.start(QString::fromStdString(folder.program()), {});
}

ProgramResult run_headless(const ProgramFolder& folder, const std::map<std::string, std::string>& env,
                           int bound_ms) {
  QProcess process;
  start_program(process, folder, program_environment("offscreen", env));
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
