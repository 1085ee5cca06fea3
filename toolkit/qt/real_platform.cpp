#include "toolkit/qt/real_platform.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFont>
#include <QMessageBox>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>

#include "toolkit/audio/audio.h"
#include "toolkit/shown_text.h"

namespace tk {

namespace {

long long steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A timer on a timerfd, whose readiness wakes the event loop to the microsecond: Qt's own timers wake it
// through a poll timeout rounded up to the next millisecond, so they tick 0.5 to 1 ms late on average.
// Ticks still come only through the event pump, as socket notifications.
class RealTimer : public TimerImpl {
 public:
  RealTimer(std::function<void()> on_due, const bool& ending)
      : on_due_(std::move(on_due)),
        ending_(ending),
        fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
    if (fd_ < 0) {
      // No timerfd: Qt's precise timer, a millisecond coarser.
      fallback_.setTimerType(Qt::PreciseTimer);
      QObject::connect(&fallback_, &QTimer::timeout, &fallback_, [this] { due(); });
      return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
      std::uint64_t expirations = 0;
      // Nothing to read: the timer was stopped or started anew since it expired.
      if (read(fd_, &expirations, sizeof expirations) != sizeof expirations) return;
      due();
    });
  }
  ~RealTimer() override {
    *alive_ = false;
    notifier_.reset();
    if (fd_ >= 0) close(fd_);
  }
  // Starting a running timer begins its period again, which is what the toolkit asks for.
  void start(int interval_ms) override {
    if (fd_ < 0) return fallback_.start(interval_ms);
    const timespec period{interval_ms / 1000, (interval_ms % 1000) * 1000000L};
    const itimerspec spec{period, period};
    timerfd_settime(fd_, 0, &spec, nullptr);
  }
  void stop() override {
    if (fd_ < 0) return fallback_.stop();
    const itimerspec off{};
    timerfd_settime(fd_, 0, &off, nullptr);
  }

 private:
  void due() {
    // A tick that comes while its handler runs (inside a wait) is dropped, as Qt drops a timer's.
    if (ending_ || running_) return;
    running_ = true;
    const std::shared_ptr<bool> alive = alive_;  // the handler may destroy its own timer
    on_due_();
    if (*alive) running_ = false;
  }
  std::function<void()> on_due_;
  const bool& ending_;
  int fd_;
  std::unique_ptr<QSocketNotifier> notifier_;
  QTimer fallback_;
  bool running_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The message box is for a player at a screen; headless runs (tests, CI) only get standard error.
bool on_real_display() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
  const QString name = QGuiApplication::platformName();
  return name != QLatin1String("offscreen") && name != QLatin1String("minimal");
}

}  // namespace

RealPlatform::RealPlatform(std::string program_folder)
    : Platform(std::move(program_folder)),
      audio_(std::make_unique<AudioSystem>()),
      receiver_(std::make_unique<QObject>()),
      start_ns_(steady_ns()) {}

RealPlatform::~RealPlatform() = default;

long long RealPlatform::now_ms() const { return (steady_ns() - start_ns_) / 1000000; }

void RealPlatform::do_events() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void RealPlatform::wait() {
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // Qt's non-glib dispatcher returns from a wake-up before it sends the events posted meanwhile from
  // another thread (a sound's end); without this pass the next wait would run them and then block.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void RealPlatform::post(std::function<void()> fn) {
  QMetaObject::invokeMethod(
      receiver_.get(),
      [this, fn = std::move(fn)] {
        if (!ending_) fn();
      },
      Qt::QueuedConnection);
}

std::unique_ptr<TimerImpl> RealPlatform::make_timer(std::function<void()> on_due) {
  return std::make_unique<RealTimer>(std::move(on_due), ending_);
}

std::unique_ptr<MediaDevice> RealPlatform::make_media_device(ChannelKind kind, int index) {
  return audio_->make_device(kind, index);
}

void RealPlatform::quit() {
  audio_->close();
  std::fflush(nullptr);
  std::_Exit(0);
}

void RealPlatform::fatal(const std::string& message) {
  ending_ = true;
  // A message may quote a file's bytes: the terminal and the box get the same text, with nothing in it
  // that acts, and the box never reads it as markup.
  const std::string shown = shown_text(message);
  std::fprintf(stderr, "%s: %s\n", QCoreApplication::applicationName().toLocal8Bit().constData(),
               shown.c_str());
  std::fflush(stderr);
  if (on_real_display()) {
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                    QString::fromStdString(shown), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
  }
  audio_->close();
  std::fflush(nullptr);
  std::_Exit(1);
}

void RealPlatform::randomize() {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  random().seed(static_cast<std::uint32_t>(ns ^ (ns >> 32)));
}

void RealPlatform::install_fonts() {
  // fontconfig alone would draw both with DejaVu Sans, whose widths move the layouts.
  QFont::insertSubstitutions(QStringLiteral("Century"),
                             {QStringLiteral("TeX Gyre Schola"), QStringLiteral("C059")});
  QFont::insertSubstitutions(QString::fromUtf8("ＭＳ Ｐゴシック"),
                             {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
}

std::string executable_folder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.has_parent_path()) return exe.parent_path().string();
  // Without /proc, Qt's guess from argv[0], back in the file system's own encoding.
  if (QCoreApplication::instance() != nullptr)
    return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
  return ".";
}

}  // namespace tk
